// The postfix lists the compiler builds: default and hidden arguments, expansions.
#include <gtest/gtest.h>

#include <string>

#include "expr_test_support.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// The tests compile short texts and look at the record that results: its postfix tokens, its
// history depth and its argument count. Texts that use T or running functions need analysis kind 0
// together with a context mask that holds bit 0x01, so both are set before compiling. The last
// test walks the token list backwards to find where an operand starts.
TEST(CompileStructure, DefaultAndHiddenArguments) {
  ResetAllState();
  CurrentAnalysis().g_analysisKind = 0;
  struct Case { const char* text; const char* postfix; };
  // The number after the start value of SUM tells whether the caller gave one: 0 for the default,
  // 1 for 1M. DDT(X1) has no token of its own and becomes DEL(X1)/DEL(T). TABLE ends with its
  // argument count, 5 for X1 and four numbers.
  const Case cases[] = {
      {"SUM(X1, T)", "X1 T STARTVAR 0 # # # # # # SUM"},
      {"SUM(X1, T, 1M)", "X1 T 1M 1 # # # # # # SUM"},
      {"SUM(X1, X1)", "X1 X1 0.0 0 # # # # # # SUM"},
      {"SDT(X1)", "X1 T STARTVAR 0 # # # # # # SUM"},
      {"DDT(X1)", "X1 # # DEL T # # DEL /"},
      {"DEL(X1)", "X1 # # DEL"},
      {"AVG(X1)", "X1 STARTVAR # # # AVG"},
      {"RMS(X1, 2)", "X1 2 # # # RMS"},
      {"FS(X1)", "X1 0 1G FS"},
      {"RES(X1, 2)", "X1 2 1 RES"},
      {"HA(X1)", "X1 1 1G HA"},
      {"THD(X1)", "X1 -1.0 THD"},
      {"JN(2, X1)", "2 X1 -10 JN"},
      {"TABLE(X1, 1, 2, 3, 4)", "X1 1 2 3 4 5 TABLE"},
      {"LAST(X1, 2)", "X1 2 LAST LAST"},
      {"DELAY(X1, 1M)", "X1 1M DELAY DELAY DELAY"},
      {"EGT", "SUM"},  // checked below through the token count
      {"1 ? X1 : 3", "1 X1 3 IF"},
      {"1 ? 2 : 3 ? 4 : X1", "1 2 3 4 X1 IF IF"},
      {"MAXR(X1)", "X1 # # MAXR"},
  };
  for (const Case& c : cases) {
    double x1 = 0;
    LocalNameTable locals;
    locals.count = 1;
    locals.names = {"X1"};
    locals.classes = {0x800};
    // X1 is a variable, so calls on it stay in the list; constants alone are folded, as 2+2 is in
    // a later test.
    locals.values = &x1;
    CompiledExpression e;
    ASSERT_EQ(test::CompileText(e, c.text, 0x11, 0x840, &locals), 0) << c.text;
    if (std::string(c.text) == "EGT") {
      EXPECT_EQ(e.tokens.size(), 11u);
      EXPECT_EQ(e.tokens.back().opcode, 43);
      EXPECT_TRUE(e.usage & 0x200000);
      continue;
    }
    EXPECT_EQ(test::PostfixText(e), c.postfix) << c.text;
  }
}

TEST(CompileStructure, RunningDepth) {
  ResetAllState();
  CurrentAnalysis().g_analysisKind = 0;
  struct Case { const char* text; int depth; };
  // Nested calls add up, and an operator takes the deeper side: DEL(LAST(T, 2)) needs 1 + 2 = 3,
  // AVG(T) needs 1, and their sum stays at 3.
  const Case cases[] = {{"T", 0}, {"DEL(T)", 1}, {"SUM(DEL(T), T)", 2}, {"LAST(T, 3)", 3},
                        {"DEL(LAST(T, 2)) + AVG(T)", 3}};
  for (const Case& c : cases) {
    CompiledExpression e;
    ASSERT_EQ(test::CompileText(e, c.text, 0x11), 0) << c.text;
    EXPECT_EQ(e.historyDepth, c.depth) << c.text;
  }
}

TEST(CompileStructure, FreedRecordsCompileAgain) {
  ResetAllState();
  CompiledExpression e;
  FreeExpression(e);
  ASSERT_EQ(test::CompileText(e, "SERIES(I, 1, 3, I)"), 0);
  EXPECT_EQ(e.argumentCount(), 1);
  // Compiling into a used record must drop the SERIES argument it held; 2+2 folds to a single
  // constant.
  ASSERT_EQ(test::CompileText(e, "2+2"), 0);
  EXPECT_EQ(e.argumentCount(), 0);
  EXPECT_EQ(e.tokens.size(), 1u);
  EXPECT_EQ(e.resultKind, kResultKindDefault);
}

TEST(CompileStructure, FindOperandBefore) {
  ResetAllState();
  CurrentAnalysis().g_analysisKind = 0;
  CompiledExpression e;
  // T (T < DT) * -> the operand of "*" starts at the first T.
  ASSERT_EQ(test::CompileText(e, "EXP(T*(T<DT))", 0x01), 0);
  // The tokens are T, T, DT, <, *, EXP. Starting from index 3, the comparison, the search passes
  // DT and stops at the T at index 1.
  ASSERT_EQ(e.tokens.size(), 6u);
  EXPECT_EQ(FindOperandBefore(e.tokens, 5), 0);
  EXPECT_EQ(FindOperandBefore(e.tokens, 3), 1);  // the comparison's first leaf
  EXPECT_EQ(FindOperandBefore(e.tokens, 0), 0);
}

}  // namespace
}  // namespace qv
