/*
 * Builds small networks by hand and checks the stamps that the AC code puts in a complex sparse
 * matrix, and the solutions and powers that follow. A set-up pass makes the matrix elements and a
 * list of handles to them in stamping order; later passes walk that list again, so the order must
 * stay the same. The network tests go through this set-up and then restamp or solve, while the FET
 * and controlled-source tests call one stamping function directly. The passes share the state
 * returned by Solver().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>

#include "solver/ac_stamping.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "tests/solver/device_fixture.h"

namespace qv {
namespace {

using test::TestDevices;
using Complex = std::complex<double>;

class AcStampingTest : public test::DeviceMatrixTest {
 protected:
  // The AC set-up pass of a new complex matrix, as the AC driver runs it.
  MessageId SetUpAc(int unknowns) {
    SolverState& s = Solver();
    s.g_nodeCount = unknowns;  // only used for sizes here
    s.g_equationCount = unknowns;
    // Two doubles per unknown, real then imaginary, with slot 0 for ground: 3 unknowns take 2 * (3
    // + 1) = 8.
    s.g_rhsVector.assign(2 * (unknowns + 1), 0.0);
    s.g_acSolution.assign(2 * (unknowns + 1), 0.0);
    if (MessageId r = CreateCircuitMatrix(&holder.matrix)) return r;
    s.g_circuitMatrix = holder.matrix;
    s.g_elementHandles = &holder.handles;
    s.g_acSetUpPass = 1;
    s.g_omega = 1000.0;
    MessageId r = StampAcDevices();
    // Cleared before the result is looked at, so a failed set-up does not leave later stamping in
    // set-up mode.
    s.g_acSetUpPass = 0;
    if (r) return r;
    return SparsePreorder(holder.matrix);
  }

  // Restamps the existing elements for this frequency and solves into g_acSolution. SetUpAc must
  // have run, since the stamps go through its handles.
  MessageId SolveAt(double omega) {
    Solver().g_omega = omega;
    if (MessageId r = StampAcDevices()) return r;
    return SolveAcMatrix(Solver().g_acSolution.data());
  }

  static Complex V(int n) { return {Solver().g_acSolution[2 * n], Solver().g_acSolution[2 * n + 1]}; }
};

// Source at node 1 (branch 3), R from 1 to 2, C from 2 to ground, and a zero capacitor.
TEST_F(AcStampingTest, RcLowPassFollowsItsTransferFunctionAtEveryFrequency) {
  const double r = 1e3, c = 1e-6;
  auto* source = TestDevices::AddSource(1, 0, 0.0, 1.0);
  source->branch = 3;
  TestDevices::AddResistor(1, 2, r);
  TestDevices::AddCapacitor(2, 0, c);
  TestDevices::AddCapacitor(1, 2, 0.0);  // zero values still make their handles
  ASSERT_EQ(SetUpAc(3), 0);
  // Four devices with four handles each; the capacitor to ground and the zero one count in full.
  EXPECT_EQ(holder.handles.count(), 4 + 4 + 4 + 4);
  for (double omega : {1.0, 1e3, 1e4, 1e6}) {
    ASSERT_EQ(SolveAt(omega), 0);
    // r * c is 1 ms, so at omega 1e3 the expected value is 1 / (1 + j) = 0.5 - 0.5j.
    Complex expected = 1.0 / (1.0 + Complex(0.0, omega * r * c));
    EXPECT_NEAR(std::abs(V(2) - expected), 0.0, 1e-12) << "omega " << omega;
    EXPECT_NEAR(std::abs(V(1) - 1.0), 0.0, 1e-12);
    // The pass has used up exactly the handles made at set-up; a device that stamped more or fewer
    // would shift those after it.
    EXPECT_EQ(Solver().g_stampCursor, holder.handles.end());
  }
}

TEST_F(AcStampingTest, PowerPassGivesComplexPowers) {
  const double r = 100.0, c = 1e-6, omega = 1e4;
  auto* source = TestDevices::AddSource(1, 0, 0.0, 1.0);
  source->branch = 3;
  auto* resistor = TestDevices::AddResistor(1, 2, r);
  ASSERT_NE(OwnDevicePowers(DeviceKind::Resistor, resistor->header), nullptr);
  TestDevices::AddCapacitor(2, 0, c);
  ASSERT_EQ(SetUpAc(3), 0);
  ASSERT_EQ(SolveAt(omega), 0);
  ResetEnergyTotals();
  ASSERT_EQ(ComputeAcPowers(), 0);
  // Here omega * r * c = 1, so V(2) is 0.5 - 0.5j, v is -0.5 - 0.5j and p is 0.005j, where |V|^2 /
  // R would be a real 0.005.
  Complex v = V(2) - V(1);  // (V(b) - V(a))
  Complex p = v * v / r;    // a complex square, not |V|^2 / R
  EXPECT_NEAR(std::abs(Complex(resistor->header.powers->acDissipatedPower.real, resistor->header.powers->acDissipatedPower.imaginary) - p),
              0.0, 1e-15);
  EXPECT_NEAR(Solver().g_dissipatedTotal.real, p.real(), 1e-15);
  Complex current = V(3);
  Complex generated = (V(0) - V(1)) * current;  // sources pass a = minus, b = plus
  EXPECT_NEAR(std::abs(Complex(source->header.powers->acGeneratedPower.real, source->header.powers->acGeneratedPower.imaginary) -
                       generated), 0.0, 1e-15);
  EXPECT_NEAR(Solver().g_generatedTotal.real, generated.real(), 1e-15);
  // The generated power equals the dissipated plus the stored power.
  EXPECT_NEAR(Solver().g_generatedTotal.real, Solver().g_dissipatedTotal.real + Solver().g_storedTotal.real, 1e-12);
  EXPECT_NEAR(Solver().g_generatedTotal.imaginary,
              Solver().g_dissipatedTotal.imaginary + Solver().g_storedTotal.imaginary, 1e-12);
}

TEST_F(AcStampingTest, NoiseModeBuildsTheTransposeAndAUnitOutputExcitation) {
  auto* source = TestDevices::AddSource(1, 0, 0.0, 1.0);
  source->branch = 3;
  TestDevices::AddResistor(1, 2, 1e3);
  TestDevices::AddCapacitor(2, 0, 1e-6);
  // Set before the set-up pass, because the mode decides at which row and column the elements are
  // made.
  Solver().g_adjointMode = 1;
  Solver().g_noiseOutputNode1 = 2;
  Solver().g_noiseOutputNode2 = 0;
  Solver().g_priorAcceptedSolution.assign(8, 0.0);
  ASSERT_EQ(SetUpAc(3), 0);
  ASSERT_EQ(StampAcDevices(), 0);
  const std::vector<double>& rhs = Solver().g_rhsVector;
  // Index 4 is the real part at node 2, the output node; the source's own 1 would stand at index
  // 6, for branch 3.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rhs[i], i == 4 ? -1.0 : 0.0) << i;
  EXPECT_EQ(Solver().g_priorAcceptedSolution[6], 1.0) << "the source excitation moved aside";
  // The source's branch incidence (3, 1) comes after the capacitor's and the resistor's
  // four stamps and sits at the transposed place (1, 3).
  ElementHandle* h = holder.handles.head() + 8;
  EXPECT_EQ(h->value, SparseGetElement(holder.matrix, 1, 3));
  auto* resistor = TestDevices::AddResistor(1, 2, 1.0);  // not stamped: powers untouched
  ASSERT_NE(OwnDevicePowers(DeviceKind::Resistor, resistor->header), nullptr);
  ResetEnergyTotals();
  EXPECT_EQ(ComputeAcPowers(), 0);
  EXPECT_EQ(Solver().g_dissipatedTotal.real, 0.0);
  EXPECT_EQ(resistor->header.powers->acDissipatedPower.real, 0.0);
}

TEST_F(AcStampingTest, FetNetworkConservesCurrent) {
  SolverState& s = Solver();
  ASSERT_EQ(CreateCircuitMatrix(&holder.matrix), 0);
  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  s.g_acSetUpPass = 1;
  FetAdmittances y{0.5, 0.25, 0.125, 3e-3, 1e-4, 2e-5, 3e-5, 4e-6, 5e-6, 6e-6};
  ASSERT_EQ(StampAcFetAdmittances(1, 2, 3, 4, 5, 6, y), 0);
  EXPECT_EQ(holder.handles.count(), 27);
  // A network with no tie to ground: every row and every column sums to zero.
  std::map<int, Complex> rowSum, columnSum;
  for (const SparseEntry& e : SparseEntries(holder.matrix)) {
    Complex v(e.value[0], e.value[1]);
    rowSum[e.row] += v;
    columnSum[e.column] += v;
  }
  // Zero row sums mean that equal voltages at the nodes drive no current; zero column sums mean
  // that current entering the network also leaves it.
  for (auto& [node, sum] : rowSum) EXPECT_NEAR(std::abs(sum), 0.0, 1e-15) << "row " << node;
  for (auto& [node, sum] : columnSum) EXPECT_NEAR(std::abs(sum), 0.0, 1e-15) << "column " << node;
  EXPECT_DOUBLE_EQ(*SparseGetElement(holder.matrix, 4, 2), y.gm - y.ggd) << "gm (V(G') - V(S')) flows from D' to S'";
}

// One call's arguments and the places it must stamp; a place stamped twice is listed twice.
struct ControlledCase {
  int type, ownSense, term;
  std::vector<std::pair<int, int>> places;  // (row, column) of each stamp, in order
};

class AcControlledSourceTest : public AcStampingTest, public ::testing::WithParamInterface<ControlledCase> {};

TEST_P(AcControlledSourceTest, StampsItsTermInOrder) {
  const ControlledCase& c = GetParam();
  SolverState& s = Solver();
  ASSERT_EQ(CreateCircuitMatrix(&holder.matrix), 0);
  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  s.g_acSetUpPass = 1;
  // term, branch1 = 7, branch2 = 8, c+ = 1, o+ = 3, o- = 4, G = 2 + 5j, c- = 2
  ASSERT_EQ(StampAcControlledSource(c.term, 7, 8, 1, 3, 4, 2.0, 5.0, c.type, c.ownSense, 2), 0);
  std::vector<std::pair<int, int>> places;
  const std::vector<SparseEntry> entries = SparseEntries(holder.matrix);
  // A handle and a matrix entry belong together when they point to the same value. The handles are
  // the outer loop, so the places come out in stamping order, repeats included.
  for (ElementHandle* h = holder.handles.head(); h != holder.handles.end(); ++h)
    for (const SparseEntry& e : entries)
      if (e.value == h->value) places.push_back({e.row, e.column});
  EXPECT_EQ(places, c.places);
}

// ownSense adds stamps beside the gain term. For type 1 with term 1, {7, 1} to {2, 7} are those
// four and the rest is the gain at (3, 7) and (4, 7), twice each; with ownSense 0 and term 2 only
// the gain stamps remain.
INSTANTIATE_TEST_SUITE_P(
    Types, AcControlledSourceTest,
    ::testing::Values(
        ControlledCase{0, 0, 1, {{3, 1}, {3, 2}, {4, 1}, {4, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}},
        ControlledCase{1, 1, 1, {{7, 1}, {7, 2}, {1, 7}, {2, 7}, {3, 7}, {3, 7}, {4, 7}, {4, 7}}},
        ControlledCase{1, 0, 2, {{3, 7}, {3, 7}, {4, 7}, {4, 7}}},
        ControlledCase{2, 1, 1, {{7, 1}, {7, 1}, {7, 2}, {7, 2}, {7, 3}, {7, 4}, {3, 7}, {4, 7}}},
        ControlledCase{2, 0, 2, {{8, 1}, {8, 1}, {8, 2}, {8, 2}}},
        ControlledCase{3, 1, 1, {{7, 1}, {7, 2}, {1, 7}, {2, 7}, {8, 3}, {8, 4}, {3, 8}, {4, 8}, {8, 7}, {8, 7}}},
        ControlledCase{3, 0, 2, {{8, 7}, {8, 7}}}));

}  // namespace
}  // namespace qv
