// Resistors and capacitors on small circuits solved by the solver kernel, checked against
// closed forms: divider, bridge, RC steps under trapezoidal and Gear integration, AC.
#include <cmath>
#include <complex>
#include <vector>

#include "tests/models/model_fixture.h"

namespace qv {
namespace {

using test::ModelFixture;
using PassiveTest = ModelFixture;

// 10 V over 4000 ohms gives 2.5 mA, and 3000 ohms of it 7.5 V. The branch current of the source
// follows the two node voltages in the solution, at index 3, and is negative while the source
// delivers power.
TEST_F(PassiveTest, DividerIsExact) {
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 10.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 3000.0);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(1), 10.0, 1e-12);
  EXPECT_NEAR(V(2), 7.5, 1e-12);
  EXPECT_NEAR(Solver().g_solution[3], -10.0 / 4000.0, 1e-15) << "source branch current";
}

// Node 1 is held at v by the source, so only nodes 2 and 3 are unknown; v enters their equations
// through r1 and r3 as the right-hand sides b1 and b2.
TEST_F(PassiveTest, UnbalancedBridgeMatchesNodalClosedForm) {
  const double v = 12.0, r1 = 100.0, r2 = 220.0, r3 = 330.0, r4 = 470.0, r5 = 1000.0;
  Solver().g_nodeCount = 3;
  AddVoltage(1, 0, kFormDc, {}, v);
  AddResistor(1, 2, r1);
  AddResistor(2, 0, r2);
  AddResistor(1, 3, r3);
  AddResistor(3, 0, r4);
  AddResistor(2, 3, r5);
  ASSERT_EQ(OperatingPoint(), 0);
  // Nodes 2 and 3: G x = b by Cramer's rule.
  double a11 = 1 / r1 + 1 / r2 + 1 / r5, a12 = -1 / r5, a22 = 1 / r3 + 1 / r4 + 1 / r5;
  // The conductance matrix is symmetric, so a12 serves for both off-diagonal terms in the
  // determinant.
  double b1 = v / r1, b2 = v / r3, det = a11 * a22 - a12 * a12;
  EXPECT_NEAR(V(2), (b1 * a22 - a12 * b2) / det, 1e-12);
  EXPECT_NEAR(V(3), (a11 * b2 - a12 * b1) / det, 1e-12);
}

// A resistance smaller in magnitude than RMIN is replaced by RMIN with its sign kept: -1e-9
// becomes -1e-6, and zero counts as positive.
struct ClampCase {
  const char* name;
  double ohms;
  double expected;
};
class ResistorClampTest : public ModelFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ResistorClampTest, LoadsAtLeastRmin) {
  Options().RMIN = 1e-6;
  Solver().g_nodeCount = 1;
  AddVoltage(1, 0, kFormDc, {}, 1.0);
  Resistor* r = AddResistor(1, 0, GetParam().ohms);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_EQ(r->v.effectiveValue, GetParam().expected);
  // The tolerance scales with the current. At 1e-6 ohm the current is 1e6 A and may be off by 1 A,
  // at 50 ohms it is 0.02 A and may be off by 2e-8 A.
  EXPECT_NEAR(Solver().g_solution[2], -1.0 / GetParam().expected, 1e-6 / std::fabs(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Values, ResistorClampTest,
                         ::testing::Values(ClampCase{"Zero", 0.0, 1e-6}, ClampCase{"TinyNegative", -1e-9, -1e-6},
                                           ClampCase{"Normal", 50.0, 50.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no current into the capacitor the two equal resistors halve 5 V. Its charge must still be
// stored, 1e-6 times 2.5, since a transient run starts from that history.
TEST_F(PassiveTest, CapacitorIsOpenAtTheOperatingPoint) {
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 5.0);
  AddResistor(1, 2, 1000.0);
  AddCapacitor(2, 0, 1e-6);
  AddResistor(2, 0, 1000.0);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(2), 2.5, 1e-12);
  EXPECT_NEAR(Solver().g_chargeHistory[0], 2.5e-6, 1e-18) << "q = C v at the operating point";
}

// RC charged by a step from 0 to 1 V through R; the capacitor voltage after each step
// follows the recursion of the integration formula exactly.
struct IntegrationCase {
  const char* name;
  int method;  // 1 trapezoidal, 0 Gear
  int order;
};
class RcStepTest : public ModelFixture, public ::testing::WithParamInterface<IntegrationCase> {};

TEST_P(RcStepTest, FollowsTheIntegrationFormula) {
  // The step is a tenth of tau, so six steps reach 0.6 tau, where the exact value is 0.451.
  // Backward Euler, the least accurate of the three cases, gives 0.436 there, which sets the loose
  // 0.02 of the last check.
  const double r = 1000.0, c = 1e-6, h = 1e-4, tau = r * c;
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 2.0});
  AddResistor(1, 2, r);
  AddCapacitor(2, 0, c);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_NEAR(V(2), 0.0, 1e-15);
  ASSERT_EQ(BeginTransient(GetParam().method), 0);
  // Begins with the operating-point value, so that from the second step on there are two entries,
  // as the Gear formula needs.
  std::vector<double> v = {0.0};
  double current = 0.0;  // capacitor current of the trapezoidal recursion
  for (int n = 0; n < 6; ++n) {
    // The first step is always of order one (no older history).
    int order = n == 0 ? 1 : GetParam().order;
    ASSERT_EQ(Step(h, order), 0);
    double next;
    if (GetParam().method == 1 && order == 2) {
      // c (2/h)(v' - v) - i = (1 - v') / r
      next = (1.0 / r + 2.0 * c / h * v.back() + current) / (1.0 / r + 2.0 * c / h);
    } else if (GetParam().method == 0 && order == 2) {
      // c (3 v' - 4 v + v'') / (2h) = (1 - v') / r
      double older = v[v.size() - 2];
      next = (1.0 / r + c / (2 * h) * (4 * v.back() - older)) / (1.0 / r + 1.5 * c / h);
    } else {
      // Backward Euler, which also serves as the first step of the other two cases: from 0 V it
      // gives 0.1 / 1.1 = 0.0909 V.
      next = (v.back() + h / tau) / (1.0 + h / tau);
    }
    // Updated after every step, the first-order one included, because the next trapezoidal step
    // needs the current at the end of the previous one. In series it equals the resistor current,
    // 9.09e-4 A after the first step.
    current = (1.0 - next) / r;
    v.push_back(next);
    EXPECT_NEAR(V(2), next, 1e-12) << "step " << n;
  }
  // Sanity against the exact exponential: the formulas stay close to it.
  EXPECT_NEAR(V(2), 1.0 - std::exp(-6 * h / tau), 0.02);
}
INSTANTIATE_TEST_SUITE_P(Methods, RcStepTest,
                         ::testing::Values(IntegrationCase{"BackwardEuler", 1, 1}, IntegrationCase{"Trapezoidal", 1, 2},
                                           IntegrationCase{"Gear2", 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The charge is the integral of the capacitance over voltage, not their product. With 1 nF, a
// coefficient of 0.1 and 10 V the capacitance doubles to 2 nF, but the charge is 1.5e-8, not 2e-8.
TEST_F(PassiveTest, NonlinearCapacitorChargeAndCapacitanceFactors) {
  ModelInstance model;
  model.type = 12;
  model.working.values = {1.0, 0.1, 0.0, 0.0, 0.0, 27.0, NotGivenValue, NotGivenValue, NotGivenValue};
  Solver().g_nodeCount = 1;
  AddVoltage(1, 0, kFormDc, {}, 10.0);
  Capacitor* c = AddCapacitor(1, 0, 1e-9);
  c->header.model = &model;
  c->linear = 0;
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(c->v.effectiveValue, 2e-9, 1e-21) << "1 + VC1 v = 2";
  EXPECT_NEAR(Solver().g_chargeHistory[0], 1.5e-8, 1e-20) << "q = C v (1 + VC1 v / 2)";
}

TEST_F(PassiveTest, UicFirstStepStartsTheCapacitorAtItsInitialVoltage) {
  Solver().g_nodeCount = 1;
  // No operating point is solved in this test, so the histories are sized by hand before the load
  // writes to them.
  Solver().g_chargeHistory.assign(4, 0.0);
  Solver().g_currentHistory.assign(4, 0.0);
  Capacitor* c = AddCapacitor(1, 0, 2e-6);
  c->initialVoltage = 3.0;
  SolverState& s = Solver();
  s.g_useInitialConditions = 1;
  s.g_initMode = kInitFirstTimePoint;
  s.g_runPhase = 2;
  s.g_integrationMethod = 1;
  s.g_integrationOrder = 1;
  s.g_timeStep = 1e-6;
  // Called after method, order and step are set, because the coefficients depend on all three.
  ComputeIntegrationCoefficients();
  MatrixHolder holder;
  ASSERT_EQ(InitSolverGlobals(false, holder), 0);  // one set-up load in mode 5
  // Both the present and the previous charge start at 2e-6 times 3 V. If they differed, the first
  // step would see a false current through the capacitor.
  EXPECT_DOUBLE_EQ(s.g_chargeHistory[0], 6e-6);
  EXPECT_DOUBLE_EQ(s.g_chargeHistory[1], 6e-6);
  FreeMatrixAndHandles(holder);
}

TEST_F(PassiveTest, RcLowPassInAc) {
  const double r = 1000.0, c = 1e-6;
  Solver().g_nodeCount = 2;
  SpiceSource* source = AddVoltage(1, 0, kFormDc, {}, 0.0);
  source->parameters[kParamAcMagnitude] = 2.0;
  source->parameters[kParamAcPhase] = 30.0;
  AddResistor(1, 2, r);
  AddCapacitor(2, 0, c);
  ASSERT_EQ(OperatingPoint(), 0);
  // These are angular frequencies. With tau = 1e-3 they lie far below, at and far above the
  // corner; at 1000 the amplitude is 2 / sqrt(2) and the phase 30 - 45 = -15 degrees.
  for (double omega : {10.0, 1000.0, 1e5}) {
    // Drops the matrix of the previous frequency before the next solve builds into the same
    // holder.
    FreeMatrixAndHandles(acHolder);
    ASSERT_EQ(SolveAc(omega), 0);
    std::complex<double> in = std::polar(2.0, 30.0 * M_PI / 180.0);
    std::complex<double> expected = in / (1.0 + std::complex<double>(0.0, omega * r * c));
    EXPECT_NEAR(std::abs(Vac(2) - expected), 0.0, 1e-12) << omega;
  }
}

}  // namespace
}  // namespace qv
