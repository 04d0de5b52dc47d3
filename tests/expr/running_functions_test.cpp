// Running functions through the run hooks, against closed-form integrals.
#include <gtest/gtest.h>
#include <numbers>

#include <cmath>
#include <string>
#include <vector>

#include "expr/running_functions.h"
#include "expr_test_support.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {


// Drives a single expression through its hooks. A test compiles, resets, and then accepts points
// in time order; Accept returns the value of the normal walk, taken before the point is committed.
class RunningTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    CurrentAnalysis().g_analysisKind = 0;
    RunData().vars.tmin = 0;
    RunData().vars.tmax = 1;
  }
  // Plot curves of the analysis limits (context 0x10), where every running function may stand.
  void Compile(const std::string& text, std::uint32_t contexts = 0x11) {
    ASSERT_EQ(test::CompileText(e_, text, contexts), 0) << text;
  }
  // One accepted point at time t: a normal walk, then the commit walk.
  double Accept(double t) {
    RunData().vars.time = t;
    double v[2];
    EXPECT_EQ(EvaluateExpression(e_, v), 0);
    // The hooks come after the evaluation, so the walk above still sees the previous point's
    // stored state and the next one sees this point's.
    RunRunningHook(e_, 3);
    RunRunningHook(e_, 4);
    return v[0];
  }
  // The time is written first so that the reset walk runs at the start time of the integration.
  void Reset(double t0 = 0) {
    RunData().vars.time = t0;
    RunRunningHook(e_, 2);
  }
  CompiledExpression e_;
};

// Uneven time points from 0 to end.
std::vector<double> UnevenTimes(double end, int n) {
  // The sine term vanishes at u = 0 and u = 1, so the list starts at 0 and finishes at end. Its
  // slope stays below 0.3*(1 + 1.75) = 0.825 in size, so the times keep rising.
  std::vector<double> t;
  for (int i = 0; i <= n; ++i) {
    double u = static_cast<double>(i) / n;
    t.push_back(end * (u + 0.3 * u * (1 - u) * std::sin(7 * u)));
  }
  return t;
}

// The integrand is constant, so the step lengths must simply add up to the last time, 1 ms.
TEST_F(RunningTest, SumOfOneIsTheElapsedTimeForAnySteps) {
  Compile("SUM(1, T)");
  Reset();
  double v = 0;
  for (double t : UnevenTimes(1e-3, 37)) v = Accept(t);
  EXPECT_NEAR(v, 1e-3, 1e-15);
}

// A straight line must come out exact for any step, hence 1e-15; curved integrands keep an error
// that depends on the step, hence 1e-6 with 2000 steps.
TEST_F(RunningTest, SumIntegratesLinearExactlyAndQuadraticClosely) {
  struct Case { const char* text; double (*exact)(double); double tol; };
  const Case cases[] = {
      {"SUM(T, T)", [](double t) { return t * t / 2; }, 1e-15},
      {"SUM(3*T*T, T)", [](double t) { return t * t * t; }, 1e-6},
      {"SDT(COS(2*PI*T))", [](double t) { return std::sin(2 * std::numbers::pi * t) / (2 * std::numbers::pi); }, 1e-6},
  };
  for (const Case& c : cases) {
    CompiledExpression fresh;
    // Replaces the whole expression, so neither tokens nor running state of the previous case
    // remain.
    e_ = std::move(fresh);
    Compile(c.text);
    Reset();
    double v = 0, t = 0;
    // The time is kept in t because the closed form is evaluated at the last point.
    for (double time : UnevenTimes(0.8, 2000)) v = Accept(t = time);
    EXPECT_NEAR(v, c.exact(t), c.tol) << c.text;
  }
}

// The start point itself still gives 0, and from there only time past 0.5 counts: 0.7 - 0.5 = 0.2.
TEST_F(RunningTest, SumWithStartIsZeroUntilTheStart) {
  Compile("SUM(1, T, 0.5)");
  Reset();
  EXPECT_EQ(Accept(0.2), 0);
  EXPECT_EQ(Accept(0.5), 0);
  EXPECT_NEAR(Accept(0.7), 0.2, 1e-15);
  EXPECT_NEAR(Accept(0.9), 0.4, 1e-15);
}

TEST_F(RunningTest, AverageAndRmsOfASine) {
  // Full periods: the average of sin^2 is 1/2, the RMS of a sine is 1/sqrt(2).
  struct Case { const char* text; double expected; };
  const Case cases[] = {{"AVG(SIN(2*PI*10*T)^2)", 0.5},
                        {"RMS(SIN(2*PI*10*T))", 1 / std::sqrt(2.0)},
                        {"AVG(3)", 3},
                        {"RMS(-2)", 2}};
  for (const Case& c : cases) {
    CompiledExpression fresh;
    e_ = std::move(fresh);
    Compile(c.text);
    Reset();
    double v = 0;
    // Steps of 10 us up to 0.2 s cover two whole periods of the 10 Hz sine.
    for (int i = 0; i <= 20000; ++i) v = Accept(i * 1e-5);
    EXPECT_NEAR(v, c.expected, 1e-3) << c.text;
  }
}

TEST_F(RunningTest, AverageWithStartIsZeroUntilTheStartThenAveragesFromIt) {
  Compile("AVG(T, 1M)");
  Reset();
  EXPECT_EQ(Accept(0.5e-3), 0);
  EXPECT_EQ(Accept(1e-3), 0);
  double v = 0;
  // The expected mean is 1.5005 ms. The midpoint of the interval would be 1.5 ms, and the
  // tolerance is tight enough to tell the two apart.
  for (int i = 1; i <= 1000; ++i) v = Accept(1e-3 + i * 1e-6);
  // The right-point rule over 1 ms .. 2 ms: the mean of the 1000 sampled T values.
  EXPECT_NEAR(v, 1e-3 + 1e-6 * 1001 / 2, 1e-15);
}

// The last step gives (1 - 0.81)/0.1 = 1.9, which is 2*0.95, the slope at the middle of the step.
// Values at the first two points are not checked.
TEST_F(RunningTest, DelAndDdt) {
  Compile("DDT(T*T)");
  Reset();
  Accept(0);
  Accept(0.1);
  double v = 0;
  for (int i = 2; i <= 10; ++i) v = Accept(0.1 * i);
  EXPECT_NEAR(v, 2 * 0.95, 1e-12);  // backward difference of T^2 over [0.9, 1]
}

// The result is the argument three accepted points back, and 0 until that many exist: at time 4 it
// is 1. A count of 0 returns the current value and here needs no reset.
TEST_F(RunningTest, LastKeepsAShiftRegister) {
  Compile("LAST(T, 3)");
  Reset();
  EXPECT_EQ(Accept(1), 0);
  EXPECT_EQ(Accept(2), 0);
  EXPECT_EQ(Accept(3), 0);
  EXPECT_EQ(Accept(4), 1);
  EXPECT_EQ(Accept(5), 2);
  CompiledExpression zero;
  ASSERT_EQ(test::CompileText(zero, "LAST(T, 0)", 0x01), 0);
  RunData().vars.time = 7;
  double v[2];
  EXPECT_EQ(EvaluateExpression(zero, v), 0);
  EXPECT_EQ(v[0], 7);
}

// The walk already includes the current point, while the commit makes it lasting. The minimum is
// reached at 5, and the later sin(6.5), which is positive, must not replace it.
TEST_F(RunningTest, RunningExtremesCommitAfterAcceptedPoints) {
  Compile("MINR(SIN(T))");
  Reset();
  std::vector<double> times = {0.5, 2, 4, 5, 6.5};
  double expected = 1e200;
  for (double t : times) {
    RunData().vars.time = t;
    double v[2];
    ASSERT_EQ(EvaluateExpression(e_, v), 0);
    EXPECT_DOUBLE_EQ(v[0], std::fmin(expected, std::sin(t)));
    CommitRunningExtremes(e_);
    expected = std::fmin(expected, std::sin(t));
  }
  EXPECT_DOUBLE_EQ(expected, std::sin(5.0));
}

// EXP(J*F) has the phase F in radians. At 181 degrees the principal value is -179, and the 179
// stored by event 3 shows that 360 must be added. The largest step here is 150 degrees; a step
// above 180 could not be told from one the other way.
TEST_F(RunningTest, PhaseUnwrapsAcrossMinus180) {
  CurrentAnalysis().g_analysisKind = 1;
  Compile("PH(EXP(J*F))", 0x12);
  Reset();
  double degrees[] = {170, 179, 181, 200, 350, 370};
  for (double d : degrees) {
    RunData().vars.frequency = d * std::numbers::pi / 180;
    double v[2];
    ASSERT_EQ(EvaluateExpression(e_, v), 0);
    EXPECT_NEAR(v[0], d, 1e-9);
    RunRunningHook(e_, 3);
  }
}

// Each step of 10 Hz turns the phase by 2*PI*10*1e-3 radians, and dividing by 2*PI*10 gives back 1
// ms. The first evaluation has no earlier point to compare with, so its value is not checked.
TEST_F(RunningTest, GroupDelayOfAPureDelay) {
  CurrentAnalysis().g_analysisKind = 1;
  const double tau = 1e-3;
  Compile("GD(EXP(-J*2*PI*F*1M))", 0x12);
  Reset();
  double v[2];
  RunData().vars.frequency = 100;
  ASSERT_EQ(EvaluateExpression(e_, v), 0);
  RunRunningHook(e_, 3);
  // Equal frequencies give 1e-50.
  ASSERT_EQ(EvaluateExpression(e_, v), 0);
  EXPECT_EQ(v[0], 1e-50);
  for (double f = 110; f < 200; f += 10) {
    RunData().vars.frequency = f;
    ASSERT_EQ(EvaluateExpression(e_, v), 0);
    EXPECT_NEAR(v[0], tau, 1e-12) << f;
    RunRunningHook(e_, 3);
  }
}

// The result follows the stored points, not the true parabola: at t = 0.3 the query time 0.05 lies
// between 0 and 0.01, giving 0.005 where T^2 would be 0.0025.
TEST_F(RunningTest, AnalogDelayInterpolatesItsHistory) {
  Compile("DELAY(T*T, 0.25)", 0x01);
  Reset();
  for (int i = 0; i <= 10; ++i) {
    double t = 0.1 * i;
    double v = Accept(t);
    double expected = t - 0.25 < 0 ? 0 : 0;  // before the history: the first stored value
    if (t - 0.25 >= 0) {
      // Linear interpolation of T^2 between the stored 0.1 grid points.
      double tq = t - 0.25;
      // The query time always falls midway between grid points (0.05, 0.15 and so on), so rounding
      // in the division cannot push the truncation into a neighbouring interval.
      int k = static_cast<int>(tq / 0.1);
      double t0 = 0.1 * k, t1 = 0.1 * (k + 1);
      expected = t0 * t0 + (t1 * t1 - t0 * t0) * (tq - t0) / (t1 - t0);
    }
    EXPECT_NEAR(v, expected, 1e-12) << t;
  }
}

}  // namespace
}  // namespace qv
