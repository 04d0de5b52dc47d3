// Random values and the breakpoints of time functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/number_text.h"
#include "expr/random_breakpoints.h"
#include "expr_test_support.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

std::vector<double> g_breakpoints;
int g_refuseBreakpointsAfter = 1000;
bool ScheduleBreakpoint(double time) {
  if (static_cast<int>(g_breakpoints.size()) >= g_refuseBreakpointsAfter) return false;
  g_breakpoints.push_back(time);
  return true;
}

class RandomTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    CurrentAnalysis().g_analysisKind = 0;
    g_breakpoints.clear();
    g_refuseBreakpointsAfter = 1000;
  }
};

TEST_F(RandomTest, TimeFunctionBreakpoints) {
  CompiledExpression stp, impulse, variable;
  ASSERT_EQ(test::CompileText(stp, "STP(1M)", 0x01), 0);
  ASSERT_EQ(test::CompileText(impulse, "IMPULSE(1K)", 0x01), 0);
  ASSERT_EQ(test::CompileText(variable, "STP(2*T)", 0x01), 0);  // not one operand: no breakpoint
  ScheduleTimeFunctionBreakpoints({&stp, &impulse, &variable}, ScheduleBreakpoint);
  ASSERT_EQ(g_breakpoints.size(), 4u);
  EXPECT_DOUBLE_EQ(g_breakpoints[0], 1e-3);
  EXPECT_NEAR(g_breakpoints[1], 100e-9, 1e-20);
  EXPECT_NEAR(g_breakpoints[2], 1.0001e-3, 1e-15);
  EXPECT_NEAR(g_breakpoints[3], 1.0002e-3, 1e-15);
  g_breakpoints.clear();
  g_refuseBreakpointsAfter = 2;  // the first refusal stops the scan
  ScheduleTimeFunctionBreakpoints({&stp, &impulse}, ScheduleBreakpoint);
  EXPECT_EQ(g_breakpoints.size(), 2u);
}

TEST_F(RandomTest, RndiChangesExactlyAtMultiplesOfItsInterval) {
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "RNDI(1M)", 0x01), 0);
  auto list = BuildRandomIntervalList({&e}, true, 0, 3.5e-3, ScheduleBreakpoint);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(g_breakpoints.size(), 5u);  // 0, 1, 2, 3 ms and the first beyond TMAX, 4 ms
  EXPECT_NEAR(g_breakpoints[4], 4e-3, 1e-15);
  auto value = [&] {
    double v[2];
    EXPECT_EQ(EvaluateExpression(e, v), 0);
    return v[0];
  };
  UpdateRandomIntervals(list, 0);
  double a = value();
  UpdateRandomIntervals(list, 0.5e-3);
  EXPECT_EQ(value(), a);
  UpdateRandomIntervals(list, 1e-3);
  double b = value();
  EXPECT_NE(b, a);
  // A solver landing on 2 ms to the nearest 3 ps tick (a 3 ms run) is 1 ps off: only a
  // tolerance of half a tick counts it as the instant.
  UpdateRandomIntervals(list, 2e-3 + 1e-12);
  EXPECT_EQ(value(), b);
  UpdateRandomIntervals(list, 2e-3 + 1e-12, 1.5e-12);
  EXPECT_NE(value(), b);
}

TEST_F(RandomTest, RefreshOnlyTheMarkedKind) {
  SetRandomSeed(7);
  CompiledExpression rnd, rndr;
  ASSERT_EQ(test::CompileText(rnd, "RND", 0x01), 0);
  ASSERT_EQ(test::CompileText(rndr, "RNDR", 0x01), 0);
  double before = rndr.tokens[0].cell[0], rndBefore = rnd.tokens[0].cell[0];
  RefreshRandomValues({&rnd, &rndr}, 89);
  EXPECT_EQ(rndr.tokens[0].cell[0], before);
  EXPECT_NE(rnd.tokens[0].cell[0], rndBefore);
  RefreshRandomValues({&rnd, &rndr}, 169);
  EXPECT_NE(rndr.tokens[0].cell[0], before);
}

}  // namespace
}  // namespace qv
