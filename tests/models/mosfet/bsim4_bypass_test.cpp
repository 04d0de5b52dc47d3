// The BSIM4 bypass: at a converged operating point or time point, a load pass whose
// voltages moved by less than RELTOL x 0.001 (relative) and VNTOL keeps the instance's last
// computation (currents, conductances and, in a transient, charges) and stamps exactly the
// matrix and right-hand side of that computation; a larger move, or an instance that was
// never computed, is computed anew and stamps other values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/mosfet_install.h"
#include "models/temperature_update.h"
#include "solver/element_handles.h"
#include "solver/solver_options.h"
#include "tests/models/mosfet/bsim4_circuit_fixture.h"

namespace qv {
namespace {

class Bsim4Bypass : public test::Bsim4CircuitFixture {
 protected:
  // The operating point at 27 degrees, models and devices brought to it first.
  MessageId TemperedOperatingPoint() {
    double temperature = 27.0;
    if (MessageId r = UpdateModelTemperatures(temperature)) return r;
    if (MessageId r = UpdateDeviceTemperatures(temperature)) return r;
    return OperatingPoint();
  }
  // Every matrix element's value and the right-hand side after one pass.
  static std::vector<double> Stamps() {
    const SolverState& s = Solver();
    std::vector<double> out(s.g_rhsVector.begin(), s.g_rhsVector.end());
    for (const ElementHandle* h = s.g_elementHandles->head(); h != s.g_elementHandles->end(); ++h) out.push_back(*h->value);
    return out;
  }
  // From the converged solution: one computed pass, then a pass with the drain moved; a
  // bypassed instance must stamp exactly the first pass's values.
  static void CheckBypassAroundSolution(Bsim4Mosfet* d, int drain) {
    const std::vector<double> solution = Solver().g_solution;
    const struct {
      const char* name;
      double drainMove;  // volts added to the drain's solution
      bool computedBefore;
      bool bypassed;
    } cases[] = {
        {"a move far below VNTOL", 1e-8, true, true},
        {"the same move, never computed", 1e-8, false, false},
        {"a move of a millivolt", 1e-3, true, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // A computed pass at the solution: its stamps are the stored computation's.
      Solver().g_solution = solution;
      d->evaluated = 0;
      CountOfOneLoadPass(kInitNormal);
      const std::vector<double> stored = Stamps();
      const double storedCurrent = d->cd, storedVds = d->present.vds;
      ASSERT_GT(storedCurrent, 1e-6);

      Solver().g_solution[drain] += c.drainMove;
      if (!c.computedBefore) d->evaluated = 0;
      const int failures = CountOfOneLoadPass(kInitNormal);
      const std::vector<double> now = Stamps();
      ASSERT_EQ(now.size(), stored.size());
      if (c.bypassed) {
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(d->cd, storedCurrent);
        EXPECT_EQ(d->present.vds, storedVds);
        for (std::size_t k = 0; k < now.size(); ++k) EXPECT_EQ(now[k], stored[k]) << "entry " << k;
      } else {
        EXPECT_NE(d->cd, storedCurrent);
        EXPECT_NEAR(d->present.vds, storedVds + c.drainMove, 1e-15);
        EXPECT_NE(now, stored);
      }
    }
  }
};

// Around an operating point (no charges).
TEST_F(Bsim4Bypass, AnInstanceThatDidNotMoveIsStampedWithItsStoredValues) {
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 1.0);
  AddVoltage(2, 0, kFormDc, {}, 0.8);
  // An NMOS with its drain on node 1 and its gate on node 2, source and bulk at ground.
  const auto model = Model(kModelBsim4N);
  Bsim4Mosfet* d = AddTransistor(model.get(), 1, 2, 0, 1e-6);
  ASSERT_EQ(TemperedOperatingPoint(), 0);
  ASSERT_NEAR(Solver().g_solution[1], 1.0, 1e-12);
  CheckBypassAroundSolution(d, 1);
}

// At a time point of a transient, where the bypassed instance takes back its charges and
// integrates them again: its drain charges a capacitor through a resistor.
TEST_F(Bsim4Bypass, ABypassedInstanceTakesBackItsCharges) {
  Solver().g_nodeCount = 3;
  AddVoltage(1, 0, kFormDc, {}, 1.0);
  AddVoltage(2, 0, kFormDc, {}, 0.8);
  AddResistor(1, 3, 1e4);
  AddCapacitor(3, 0, 1e-14);
  const auto model = Model(kModelBsim4N);
  Bsim4Mosfet* d = AddTransistor(model.get(), 3, 2, 0, 1e-6);
  ASSERT_EQ(TemperedOperatingPoint(), 0);
  ASSERT_EQ(BeginTransient(1), 0);
  ASSERT_EQ(Step(1e-12, 1), 0);
  ASSERT_EQ(Step(1e-12, 2), 0);
  ASSERT_NE(Solver().g_integrationCoefficients[0], 0.0);
  CheckBypassAroundSolution(d, 3);
}

}  // namespace
}  // namespace qv
