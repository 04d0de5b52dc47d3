// Running functions of a whole set of run expressions driven through events 1-4, against
// closed forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expr/running_expressions.h"
#include "expr/running_functions.h"
#include "expr_test_support.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Collects what event 1 passes to the breakpoint hook; for DELAY(T, 0.25) that is the delay
// itself, 0.25.
std::vector<double> g_scheduled;
void Schedule(double d) { g_scheduled.push_back(d); }

// The breakpoint hook is global, so TearDown clears it before the next test.
class RunningExpressionsTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    CurrentAnalysis().g_analysisKind = 0;
    RunData().vars.tmin = 0;
    RunData().vars.tmax = 1;
    g_scheduled.clear();
    SetScheduleBreakpointHook(Schedule);
  }
  void TearDown() override {
    SetScheduleBreakpointHook(nullptr);
    test::ExprTest::TearDown();
  }
  // The expressions live behind unique_ptr because the sets hold raw pointers, which must stay
  // valid while owned_ grows.
  CompiledExpression* Make(const std::string& text) {
    owned_.push_back(std::make_unique<CompiledExpression>());
    EXPECT_EQ(test::CompileText(*owned_.back(), text, 0x11), 0) << text;
    return owned_.back().get();
  }
  static double Value(CompiledExpression& e) {
    double v[2] = {0, 0};
    EXPECT_EQ(EvaluateExpression(e, v), 0);
    return v[0];
  }
  std::vector<std::unique_ptr<CompiledExpression>> owned_;
};

// Drives one run in order: event 1 once, event 2 as the reset at time 0, then at each point an
// evaluation, events 3 and 4, and the commit of the extremes. Panel -1 in a case means a circuit
// expression; otherwise y chooses between the panel's Y and X lists.
TEST_F(RunningExpressionsTest, EventsOverTheSetMatchClosedForms) {
  struct Case { const char* text; int panel; bool y; double (*exact)(double); };
  const Case cases[] = {
      {"SUM(T, T)", 0, true, [](double t) { return t * t / 2; }},
      {"T", 0, false, [](double t) { return t; }},
      {"SUM(2*T, T)", 1, true, [](double t) { return t * t; }},
      {"SDT(4)", 1, true, [](double t) { return 4 * t; }},
      {"MAXR(T)", 1, true, [](double t) { return t; }},
      {"DELAY(T, 0.25)", -1, false, [](double t) { return t < 0.25 ? 0 : t - 0.25; }},
  };
  RunningExpressionSet set;
  set.panels.resize(2);
  set.circuitExpressions.push_back(nullptr);  // empty entries are skipped
  std::vector<CompiledExpression*> made;
  for (const Case& c : cases) {
    CompiledExpression* e = Make(c.text);
    made.push_back(e);
    if (c.panel < 0) set.circuitExpressions.push_back(e);
    else if (c.y) set.panels[c.panel].yExpressions.push_back(e);
    else set.panels[c.panel].xExpressions.push_back(e);
  }
  UpdateRunningExpressions(set, 1);
  EXPECT_EQ(g_scheduled, std::vector<double>{0.25});  // only the DELAY expression
  RunData().vars.time = 0;
  UpdateRunningExpressions(set, 2);
  // Uneven accepted points.
  double t = 0;
  for (int i = 0; i <= 40; ++i) {
    double u = i / 40.0;
    // Squaring makes the steps grow from 1/1600 to 79/1600, so a result that relied on equal steps
    // would miss the closed forms.
    t = u * u;
    RunData().vars.time = t;
    for (CompiledExpression* e : made) Value(*e);  // the point's normal walk
    UpdateRunningExpressions(set, 3);
    UpdateRunningExpressions(set, 4);
    CommitRunningExtremes(set);
  }
  // Evaluated once more at the last time, t = 1, after everything is committed: the expected
  // values are 0.5, 1, 1, 4, 1 and 0.75. Committing a point must not make it count twice.
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_NEAR(Value(*made[i]), cases[i].exact(t), 1e-12) << cases[i].text;
  // A new run starts from the reset.
  RunData().vars.time = 0;
  UpdateRunningExpressions(set, 2);
  EXPECT_NEAR(Value(*made[0]), 0, 1e-15);
}

// SUM(1, T) is reset at 0 and committed at 0.5; the evaluation at 0.75 adds the open step, 0.5 +
// 0.25 = 0.75. The plain expression has no running state and gives 0.75*2 = 1.5.
TEST_F(RunningExpressionsTest, EventsReachOnlyExpressionsWithTheirBits) {
  CompiledExpression* plain = Make("T*2");
  CompiledExpression* sum = Make("SUM(1, T)");
  RunningExpressionSet set;
  set.circuitExpressions = {plain, sum};
  UpdateRunningExpressions(set, 1);
  EXPECT_TRUE(g_scheduled.empty());
  RunData().vars.time = 0;
  UpdateRunningExpressions(set, 2);
  RunData().vars.time = 0.5;
  UpdateRunningExpressions(set, 3);
  UpdateRunningExpressions(set, 7);  // unknown events change nothing
  RunData().vars.time = 0.75;
  EXPECT_NEAR(Value(*sum), 0.75, 1e-15);
  EXPECT_EQ(Value(*plain), 1.5);
  for (CompiledExpression* e : {plain, sum}) {
    // The flags are combined so that a single comparison shows no event left one raised, which
    // would make later normal evaluations act as that event.
    EXPECT_EQ(e->run.initialiseFlag | e->run.resetFlag | e->run.delayBreakpointFlag |
                  e->run.delayRecordFlag,
              0);
  }
}

}  // namespace
}  // namespace qv
