// Text normalisation and constant folding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/last_error.h"
#include "expr/constant_folding.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Expression text is followed from its raw form to a shortened token list. NormalizeExpressionText
// edits the string in place; CompileText calls it, then compiles, and constant operations are
// folded on the way. ExtractCommonParts is a separate later step that rewrites an already compiled
// expression, so its effect is checked by evaluating before and after.
TEST(NormalizeExpressionText, FoldsSignRunsAndBlanks) {
  struct Case { const char* in; const char* out; };
  // An even number of minus signs in a run gives plus and an odd number gives minus. A sign after
  // "*" belongs to the operand and stays.
  const Case cases[] = {
      {"  2 - -3  ", "2 +3"},
      {"V(1)--V(2)", "V(1)+V(2)"},
      {"A+-+-B", "A+B"},
      {"A-+B", "A-B"},
      {"2*-3", "2*-3"},
      {"A   B", "A B"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    NormalizeExpressionText(text);
    EXPECT_EQ(text, c.out) << "'" << c.in << "'";
  }
}

class FoldTest : public test::ExprTest {};

TEST_F(FoldTest, AllNumberOperationsFoldToOneTokenWithTheJoinedText) {
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "2*3+1"), 0);
  ASSERT_EQ(e.tokens.size(), 1u);
  EXPECT_EQ(e.tokens[0].cell[0], 7);
  EXPECT_EQ(e.tokens[0].text, "((2*3)+1)");
}

TEST_F(FoldTest, UnaryFolds) {
  struct Case { const char* text; double value; const char* printed; };
  // Folding follows the evaluator's conventions rather than plain mathematics: SQRT uses the
  // magnitude, the EXP argument is capped at 350, and a negative base gives 0 for the power 0.5
  // but 4 for the power 2. A null text skips the check of the printed form.
  const Case cases[] = {{"-2", -2, "-2"},
                        {"SQRT(-4)", 2, "SQRT(-4)"},
                        {"EXP(1000)", std::exp(350.0), "EXP(1000)"},
                        {"LOG(100)", 2, "LOG(100)"},
                        {"(-2)**0.5", 0, nullptr},
                        {"(-2)**2", 4, nullptr}};
  for (const Case& c : cases) {
    CompiledExpression e;
    ASSERT_EQ(test::CompileText(e, c.text), 0) << c.text;
    ASSERT_EQ(e.tokens.size(), 1u) << c.text;
    EXPECT_DOUBLE_EQ(e.tokens[0].cell[0], c.value) << c.text;
    if (c.printed) {
      EXPECT_EQ(e.tokens[0].text, c.printed) << c.text;
    }
  }
}

TEST_F(FoldTest, LnOfANegativeNumberIsLeftForTheEvaluator) {
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, "LN(-1)"), 0);
  EXPECT_EQ(e.tokens.size(), 2u);  // -1 folded, LN kept
  EXPECT_EQ(e.tokens.back().opcode, 81);
}

TEST_F(FoldTest, DivisionByZeroFoldsToInfinityAndReportsTheFault) {
  test::RecordingUi* none = nullptr;
  (void)none;
  CompiledExpression e;
  // The division is carried out while folding, so the fault already comes back from compiling,
  // with its text in LastError.
  EXPECT_EQ(test::CompileText(e, "1/0"), kMsgLastMathError);
  EXPECT_NE(LastError().g_lastErrorText.find("Floating point 'division by zero'."), std::string::npos);
}

TEST_F(FoldTest, CommonPartsOnlyForLongLists) {
  // A short list is never split.
  CompiledExpression shortList;
  ASSERT_EQ(test::CompileText(shortList, "EXP(T)+EXP(T)", 0x01), 0);
  // The return value 0 means no error, not that nothing was split; commonParts tells that.
  EXPECT_EQ(ExtractCommonParts(shortList), 0);
  EXPECT_TRUE(shortList.commonParts.empty());

  // A long list with a repeated EXP span: the span becomes a common part evaluated once.
  CurrentAnalysis().g_analysisKind = 0;
  RunData().vars.time = 0.3;
  std::string text = "EXP(T*T+T)";
  // One bare span and twelve weighted ones make 13 uses. The weights add up to 1 + (1 + ... + 12)
  // = 79, the factor expected at the end.
  for (int i = 0; i < 12; ++i) text += "+EXP(T*T+T)*" + std::to_string(i + 1);
  CompiledExpression e;
  ASSERT_EQ(test::CompileText(e, text, 0x01), 0);
  ASSERT_GE(e.tokens.size(), 50u);
  double before[2];
  // Evaluated first because the extraction changes the token list of e itself.
  ASSERT_EQ(EvaluateExpression(e, before), 0);
  std::size_t tokens = e.tokens.size();
  EXPECT_EQ(ExtractCommonParts(e), 0);
  ASSERT_EQ(e.commonParts.size(), 1u);
  EXPECT_EQ(e.commonParts[0]->useCount, 13);
  EXPECT_LT(e.tokens.size(), tokens);
  double after[2];
  ASSERT_EQ(EvaluateExpression(e, after), 0);
  EXPECT_NEAR(after[0], before[0], 1e-12 * std::fabs(before[0]));
  EXPECT_NEAR(before[0], std::exp(0.3 * 0.3 + 0.3) * 79, 1e-9);
}

}  // namespace
}  // namespace qv
