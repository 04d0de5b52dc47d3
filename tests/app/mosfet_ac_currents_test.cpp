// The AC power pass's terminal currents of MOSFETs of levels 1 to 3, in the two-stage
// amplifier of tests/data/app/reference/mosfet_levels23_ac.cir at 100 MHz: each node the
// transistors meet closes with the resistors and the input source, and each transistor's
// four currents sum to zero.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "solver/solver_state.h"
#include "tests/app/compiled_circuit_fixture.h"

namespace qv {
namespace {

using Complex = std::complex<double>;

Complex ToComplex(const ComplexValue& c) { return {c.real, c.imaginary}; }

class MosfetAcCurrentsTest : public test::CompiledCircuitTest {};

TEST_F(MosfetAcCurrentsTest, TerminalCurrentsCloseTheNodes) {
  CompileFile("mosfet_levels23_ac");
  std::vector<Mosfet*> m;
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    d->header.flagsA = d->header.flagsB = 1;
    m.push_back(d);
  }
  ASSERT_EQ(m.size(), 2u);
  ASSERT_EQ(AcDecades("100MEG,100MEG", "1"), kMsgOk) << Messages();
  const std::vector<double>& z = Solver().g_acSolution;
  const auto at = [&z](int k) {
    const auto i = static_cast<std::size_t>(k);
    return Complex(z[2 * i], z[2 * i + 1]);
  };
  Complex input;
  for (SpiceSource* v : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (v->plus == Node("IN")) input = -at(v->branch);
  const Complex out = at(Node("OUT")), out2 = at(Node("OUT2"));
  const Mosfet &first = *m[0], &second = *m[1];  // M1 (OUT, IN, 0, 0), M2 (OUT2, OUT, VDD, VDD)
  for (const Mosfet* d : m) ASSERT_NE(d->acCurrents, nullptr) << "the AC run made the instances' AC currents";
  const double scale = std::abs(out) / 20e3;
  EXPECT_GT(std::abs(ToComplex(first.acCurrents->gate)), 1e-3 * scale);  // the gate charges carry current
  EXPECT_NEAR(std::abs(ToComplex(first.acCurrents->gate) - input), 0.0, 1e-9 * std::abs(input));
  // OUT: the first drain, the second gate and R1 to the supply (0 in AC).
  EXPECT_NEAR(std::abs(ToComplex(first.acCurrents->drain) + ToComplex(second.acCurrents->gate) + out / 20e3), 0.0, 1e-9 * scale);
  // OUT2: the second drain and R2 to ground.
  EXPECT_NEAR(std::abs(ToComplex(second.acCurrents->drain) + out2 / 20e3), 0.0, 1e-9 * std::abs(out2) / 20e3);
  for (const Mosfet* d : m) {
    const Complex total = ToComplex(d->acCurrents->gate) + ToComplex(d->acCurrents->drain) + ToComplex(d->acCurrents->source) + ToComplex(d->acCurrents->bulk);
    EXPECT_NEAR(std::abs(total), 0.0, 1e-12 * scale);
    EXPECT_GT(std::abs(ToComplex(d->acCurrents->bulk)), 0.0);  // the bulk junctions' susceptances
    EXPECT_EQ(ToComplex(d->header.acDeviceCurrent), ToComplex(d->acCurrents->drain));
  }
}

}  // namespace
}  // namespace qv
