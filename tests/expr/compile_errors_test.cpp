// Compile errors give their message ids and texts once, through the message reporter.
#include <gtest/gtest.h>

#include <string>

#include "core/last_error.h"
#include "expr/plot_curves.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// These tests compile faulty texts and compare the message that a RecordingUi catches with the
// expected id and a part of its text. A shown error comes back as kMsgAlreadyReported, so a caller
// knows not to show it again, while a silent context leaves it in LastError(). The analysis kind
// and the plot hooks are global, which is why the tests reset all state before they start. A new
// RecordingUi for each case keeps the message count at one.
struct ErrorCase {
  const char* text;
  MessageId id;
  const char* shown;  // a part of the shown text
};

class CompileErrorTest : public ::testing::TestWithParam<ErrorCase> {
 protected:
  void SetUp() override { ResetAllState(); }
};

TEST_P(CompileErrorTest, ReportsTheMessageOnceAndReturnsAlreadyReported) {
  const ErrorCase& c = GetParam();
  test::RecordingUi ui;
  CompiledExpression e;
  EXPECT_EQ(test::CompileText(e, c.text), kMsgAlreadyReported) << c.text;
  ASSERT_EQ(ui.messages.size(), 1u) << c.text;
  EXPECT_EQ(ui.messages[0].messageId, c.id) << c.text;
  EXPECT_NE(ui.messages[0].text.find(c.shown), std::string::npos)
      << c.text << " -> " << ui.messages[0].text;
}

// Some rows need a second look. 1E300 and 1E-300 fit in a double, yet are refused, so the
// compiler's range for constants is narrower. TABLE(1,2,3,4) has the input 1, the pair 2, 3 and
// then a 4 without its partner.
const ErrorCase kErrors[] = {
    {"FOO+1", 10402, "Unknown identifier 'FOO' in 'FOO+1'."},
    {"2 # 3", 10402, "Unknown identifier '#'"},
    {"1.2.3", 10404, "Illegal constant '1.2.3'"},
    {"1E300", 10404, "Illegal constant '1E300'"},
    {"1E-300", 10404, "Illegal constant"},
    {"", 10410, "Missing expression"},
    {"   ", 10410, "Missing expression"},
    {"SIN 2", 10417, "Expecting '(' to follow 'SIN'"},
    {"MIN(1)", 10419, "Not enough parameters found in function 'MIN'."},
    {"MIN(1,2,3)", 10420, "Too many parameters found in function 'MIN'."},
    {"TABLE(1,2,3,4)", 10430, "Table is missing last Yn parameter."},
    {"T+1", 10432, "Can not calculate 'T' at this time."},
    {"2+", 10403, "Operand expected"},
    {"(2+)", 10403, "Operand expected"},
    {"2 3", 10407, "Operator expected"},
    {"(2", 10406, "Missing ').'"},
    {"2)", 10405, "Found unexpected ')'"},
    {"1 : 2", 10441, "Condition missing after '?'."},
    {"1 ? 2", 10440, "Condition missing after ':'."},
    {"SERIES(PI, 1, 2, 3)", 10433, "Illegal index variable 'PI' in Series 'SERIES'."},
    {"FFT(1)", 10425, "Can only use expression 'FFT' in analysis limit dialog box."},
    {"RISE_TIME(1,2,3,4,5)", 10432, "Can not calculate 'RISE_TIME' at this time."},
};
// Each row runs as a test of its own, so SetUp resets the state before every text.
INSTANTIATE_TEST_SUITE_P(Messages, CompileErrorTest, ::testing::ValuesIn(kErrors));

TEST(CompileErrors, MixedTopLevelClassesAreListedInOrder) {
  ResetAllState();
  struct Case { const char* text; const char* list; };
  // The same two operands in the other order give a longer list, so the order of the operands
  // matters. The list is compared up to its closing dot, which catches an extra class as well as a
  // missing one.
  const Case cases[] = {{"1 + '1", "Can't Mix 5 State Analog ."},
                        {"'1 + 1", "Can't Mix 5 State Analog BIN OCT DEC HEX ."}};
  for (const Case& c : cases) {
    test::RecordingUi ui;
    CompiledExpression e;
    EXPECT_EQ(test::CompileText(e, c.text, 0x80, 0x3C840), kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, 10429);
    EXPECT_NE(ui.messages[0].text.find(c.list), std::string::npos) << ui.messages[0].text;
  }
}

TEST(CompileErrors, SilentContextStoresTheTextAndReturnsLastError) {
  ResetAllState();
  test::RecordingUi ui;
  CompiledExpression e;
  CompileContext context;
  InitCompileContext(context, "FOO", &e, 0x80, 0x840);
  // Switched on after InitCompileContext has filled the context. The caller gets kMsgLastError,
  // and the real id, 10402, has to be read from LastError().
  context.silent = 1;
  EXPECT_EQ(CompileExpression(context), kMsgLastError);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_NE(LastError().g_lastErrorText.find("Unknown identifier 'FOO' in 'FOO'."), std::string::npos);
  EXPECT_EQ(LastError().g_lastErrorId, 10402);
}

TEST(CompileErrors, AnalysisKindDecidesTheMessageOfARowOutsideItsContexts) {
  ResetAllState();
  struct Case { int kind; MessageId id; };
  const Case cases[] = {{0, 10428}, {3, 10428}, {1, 10426}, {2, 10427}};
  for (const Case& c : cases) {
    CurrentAnalysis().g_analysisKind = c.kind;
    test::RecordingUi ui;
    CompiledExpression e;
    // DCMIN exists only in DC and outside runs; DT only in transient and kind 3.
    const char* text = c.kind == 2 ? "DT" : "DCMIN";
    // The context mask has one bit per analysis kind, so kind 2 compiles with 0x04. The mask
    // decides whether the name is allowed, and g_analysisKind which message its refusal gives, so
    // the two must be set together.
    EXPECT_EQ(test::CompileText(e, text, 1u << c.kind), kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].messageId, c.id) << c.kind;
  }
  // The loop ends with kind 2 still set, which would otherwise reach the next test.
  ResetAllState();
}

TEST(CompileErrors, RunContextErrors) {
  ResetAllState();
  CurrentAnalysis().g_analysisKind = 0;
  struct Case { const char* text; MessageId id; };
  // LAST refuses a negative count as well as one that depends on T, both with the same id. RNDI
  // refuses zero as well as negative values.
  const Case cases[] = {{"LAST(1, -1)", 10439}, {"LAST(1, T)", 10439}, {"RNDI(0)", 10445},
                        {"RNDI(-1N)", 10445}};
  for (const Case& c : cases) {
    test::RecordingUi ui;
    CompiledExpression e;
    EXPECT_EQ(test::CompileText(e, c.text, 0x01), kMsgAlreadyReported) << c.text;
    ASSERT_EQ(ui.messages.size(), 1u) << c.text;
    EXPECT_EQ(ui.messages[0].messageId, c.id) << c.text;
  }
  test::RecordingUi ui;
  CompiledExpression e;
  // Empty hooks make sure that no curve source left by other code can resolve V1.
  PlotCurves() = PlotCurveHooks{};
  EXPECT_EQ(test::CompileText(e, "PEAK(V1, 1, 2)", 0x21), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10402);  // the curve argument V1 names nothing
  ResetAllState();
}

TEST(CompileErrors, FifthNestedCompilationIsTooComplex) {
  ResetAllState();
  test::RecordingUi ui;
  CompiledExpression e;
  // Each DER argument compiles on its own; four nested DER go one depth too far.
  EXPECT_NE(test::CompileText(e, "SERIES(A,1,2,SERIES(B,1,2,SERIES(C,1,2,SERIES(D,1,2,1))))"), 0);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].messageId, 10409);
}

TEST(CompileErrors, TwentiethOpenFunctionLevelIsTooComplex) {
  ResetAllState();
  std::string ok = "1", bad = "1";
  // The outermost text counts as a level too: 18 calls reach level 19 and compile, 19 calls reach
  // level 20 and fail.
  for (int i = 0; i < 18; ++i) ok = "ABS(" + ok + ")";
  for (int i = 0; i < 19; ++i) bad = "ABS(" + bad + ")";
  CompiledExpression e;
  EXPECT_EQ(test::CompileText(e, ok), 0);
  // Created after the good text has compiled, so the count below covers the bad one alone.
  test::RecordingUi ui;
  EXPECT_EQ(test::CompileText(e, bad), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10409);
}

TEST(CompileErrors, PriorityStackHoldsAtMost149Items) {
  ResetAllState();
  // nested(3) gives "(((1)))". Plain parentheses fill the priority stack without opening function
  // levels, so the limit on those does not strike first.
  auto nested = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
  CompiledExpression e;
  EXPECT_EQ(test::CompileText(e, nested(149)), 0);
  test::RecordingUi ui;
  EXPECT_EQ(test::CompileText(e, nested(150)), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 10431);
  EXPECT_NE(ui.messages[0].text.find("Nesting too deep."), std::string::npos) << ui.messages[0].text;
}

}  // namespace
}  // namespace qv
