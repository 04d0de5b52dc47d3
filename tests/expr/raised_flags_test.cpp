// The expression entries that window code calls (a dialog's number field, a typed curve
// text, a plot's text object) run in the window thread, where the toolkit's drawing may
// have left floating-point flags raised. Those are not the expressions' faults: each entry
// judges only what it raised itself, and hands the caller's flags back untouched.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "core/number_eval.h"
#include "expr/text_expression.h"
#include "expr_test_support.h"

namespace qv {
namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// Raised beforehand, as the toolkit leaves them (FE_INVALID on X with a window icon).
constexpr int kRaisedBefore[] = {0, FE_INVALID, FE_INVALID | FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW};

class RaisedFlagsTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    InstallExpressionNumberEvaluator();
  }
  void TearDown() override {
    std::feclearexcept(FE_ALL_EXCEPT);
    test::ExprTest::TearDown();
  }
  static void Raise(int flags) {
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags) std::feraiseexcept(flags);
  }
  // What was raised before the entry is raised after it: the caller's to judge.
  static void ExpectHandedBack(int flags) { EXPECT_EQ(std::fetestexcept(kFaultFlags), flags & kFaultFlags); }
};

TEST_F(RaisedFlagsTest, CompilingFoldsConstantsAndReportsOnlyItsOwnFaults) {
  for (int flags : kRaisedBefore) {
    SCOPED_TRACE(flags);
    Raise(flags);
    CompiledExpression e;
    ASSERT_EQ(test::CompileText(e, "2*3+SQRT(16)"), kMsgOk);
    ExpectHandedBack(flags);
    ASSERT_EQ(e.tokens.size(), 1u);  // folded to one number
    EXPECT_EQ(e.tokens[0].cell[0], 10);
    // A fault of its own is still the compile's: the folded division by zero.
    Raise(flags);
    CompiledExpression faulty;
    EXPECT_EQ(test::CompileText(faulty, "1/0"), kMsgLastMathError);
    ExpectHandedBack(flags);
  }
}

TEST_F(RaisedFlagsTest, ANumberFieldsExpressionIsReadWhateverTheToolkitLeftRaised) {
  for (int flags : kRaisedBefore) {
    SCOPED_TRACE(flags);
    Raise(flags);
    MessageId error = kMsgAlreadyReported;
    EXPECT_DOUBLE_EQ(EvaluateNumberText("2*1.5K", &error), 3000);
    EXPECT_EQ(error, kMsgOk);
    ExpectHandedBack(flags);
    double value = 0;
    int variable = 1;
    EXPECT_EQ(EvaluateNumberTextEx("10/4", &value, &variable), kMsgOk);
    EXPECT_DOUBLE_EQ(value, 2.5);
    ExpectHandedBack(flags);
  }
}

TEST_F(RaisedFlagsTest, APlotsTextObjectShowsItsValueWhateverTheToolkitLeftRaised) {
  NumberFormat format;
  format.digits = 3;
  for (int flags : kRaisedBefore) {
    SCOPED_TRACE(flags);
    for (const char* text : {"2+3", "\"V=\" + str(2+3)"}) {
      Raise(flags);
      std::string out;
      EXPECT_EQ(EvaluateTextExpressions(nullptr, format, out, 200, text, 0, kResultKindDefault), kMsgOk) << text;
      EXPECT_NE(out.find('5'), std::string::npos) << text << " gave " << out;
      ExpectHandedBack(flags);
    }
  }
}

}  // namespace
}  // namespace qv
