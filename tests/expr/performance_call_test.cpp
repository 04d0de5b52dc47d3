// Performance functions in expressions: the curve argument becomes a curve reference, the
// condition an expression of its own over stored curve points, and the evaluator hands
// the call to the plot side and takes its value or error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/plot_curves.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// One plotted curve: panel 3's Y expression is V(1); its stored points are kStored.
constexpr int kPanel = 3;
// Only points 2 and 3 lie above 0.5, so a condition such as V(1) > 0.5 gives 0, 0, 1, 1 over the
// four points.
const double kStored[] = {0.0, 0.25, 0.75, 1.0};
// Node values of the running solution. ResolveV1 recognises V(1) by the address of element 1, so
// this array must be the one SetUp installs in RunData().
double g_solution[4] = {0, 0, 0, 0};
std::vector<PerformanceCall> g_calls;
std::vector<double> g_conditionValues;
MessageId g_measureResult = kMsgOk;
MessageId g_phaseMarginResult = kMsgOk;

// Turns each token that reads node 1 of the running solution into a reference to the plotted
// curve. Other tokens stay as they are and the result is still kMsgOk, so the 10435 expected for
// V(2) has to come from the caller looking at what is left.
MessageId ResolveV1(CompiledExpression& argument, int referenceOpcode) {
  for (ExpressionToken& t : argument.tokens) {
    if (t.opcode == kOpDoublePtr && t.pointer == &g_solution[1]) {
      t.opcode = static_cast<std::int16_t>(referenceOpcode);
      t.index = CurveCode(kPanel, 1);
      // Without this the token would carry a curve code and still point into the running solution.
      t.pointer = nullptr;
    }
  }
  return kMsgOk;
}

// Gives null for any other curve and for a point outside 0 to 3, so a wrong index never reads past
// kStored.
const double* StoredValue(int code, int point) {
  if (code != CurveCode(kPanel, 1) || point < 0 || point >= 4) return nullptr;
  return &kStored[point];
}

// Records the call and evaluates the condition at every stored point, as a measurement does.
MessageId Measure(const PerformanceCall& call, double* value) {
  // The tests check the recorded call only after evaluation returns, while the compiled expression
  // it came from is still alive.
  g_calls.push_back(call);
  g_conditionValues.clear();
  if (call.condition) {
    for (int p = 0; p < 4; ++p) {
      // Selects the stored point that curve references in the condition read. It has to be set
      // before each evaluation, or every pass would see the same point.
      call.condition->run.pointIndex = p;
      double v[2] = {0, 0};
      // A failing condition ends the walk at once: the value stays unwritten and g_conditionValues
      // holds only the points before the failure.
      if (MessageId r = EvaluateExpression(*call.condition, v)) return r;
      g_conditionValues.push_back(v[0]);
    }
  }
  *value = 42;
  // The value 42 is written even when an error is returned, which lets a test see that the
  // evaluator does not pass it on.
  return g_measureResult;
}

// Ignores its argument, so a test decides the answer for every curve through g_phaseMarginResult.
MessageId CheckPhaseMargin(int) { return g_phaseMarginResult; }

class PerformanceCallTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    circuit_.nodeNames = {"0", "1", "2"};
    RunData().circuit = &circuit_;
    CurrentAnalysis().g_analysisKind = 0;
    RunData().solution.solution = g_solution;
    // One entry for each of the three node names; V(1) and V(2) therefore both compile, and only
    // the plotted-curve check tells them apart.
    RunData().solution.size = 3;
    RunData().solution.exists = true;
    PlotCurveHooks& hooks = PlotCurves();
    hooks.resolvePlotCurve = ResolveV1;
    hooks.curveValue = StoredValue;
    hooks.evaluatePerformance = Measure;
    hooks.checkPhaseMargin = CheckPhaseMargin;
    g_calls.clear();
    g_measureResult = kMsgOk;
    g_phaseMarginResult = kMsgOk;
  }
  void TearDown() override {
    // Default hooks are put back so that later tests in the same process do not reach these
    // functions, and the circuit pointer is cleared because circuit_ dies with the fixture.
    PlotCurves() = PlotCurveHooks{};
    RunData().circuit = nullptr;
    test::ExprTest::TearDown();
  }
  MessageId Compile(CompiledExpression& e, const char* text) { return test::CompileText(e, text, 0x21); }
  ExprCircuit circuit_;
};

// The second argument becomes the condition and is left out of the numbers, so values[0] is the
// third argument, 2, followed by 0.1 and 0.9. With 42 from Measure the whole expression gives 2*42
// = 84.
TEST_F(PerformanceCallTest, TheCallCarriesCurveConditionNumbersAndBranch) {
  CompiledExpression e;
  ASSERT_EQ(Compile(e, "2*RISE_TIME(V(1), 1, 2, 0.1, 0.9)"), kMsgOk);
  // Set after compiling and before evaluating: the branch in the call is taken from the run state
  // at evaluation.
  e.run.runNumber = 5;
  double v[2] = {0, 0};
  ASSERT_EQ(EvaluateExpression(e, v), kMsgOk);
  EXPECT_EQ(v[0], 84);
  ASSERT_EQ(g_calls.size(), 1u);
  const PerformanceCall& call = g_calls[0];
  EXPECT_EQ(call.function, 0);
  EXPECT_EQ(call.curveCode, CurveCode(kPanel, 1));
  EXPECT_EQ(call.values[0], 2);
  EXPECT_EQ(call.values[1], 0.1);
  EXPECT_EQ(call.values[2], 0.9);
  EXPECT_EQ(call.branch, 5);
  ASSERT_NE(call.condition, nullptr);
  EXPECT_EQ(g_conditionValues, std::vector<double>({1, 1, 1, 1}));
}

// HIGH and LOW_X take just a curve and a condition, and PHASE_MARGIN takes the curve alone, so
// function 21 is the one case here whose condition must be null.
TEST_F(PerformanceCallTest, FunctionIndexFollowsTheOpcodeAndTheShortForms) {
  struct Case { const char* text; int function; };
  const Case cases[] = {{"PEAK(V(1),1,1)", 3},     {"PEAK_X(V(1),1,1)", 2}, {"VALLEY(V(1),1,1)", 5},
                        {"HIGH(V(1),1)", 11},      {"LOW_X(V(1),1)", 12},   {"WIDTH(V(1),1,1,0.5)", 9},
                        {"SLOPE(V(1),1,1,2)", 20}, {"PHASE_MARGIN(V(1))", 21}};
  for (const Case& c : cases) {
    g_calls.clear();
    CompiledExpression e;
    ASSERT_EQ(Compile(e, c.text), kMsgOk) << c.text;
    double v[2];
    ASSERT_EQ(EvaluateExpression(e, v), kMsgOk) << c.text;
    ASSERT_EQ(g_calls.size(), 1u) << c.text;
    EXPECT_EQ(g_calls[0].function, c.function) << c.text;
    EXPECT_EQ(g_calls[0].condition == nullptr, c.function == 21) << c.text;
  }
}

TEST_F(PerformanceCallTest, AConditionReadsTheStoredCurveAtEachPoint) {
  CompiledExpression e;
  ASSERT_EQ(Compile(e, "PEAK(V(1), V(1) > 0.5, 1)"), kMsgOk);
  double v[2];
  ASSERT_EQ(EvaluateExpression(e, v), kMsgOk);
  EXPECT_EQ(g_conditionValues, std::vector<double>({0, 0, 1, 1}));
}

// The error passes through the addition unchanged, and the result is neither 42 nor 43 but 1.
TEST_F(PerformanceCallTest, NotFoundIsTheWalksError) {
  g_measureResult = kMsgAlreadyReported;
  CompiledExpression e;
  ASSERT_EQ(Compile(e, "PEAK(V(1),1,1)+1"), kMsgOk);
  double v[2];
  EXPECT_EQ(EvaluateExpression(e, v), kMsgAlreadyReported);
  EXPECT_EQ(v[0], 1);  // the value of a failed walk
}

struct RefusedCase {
  const char* text;
  MessageId id;
};

class PerformanceRefusedTest : public PerformanceCallTest, public ::testing::WithParamInterface<RefusedCase> {};

// Compile returns kMsgAlreadyReported because the message has gone to the user interface, so the
// specific id is found only in the recorded messages. The phase margin result is set for every
// row, but only the PHASE_MARGIN row expects it.
TEST_P(PerformanceRefusedTest, IsReportedOnce) {
  const RefusedCase& c = GetParam();
  g_phaseMarginResult = 10438;
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(Compile(e, c.text), kMsgAlreadyReported) << c.text;
  ASSERT_EQ(ui.messages.size(), 1u) << c.text;
  EXPECT_EQ(ui.messages[0].messageId, c.id) << c.text;
}

const RefusedCase kRefused[] = {
    {"PEAK(V(2),1,1)", 10435},           // no plotted curve is V(2)
    {"PEAK(V(1)+V(2),1,1)", 10435},      // more than a curve
    {"PEAK(V(1),V(2)>1,1)", 13781},      // the condition reads the running solution
    {"PEAK(V(1),T>1,1)", 13781},         // ... or the time
    {"PHASE_MARGIN(V(1))", 10438},       // not a DB or PH curve over F
};
INSTANTIATE_TEST_SUITE_P(Texts, PerformanceRefusedTest, ::testing::ValuesIn(kRefused));

// Default hooks must be handled as "no such curve": the compile gives the same 10435 as for a
// curve that is not plotted.
TEST_F(PerformanceCallTest, WithoutTheHooksNothingIsFound) {
  PlotCurves() = PlotCurveHooks{};
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(Compile(e, "PEAK(V(1),1,1)"), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10435);
}

}  // namespace
}  // namespace qv
