// Watch values and breakpoints of a run: the watch expressions are evaluated at the end
// of the run ("error" for one that cannot be had), enabled breakpoints are tested in the
// simulator's state, and a breakpoint that does not compile is disabled and reported
// while its run does not start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/number_eval.h"
#include "plot/g2d_doc.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

const char* const kCircuit = "w\nV1 1 0 PULSE(0 1 0 1N 1N 1 2)\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 0.1M 1M\n.PRINT TRAN V(2)\n";

class WatchBreakpointTest : public test::TextCircuitFixture {
 protected:
  void SetUp() override {
    TextCircuitFixture::SetUp();
    Open(kCircuit, 0, "watch.ckt");
  }
  CG2DDoc& Analysis() { return AnalysisDocumentOf(*doc); }
};

TEST_F(WatchBreakpointTest, WatchValuesAtTheEndOfTheRun) {
  AnalysisKindLimits& k = Analysis().limits.kinds[0];
  k.watchExpressions = {"V(2)", "I(R1)*1K", "V(99)", ""};
  ASSERT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages();
  const auto& values = Analysis().watchValues;
  ASSERT_EQ(values.size(), 4u);
  // 1 - exp(-1) at 1 ms; the current through R1 times 1k is 1 - V(2).
  EXPECT_NEAR(EvaluateNumberTextOrZero(values[0].c_str()), 1.0 - std::exp(-1.0), 2e-3) << values[0];
  EXPECT_NEAR(EvaluateNumberTextOrZero(values[1].c_str()), std::exp(-1.0), 2e-3) << values[1];
  EXPECT_EQ(values[2], "error");
  EXPECT_EQ(values[3], "");
}

TEST_F(WatchBreakpointTest, BreakpointsCompileTestAndAreDisabledWhenTheyDoNotCompile) {
  AnalysisKindLimits& k = Analysis().limits.kinds[0];
  k.breakpoints = {"T>0.5M", "V(2)>2", "this is not an expression(("};
  k.breakpointEnabled = {1, 1, 0};  // the third is off: never compiled
  ASSERT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages();
  // Compiled at the run's start and tested in the present state (the end of the run).
  ASSERT_EQ(Analysis().CompileBreakpoints(), kMsgOk);
  EXPECT_EQ(Analysis().TestBreakpoints(), 1);  // T = 1 ms
  k.breakpointEnabled = {0, 1, 0};
  ASSERT_EQ(Analysis().CompileBreakpoints(), kMsgOk);
  EXPECT_EQ(Analysis().TestBreakpoints(), 0);  // V(2) stays below 2 V

  // An enabled breakpoint that does not compile: reported, disabled, no run.
  k.breakpointEnabled = {0, 0, 1};
  ui.messages.clear();
  EXPECT_NE(Analysis().ExecuteRun(0), kMsgOk);
  bool reported = false;
  for (const MessageRecord& m : ui.messages) reported = reported || m.caption == "Breakpoint";
  EXPECT_TRUE(reported) << Messages();
  EXPECT_EQ(k.breakpointEnabled[2], 0);
  EXPECT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages();  // the next run starts
}

}  // namespace
}  // namespace qv
