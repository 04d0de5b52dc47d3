/*
 * Checks the solver's integration coefficients, charge integration, junction charge,
 * truncation-error step, voltage limiting and convergence tests against closed formulas or a plain
 * reference calculation. Nearly everything passes through the global solver state: a test fills
 * the step and charge histories, picks method and order, and then calls the routine.
 * ComputeIntegrationCoefficients has to run after a change of steps, method or order and before
 * the integration calls, which use the coefficients it leaves behind. The fixture resets that
 * state around each test, so a test may overwrite histories and options freely. Limiting rules are
 * tables of cases, with one parameterized test per rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/state_registry.h"
#include "solver/integration.h"
#include "solver/limiting.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

// A state owns four consecutive history slots, the newest first, so 16 entries hold four states
// and slot 4 is the newest value of the second one. Tests that need more states reassign the
// vectors themselves.
class IntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    Solver().g_chargeHistory.assign(16, 0.0);
    Solver().g_currentHistory.assign(16, 0.0);
  }
  void TearDown() override { ResetAllState(); }
  // The first step is both the newest history entry and the current time step, so the list must
  // not be empty. History entries past the end of the list keep what they had.
  static void SetSteps(std::vector<double> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) Solver().g_timeStepHistory[i] = steps[i];
    Solver().g_timeStep = steps[0];
  }
};

// ---- Integration coefficients ----

TEST_F(IntegrationTest, TrapezoidalCoefficients) {
  // With h = 0.25, order 1 gives 1/h = 4 and its negative, while order 2 gives 2/h = 8 with weight
  // 1 for the previous current. The final check reads through the coefficient array the 8 that was
  // first read as g_integrationA0, so the two must agree.
  SetSteps({0.25});
  Solver().g_integrationMethod = 1;
  Solver().g_integrationOrder = 1;
  ComputeIntegrationCoefficients();
  EXPECT_DOUBLE_EQ(Solver().g_integrationCoefficients[0], 4.0);
  EXPECT_DOUBLE_EQ(Solver().g_integrationCoefficients[1], -4.0);
  Solver().g_integrationOrder = 2;
  ComputeIntegrationCoefficients();
  EXPECT_DOUBLE_EQ(Solver().g_integrationA0, 8.0);
  EXPECT_DOUBLE_EQ(Solver().g_integrationA1, 1.0);
  Solver().g_integrationOrder = 3;  // other orders leave the coefficients alone
  ComputeIntegrationCoefficients();
  EXPECT_DOUBLE_EQ(Solver().g_integrationCoefficients[0], 8.0);
}

TEST_F(IntegrationTest, GearOrderTwoMatchesTheVariableStepFormula) {
  // Unequal steps expose a formula that mixes up h1 and h2. Here a[0] = 9e-9 / (2e-9 * 7e-9),
  // about 6.43e8, a[1] = -7e8 and a[2] is about 5.71e7; they sum to zero, as a derivative of a
  // constant must. The tolerances are relative because the values are this large.
  const double h1 = 2e-9, h2 = 5e-9;
  SetSteps({h1, h2, 1e-9});
  Solver().g_integrationMethod = 0;
  Solver().g_integrationOrder = 2;
  ComputeIntegrationCoefficients();
  const double* a = Solver().g_integrationCoefficients;
  EXPECT_NEAR(a[0], (2 * h1 + h2) / (h1 * (h1 + h2)), 1e-12 * std::fabs(a[0]));
  EXPECT_NEAR(a[1], -(h1 + h2) / (h1 * h2), 1e-12 * std::fabs(a[1]));
  EXPECT_NEAR(a[2], h1 / (h2 * (h1 + h2)), 1e-12 * std::fabs(a[2]));
  // The coefficient above the order in use must be zero, even though a third step is present in
  // the history.
  EXPECT_EQ(a[3], 0.0);
}

// A Gear formula of order n differentiates every polynomial of degree <= n exactly.
struct GearCase {
  // A case of order n needs n + 1 steps: the loop in the test also reads steps[n], although the
  // offset it adds there is no longer used.
  int order;
  std::vector<double> steps;
};

class GearExactnessTest : public IntegrationTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearExactnessTest, DifferentiatesPolynomialsExactly) {
  const GearCase& c = GetParam();
  SetSteps(c.steps);
  Solver().g_integrationMethod = 0;
  Solver().g_integrationOrder = c.order;
  ComputeIntegrationCoefficients();
  const double* a = Solver().g_integrationCoefficients;
  const double t0 = 1.7;
  // Degree 0 demands that the coefficients sum to zero, degree 1 that they give slope 1, and so on
  // up to the order. The powers are taken at absolute time 1.7 rather than at 0, so the higher
  // degrees also depend on the lower ones being right.
  for (int degree = 0; degree <= c.order; ++degree) {
    double sum = 0.0, offset = 0.0;
    // The offset is the age of point i: 0 for the newest, then steps[0], then steps[0] + steps[1].
    // It is advanced after use, so coefficient i meets the point i steps back.
    for (int i = 0; i <= c.order; ++i) {
      sum += a[i] * std::pow(t0 - offset, degree);
      offset += c.steps[i];
    }
    double derivative = degree == 0 ? 0.0 : degree * std::pow(t0, degree - 1);
    EXPECT_NEAR(sum, derivative, 1e-9 * (1.0 + std::fabs(derivative))) << "degree " << degree;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, GearExactnessTest,
                         ::testing::Values(GearCase{1, {0.1, 0.1}}, GearCase{2, {0.1, 0.1, 0.1}},
                                           GearCase{2, {0.05, 0.2, 0.1}}, GearCase{3, {0.1, 0.07, 0.13, 0.1}},
                                           GearCase{4, {0.1, 0.1, 0.1, 0.1, 0.1}}));

TEST_F(IntegrationTest, TrapezoidalIntegrationOfAState) {
  SetSteps({0.5});
  Solver().g_integrationMethod = 1;
  Solver().g_integrationOrder = 1;
  ComputeIntegrationCoefficients();
  // Index 4 picks the second state, so a routine that ignored its state argument would leave i[0]
  // at zero.
  double* q = &Solver().g_chargeHistory[4];
  double* i = &Solver().g_currentHistory[4];
  q[0] = 3.0;
  q[1] = 2.0;
  double geq = 0, ceq = 0;
  IntegrateCharge(&geq, &ceq, 1e-6, 4);
  EXPECT_DOUBLE_EQ(i[0], 2.0);  // (3 - 2) / 0.5
  // The conductance is a[0] = 1 / 0.5 = 2 times the capacitance 1e-6. The companion current is
  // i[0] - a[0] * q[0] = 2 - 6 = -4, taken from the charge without the capacitance.
  EXPECT_DOUBLE_EQ(geq, 2.0 * 1e-6);
  EXPECT_DOUBLE_EQ(ceq, 2.0 - 2.0 * 3.0);

  Solver().g_integrationOrder = 2;
  ComputeIntegrationCoefficients();
  // Order 2 also needs the previous current, which is why i[1] is set first: with a[0] = 2 / 0.5 =
  // 4 the new current is 4 * 1 - 0.75 = 3.25.
  i[1] = 0.75;
  IntegrateState(4);
  EXPECT_DOUBLE_EQ(i[0], 4.0 * (3.0 - 2.0) - 0.75);
  double geqOnly = 0;
  IntegrateChargeConductance(&geqOnly, 4, 2.0);
  EXPECT_DOUBLE_EQ(geqOnly, 8.0);
}

TEST_F(IntegrationTest, HistoryShiftSpreadAndClear) {
  double* q = Solver().g_chargeHistory.data();
  // The first four values are one state and q[4] starts the next. The shift moves values within a
  // state only: q[5] becomes 5 from q[4], and q[4] does not take the 4 from q[3].
  q[0] = 1; q[1] = 2; q[2] = 3; q[3] = 4; q[4] = 5;
  ShiftStateHistory();
  EXPECT_EQ((std::vector<double>{q[0], q[1], q[2], q[3]}), (std::vector<double>{1, 1, 2, 3}));
  EXPECT_EQ(q[5], 5.0);
  // Spreading copies slot 1 into the older slots 2 and 3, so the state looks as if it had stood at
  // 9 in the past.
  q[1] = 9;
  SpreadStateHistory();
  EXPECT_EQ((std::vector<double>{q[1], q[2], q[3]}), (std::vector<double>{9, 9, 9}));
  ClearStateHistory();
  EXPECT_EQ(q[1], 0.0);
}

// ---- Junction charge ----

struct Junction {
  // Below fc * pb = 0.4 V the capacitance is czero * (1 - v/pb)^-m; above it, czero * (c1 + c2 *
  // v). For m = 0.5, c1 is about 0.7071 and c2 about 1.7678, so at 0.4 V the line gives 1.4142,
  // which equals 0.5^-0.5: the two pieces meet.
  double pb = 0.8, m = 0.5, fc = 0.5, czero = 2e-12;
  double values[4];  // [0] depletion limit, [1..3] c1, c2, c3
  explicit Junction(double grading) : m(grading) {
    double f2 = std::pow(1 - fc, 1 + m), f3 = 1 - fc * (1 + m);
    // This is the depletion charge at the limit divided by czero. It divides by 1 - m, so a
    // grading of 1 cannot be built here; the grading-one test passes m = 1 straight to
    // JunctionCharge instead.
    double f1 = pb * (1 - std::pow(1 - fc, 1 - m)) / (1 - m);
    values[0] = fc * pb;
    values[1] = f3 / f2;
    values[2] = m / (pb * f2);
    double v = fc * pb;  // c3 makes the charge continuous at the limit
    values[3] = f1 - values[1] * v - values[2] * v * v / 2;
  }
};

TEST_F(IntegrationTest, JunctionChargeFollowsTheDepletionFormula) {
  // Grading 0 is the constant capacitor: at -2 V the capacitance is czero and the charge czero *
  // vd = -4e-12.
  for (double m : {0.0, 0.33, 0.5}) {
    Junction j(m);
    double c = 0;
    double vd = -2.0;
    JunctionCharge(j.values, 0, 1, 0, vd, j.pb, m, 0.0, 0.0, j.czero, 0.0, &c, false);
    double arg = 1 - vd / j.pb;
    EXPECT_NEAR(c, j.czero * std::pow(arg, -m), 1e-24) << "m " << m;
    EXPECT_NEAR(Solver().g_chargeHistory[0], j.czero * j.pb * (1 - std::pow(arg, 1 - m)) / (1 - m), 1e-24);
  }
}

TEST_F(IntegrationTest, JunctionChargeIsContinuousAtTheDepletionLimit) {
  Junction j(0.4);
  double below = 0, above = 0;
  double limit = j.values[0];
  // The two voltages are neighbouring doubles, so their own difference changes charge and
  // capacitance by far less than the tolerance; a visible jump could only come from the constants.
  JunctionCharge(j.values, 0, 1, 0, std::nextafter(limit, 0.0), j.pb, j.m, 0.0, 0.0, j.czero, 0.0, &below, false);
  double qBelow = Solver().g_chargeHistory[0];
  JunctionCharge(j.values, 0, 1, 0, limit, j.pb, j.m, 0.0, 0.0, j.czero, 0.0, &above, false);
  EXPECT_NEAR(below, above, 1e-9 * above);
  EXPECT_NEAR(qBelow, Solver().g_chargeHistory[0], 1e-9 * std::fabs(qBelow));
}

TEST_F(IntegrationTest, JunctionChargeTransitTimeAccumulateAndGradingOne) {
  Junction j(0.5);
  double c = 1.0;
  Solver().g_chargeHistory[0] = 5.0;
  // Transit time only (no depletion capacitance), accumulated into what is there.
  JunctionCharge(j.values, 0, 1, 0, 0.3, j.pb, j.m, 1e-9, 2e-3, 0.0, 4e-2, &c, true);
  // The charge grows by 1e-9 * 2e-3 = 2e-12 and the capacitance by 4e-11. EXPECT_DOUBLE_EQ allows
  // only about 4e-15 near 5, so a lost contribution would still be noticed.
  EXPECT_DOUBLE_EQ(Solver().g_chargeHistory[0], 5.0 + 1e-9 * 2e-3);
  EXPECT_DOUBLE_EQ(c, 1.0 + 1e-9 * 4e-2);
  // m = 1 takes 1e50 in place of 1 / (1 - m).
  JunctionCharge(j.values, 0, 1, 0, -0.8, 0.8, 1.0, 0.0, 0.0, 1e-60, 0.0, &c, false);
  // The argument is 1 + 0.8 / 0.8 = 2, and 1 - 2 * 0.5 is zero, so the expected charge is 0. The
  // earlier 5.0 has to be gone as well, because this call does not accumulate.
  EXPECT_NEAR(Solver().g_chargeHistory[0], 1e-60 * 0.8 * (1 - 2.0 * 0.5) * 1e50, 1e-30);
}

// ---- Truncation-error step ----

TEST_F(IntegrationTest, TruncationStepOfAQuadraticChargeWithFirstOrder) {
  Options().RELTOL = 1e-3;
  Options().ABSTOL = 1e-12;
  Options().CHGTOL = 1e-14;
  Options().TRTOL = 7.0;
  const double h = 1e-6, c = 1e3;  // q(t) = c t^2, points t = 2h, h, 0
  SetSteps({h, h, h});
  Solver().g_integrationMethod = 1;
  Solver().g_integrationOrder = 1;
  double* q = Solver().g_chargeHistory.data();
  double* i = Solver().g_currentHistory.data();
  q[0] = c * 4 * h * h; q[1] = c * h * h; q[2] = 0.0;
  i[0] = 2 * c * 2 * h; i[1] = 2 * c * h;
  // Both tolerances come out near 4e-6: 1e-3 times the current 4e-3, and 1e-3 times the charge
  // 4e-9 over the step 1e-6. With them del is about 5.6e-8, and the function is expected to return
  // its square.
  double voltTol = 1e-12 + 1e-3 * i[0];
  double chargeTol = 1e-3 * q[0] / h;
  double tol = std::max(voltTol, chargeTol);
  double del = 7.0 * tol / (0.5 * c);  // second divided difference of c t^2 is c
  EXPECT_NEAR(TruncationErrorStep(0, 1e20), del * del, 1e-9 * del * del);
  EXPECT_EQ(TruncationErrorStep(0, 1e-30), 1e-30) << "a smaller bound wins";
}

TEST_F(IntegrationTest, TruncationStepOfACubicChargeWithSecondOrder) {
  const double h = 2e-6, c = 5e6;  // q(t) = c t^3 at t = 3h, 2h, h, 0
  SetSteps({h, h, h});
  Solver().g_integrationMethod = 1;
  Solver().g_integrationOrder = 2;
  double* q = Solver().g_chargeHistory.data();
  // Four points are needed because order 2 uses the third divided difference, which for c t^3 is
  // exactly c. The currents stay zero from SetUp, so ABSTOL alone is the current-side tolerance
  // below.
  for (int k = 0; k < 4; ++k) q[k] = c * std::pow((3 - k) * h, 3);
  double tol = std::max(Options().ABSTOL, Options().RELTOL * std::max({q[0], q[1], Options().CHGTOL}) / h);
  double del = std::sqrt(Options().TRTOL * tol / (0.08333333333 * c));
  EXPECT_NEAR(TruncationErrorStep(0, 1e20), del * del, 1e-8 * del * del);
}

TEST_F(IntegrationTest, TruncationStepOfAFlatHistoryIsBoundedByAbstol) {
  SetSteps({1e-6, 1e-6});
  Solver().g_integrationOrder = 1;
  double* q = Solver().g_chargeHistory.data();
  q[0] = q[1] = q[2] = 1e-15;
  double tol = std::max(Options().ABSTOL, Options().RELTOL * Options().CHGTOL / 1e-6);
  // Equal charges give a zero divided difference, and ABSTOL takes its place as the divisor, so
  // the step stays finite. The integration method need not be set, since its factor would multiply
  // that zero.
  double del = Options().TRTOL * tol / Options().ABSTOL;
  EXPECT_NEAR(TruncationErrorStep(0, 1e20), del * del, 1e-9 * del * del);
}

// The step of one state as the error rule states it, state by state (the reference of the
// bound over many states, which shares the step sums and takes one root).
double LiteralTruncationStep(int state, double bound, double trtol) {
  const SolverState& s = Solver();
  const SolverOptions& o = Options();
  const double* q = &s.g_chargeHistory[state];
  const double* i = &s.g_currentHistory[state];
  const double h = s.g_timeStep;
  // Orders above 2 use the second-order rule, and anything below 1 the first-order one.
  int order = std::min(std::max(1, s.g_integrationOrder), 2);
  double voltTol = o.ABSTOL + o.RELTOL * std::max(std::fabs(i[0]), std::fabs(i[1]));
  double chargeTol = o.RELTOL * std::max({std::fabs(q[0]), std::fabs(q[1]), o.CHGTOL}) / h;
  double tol = std::max(voltTol, chargeTol);
  double diff[4], step[4];
  for (int k = 0; k <= order + 1; ++k) diff[k] = q[k];
  for (int k = 0; k <= order; ++k) step[k] = s.g_timeStepHistory[k];
  // Divided differences are formed in place. After each pass step[k] becomes the time span of the
  // next difference: for order 2, h0, h1, h2 turn into h0 + h1 and h1 + h2, then into h0 + h1 +
  // h2. Ascending k matters, because step[k + 1] must still hold its old span when step[k] is
  // rebuilt.
  for (int j = order;;) {
    for (int k = 0; k <= j; ++k) diff[k] = (diff[k] - diff[k + 1]) / step[k];
    if (--j < 0) break;
    for (int k = 0; k <= j; ++k) step[k] = step[k + 1] + s.g_timeStepHistory[k];
  }
  const double trap[2] = {0.5, 0.08333333333}, gear[2] = {0.5, 0.2222222222};
  double factor = s.g_integrationMethod == 1 ? trap[order - 1] : gear[order - 1];
  double del = trtol * tol / std::max(o.ABSTOL, factor * std::fabs(diff[0]));
  if (order == 2) del = std::sqrt(del);
  // The bound has to be the first argument: std::min returns its first argument when the second is
  // NaN. A negative trtol makes del negative, so its root at order 2 is NaN and the bound passes
  // through unchanged.
  return std::min(bound, del * del);
}

TEST_F(IntegrationTest, BoundOverManyStatesIsTheSmallestStepOfEach) {
  constexpr int kStates = 200;
  Solver().g_chargeHistory.assign(4 * kStates, 0.0);
  Solver().g_currentHistory.assign(4 * kStates, 0.0);
  // The pointers are taken after the vectors are reassigned, since growing them can move their
  // storage.
  double* q = Solver().g_chargeHistory.data();
  double* i = Solver().g_currentHistory.data();
  unsigned seed = 12345;
  // A fixed seed and unsigned wrap-around give the same values in every run, spread over -0.5 to
  // 0.5.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0 - 0.5; };
  for (int k = 0; k < 4 * kStates; ++k) {
    q[k] = next() * 1e-12 * (k % 7 + 1);
    i[k] = next() * 1e-3;
  }
  q[40] = q[41] = q[42] = q[43] = 0.0;  // a flat state
  q[80] = std::nan("");                 // a state whose step is NaN takes no part
  SetSteps({1e-9, 1.3e-9, 0.7e-9, 2e-9});
  const double trtols[] = {7.0, 1.0, -2.0};
  for (int method : {1, 0})
    for (int order : {1, 2, 3})
      for (double trtol : trtols)
        for (double bound : {1e20, 1e-30})
          for (int states : {kStates, kStates - 1, 1}) {  // taken in pairs, and one left over
            Solver().g_integrationMethod = method;
            Solver().g_integrationOrder = order;
            double expected = bound;
            // Each result becomes the bound of the next state, which leaves the smallest step at
            // the end. The comparison below is exact, so a change in the order of arithmetic on
            // either side can fail it.
            for (int st = 0; st < states; ++st) expected = LiteralTruncationStep(4 * st, expected, trtol);
            EXPECT_EQ(TruncationErrorBound(0, 4 * states, bound, trtol), expected)
                << "method " << method << " order " << order << " trtol " << trtol << " bound " << bound
                << " states " << states;
          }
  // Runs of states a stride apart (the first states of each instance of a kind), taken in
  // pairs across the runs: the same smallest step as state by state.
  struct Blocks {
    // First, states and stride count states, while the calls take the first position in history
    // slots, hence 4 * b.first but a plain b.stride. Each table entry stays within the 200 states:
    // {4, 3, 7, 27} ends at 4 + 26 * 7 + 2 = 188. A stride equal to the run length, as in {0, 3,
    // 3, 66}, leaves no gap, and 27 runs of 3 give an odd count.
    int first, states, stride, blocks;
  };
  for (const Blocks b : {Blocks{0, 3, 7, 28}, Blocks{4, 3, 7, 27}, Blocks{0, 2, 5, 39}, Blocks{8, 1, 3, 60},
                         Blocks{0, 3, 3, 66}, Blocks{0, 3, 7, 1}})
    for (int method : {1, 0})
      for (int order : {1, 2})
        for (double trtol : trtols) {
          Solver().g_integrationMethod = method;
          Solver().g_integrationOrder = order;
          double expected = 1e20;
          for (int n = 0; n < b.blocks; ++n)
            for (int k = 0; k < b.states; ++k)
              expected = LiteralTruncationStep(4 * (b.first + n * b.stride + k), expected, trtol);
          EXPECT_EQ(TruncationErrorBlocks(4 * b.first, b.states, b.stride, b.blocks, 1e20, trtol), expected)
              << "blocks of " << b.states << " every " << b.stride << " from " << b.first << " (" << b.blocks
              << "), method " << method << " order " << order << " trtol " << trtol;
        }
}

TEST_F(IntegrationTest, TimeStepIsLimitedByMaximumAndGrowth) {
  // With the growth limit on, the step may at most double, from 1e-5 to 2e-5; with it off, only
  // the maximum of 1e-3 holds.
  Solver().g_simpleStateSlots = 0;  // no states: only the limits act
  Solver().g_maxTimeStep = 1e-3;
  Solver().g_timeStep = 1e-5;
  EXPECT_DOUBLE_EQ(ComputeTruncationTimeStep(false), 1e-3);
  EXPECT_DOUBLE_EQ(ComputeTruncationTimeStep(true), 2e-5);
}

// ---- Limiting ----

struct JunctionLimitCase {
  double vnew, vold, vt, vcrit;
  double expected;
  int check;
};

class JunctionLimitTest : public IntegrationTest, public ::testing::WithParamInterface<JunctionLimitCase> {};

TEST_P(JunctionLimitTest, FollowsTheLogarithmicRule) {
  const JunctionLimitCase& c = GetParam();
  // Starting from -1 proves that this form writes the flag in both outcomes, 0 when the voltage is
  // kept and 1 when it is limited.
  int check = -1;
  EXPECT_NEAR(LimitJunctionVoltage(c.vnew, c.vold, c.vt, c.vcrit, &check), c.expected, 1e-12);
  EXPECT_EQ(check, c.check);
}

const double kVt = 0.025852;
// From a positive old voltage the step is compressed logarithmically: 0.6 V asked to go to 2 V
// lands near 0.704 V. From zero or below, the old value drops out, so 0 V and -1 V both give vt *
// ln(2 / vt), about 0.112 V.
INSTANTIATE_TEST_SUITE_P(
    Cases, JunctionLimitTest,
    ::testing::Values(JunctionLimitCase{0.5, 0.4, kVt, 0.6, 0.5, 0},                  // below vcrit
                      JunctionLimitCase{0.7, 0.68, kVt, 0.6, 0.7, 0},                 // small step
                      JunctionLimitCase{2.0, 0.6, kVt, 0.6, 0.6 + kVt * std::log(1 + 1.4 / kVt), 1},
                      JunctionLimitCase{2.0, 0.0, kVt, 0.6, kVt * std::log(2.0 / kVt), 1},
                      JunctionLimitCase{2.0, -1.0, kVt, 0.6, kVt * std::log(2.0 / kVt), 1}));

TEST_F(IntegrationTest, InPlaceJunctionLimitingKeepsThePresetFlagWhenItLimits) {
  double v = 2.0;
  // The in-place form only ever clears the flag here: a limited voltage leaves the caller's 7 and
  // a kept one writes 0. A caller must therefore preset it before the call. Note that the flag
  // comes second in the argument list, ahead of the old voltage.
  int check = 7;
  LimitJunctionVoltageInPlace(&v, &check, 0.6, kVt, 0.6);
  EXPECT_NEAR(v, 0.6 + kVt * std::log(1 + 1.4 / kVt), 1e-12);
  EXPECT_EQ(check, 7);
  v = 0.5;
  LimitJunctionVoltageInPlace(&v, &check, 0.4, kVt, 0.6);
  EXPECT_EQ(v, 0.5);
  EXPECT_EQ(check, 0);
}

struct FetLimitCase {
  // The old voltage decides which rule applies: well above vto (on), just above it (middle) or
  // below it (off). The direction of the change then selects the bound.
  double vnew, vold, vto, expected;
};

class FetLimitTest : public IntegrationTest, public ::testing::WithParamInterface<FetLimitCase> {};

TEST_P(FetLimitTest, FollowsTheGateRule) {
  const FetLimitCase& c = GetParam();
  EXPECT_DOUBLE_EQ(LimitFetVoltage(c.vnew, c.vold, c.vto), c.expected);
  // The returning and the in-place form must agree on the same table, so a change to one has to be
  // carried to the other.
  double v = c.vnew;
  LimitFetVoltageInPlace(&v, c.vold, c.vto);
  EXPECT_DOUBLE_EQ(v, c.expected);
}

// vto = 1, so vtox = 4.5; vtsthi = |2 (vold - vto)| + 2, vtstlo = vtsthi / 2 + 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, FetLimitTest,
    ::testing::Values(FetLimitCase{-5.0, 10.0, 1.0, 3.0},    // on, falling below vtox: at least vto + 2
                      FetLimitCase{4.6, 30.0, 1.0, 4.6},     // on, falling, stays above vtox: kept
                      FetLimitCase{4.6, 60.0, 1.0, 4.6},     // a long fall above vtox is not raised to vto + 2
                      FetLimitCase{100.0, 10.0, 1.0, 30.0},  // on, rising by >= vtsthi (20): vold + vtsthi
                      FetLimitCase{25.0, 10.0, 1.0, 25.0},   // on, rising by less
                      FetLimitCase{0.0, 2.0, 1.0, 0.5},      // middle, falling: at least vto - 0.5
                      FetLimitCase{9.0, 2.0, 1.0, 5.0},      // middle, rising: at most vto + 4
                      FetLimitCase{-20.0, 0.0, 1.0, -4.0},   // off, falling by more than vtsthi (4)
                      FetLimitCase{-3.0, 0.0, 1.0, -3.0},    // off, falling by less
                      FetLimitCase{1.2, -10.0, 1.0, 1.2},    // off, rising, stays below vto + 0.5
                      FetLimitCase{3.0, 0.0, 1.0, 1.5}));    // off, rising past vto + 0.5

struct VdsLimitCase {
  double vnew, vold, expected;
};

class VdsLimitTest : public IntegrationTest, public ::testing::WithParamInterface<VdsLimitCase> {};

TEST_P(VdsLimitTest, FollowsTheDrainSourceRule) {
  EXPECT_DOUBLE_EQ(LimitDrainSourceVoltage(GetParam().vnew, GetParam().vold), GetParam().expected);
}

// From 5 V a rise is capped at 3 * 5 + 2 = 17 and a fall to 1 V stops at 2. From 1 V the result is
// held between -0.5 and 4. The remaining cases lie inside those bounds and come back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, VdsLimitTest,
                         ::testing::Values(VdsLimitCase{100.0, 5.0, 17.0}, VdsLimitCase{10.0, 5.0, 10.0},
                                           VdsLimitCase{1.0, 5.0, 2.0}, VdsLimitCase{4.0, 5.0, 4.0},
                                           VdsLimitCase{10.0, 1.0, 4.0}, VdsLimitCase{-3.0, 1.0, -0.5},
                                           VdsLimitCase{0.5, 1.0, 0.5}));

// ---- Convergence tests and clamps ----

TEST_F(IntegrationTest, ConvergenceTestsUseTheirTolerances) {
  Options().RELTOL = 1e-3;
  Options().ABSTOL = 1e-12;
  Options().VNTOL = 1e-6;
  // Around 1.0 the tolerance is about 1e-3 from RELTOL, so differences of 0.9e-3 and 1.1e-3 fall
  // on either side. Around 0 only the absolute part counts: 0.9e-6 is within VNTOL but far beyond
  // ABSTOL.
  EXPECT_TRUE(TestCurrentConvergence(1.0, 1.0 + 0.9e-3));
  EXPECT_FALSE(TestCurrentConvergence(1.0, 1.0 + 1.1e-3));
  EXPECT_TRUE(TestVoltageConvergence(0.0, 0.9e-6));
  EXPECT_FALSE(TestCurrentConvergence(0.0, 0.9e-6));
  // The counting tests return 1 and raise the shared counter on failure, and return 0 without
  // touching it on success. Two failures precede the first counter check, and the stored-value
  // test adds the third.
  Solver().g_nonConvergedCount = 0;
  EXPECT_EQ(CountCurrentNonConvergence(0.0, 2e-12), 1);
  EXPECT_EQ(CountCurrentNonConvergence(0.0, 0.5e-12), 0);
  EXPECT_EQ(TestUnknownConvergence(1.0, 1.002), 1);
  EXPECT_EQ(TestUnknownConvergence(1.0, 1.0005), 0);
  EXPECT_EQ(Solver().g_nonConvergedCount, 2);
  // The new value is stored even when the test fails, which is why repeating the call with 1.01
  // then converges.
  double stored = 1.0;
  EXPECT_EQ(TestValueConvergence(&stored, 1.01), 1);
  EXPECT_EQ(stored, 1.01);
  EXPECT_EQ(TestValueConvergence(&stored, 1.01), 0);
  EXPECT_EQ(Solver().g_nonConvergedCount, 3);
}

TEST_F(IntegrationTest, ClampsKeepTheSign) {
  Options().RMIN = 1e-6;
  // Each row lists the input, the result of the RMIN clamp and that of the 1e-100 clamp. Zero
  // counts as positive, and -1e-9 is raised to -1e-6 by the first clamp but is large enough for
  // the second to leave alone.
  struct Case { double in, rmin, tiny; } cases[] = {
      {0.0, 1e-6, 1e-100}, {-1e-9, -1e-6, -1e-9}, {5.0, 5.0, 5.0}, {-1e-120, -1e-6, -1e-100}};
  for (const Case& c : cases) {
    double a = c.in, b = c.in;
    ClampToRmin(&a);
    ClampAwayFromZero(&b);
    EXPECT_EQ(a, c.rmin) << c.in;
    EXPECT_EQ(b, c.tiny) << c.in;
  }
}

// The quadratic prediction of a time point is exact for any quadratic in time, at even
// and uneven steps, and equal steps give the textbook weights 3, -3, 1.
TEST(QuadraticExtrapolation, IsExactForQuadratics) {
  double w[3];
  QuadraticExtrapolationWeights(1.0, 1.0, 1.0, w);
  EXPECT_DOUBLE_EQ(w[0], 3.0);
  EXPECT_DOUBLE_EQ(w[1], -3.0);
  EXPECT_DOUBLE_EQ(w[2], 1.0);
  struct Steps {
    double h, h1, h2;
  };
  auto f = [](double t) { return 0.3 - 2.0 * t + 5.0 * t * t; };
  // At picosecond steps the curvature is far below the tolerance, so those cases check the
  // constant and linear parts. The steps 0.1, 0.7, 0.2 test the quadratic part, with weights of
  // about 1.270, -0.714 and 0.444, which sum to 1.
  for (const Steps& st : {Steps{1e-12, 1e-12, 1e-12}, Steps{2e-12, 0.5e-12, 3e-12}, Steps{0.1, 0.7, 0.2}}) {
    QuadraticExtrapolationWeights(st.h, st.h1, st.h2, w);
    // h reaches forward from the newest point t1 to the predicted time, h1 lies between t1 and t2,
    // and h2 between t2 and t3.
    const double t1 = 1.0, t2 = t1 - st.h1, t3 = t2 - st.h2, t = t1 + st.h;
    EXPECT_NEAR(w[0] * f(t1) + w[1] * f(t2) + w[2] * f(t3), f(t), 1e-12) << st.h << " " << st.h1 << " " << st.h2;
  }
}

}  // namespace
}  // namespace qv
