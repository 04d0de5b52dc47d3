// Formula texts printed as display text.
#include <gtest/gtest.h>

#include <string>

#include "expr/text_expression.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Run prints with three digits, which is why PI appears as 3.142 in the expected texts.
class TextExpressionTest : public test::ExprTest {
 protected:
  MessageId Run(const char* text, std::string& out) {
    NumberFormat format;
    format.digits = 3;
    format.kind = 0;
    return EvaluateTextExpressions(nullptr, format, out, 200, text, 0, kResultKindDefault);
  }
};

// A text with quotes, str or if is joined piece by piece; the others are evaluated as one number
// and formatted, so 4700 becomes 4.7K. The NOSUCH case still returns 0, because its failed
// condition only selects the second branch.
TEST_F(TextExpressionTest, NumericAndStringModes) {
  struct Case { const char* text; const char* out; };
  const Case cases[] = {
      {"2+3", "5"},
      {"SQRT(-4)", "2"},
      {"LN(-1)", "0+3.142*j"},
      {"1-2*J", "1-2*j"},
      {"4700", "4.7K"},
      {"\"V=\" + str(1.5)", "V=1.5"},
      {"str(4)", "4"},
      {"if(1>2, \"big\", \"small\")", "small"},
      {"if(2>1, \"big\", \"small\")", "big"},
      {"if(NOSUCH, \"a\", \"b\")", "b"},  // a condition that does not compile counts as 0
      {"\"A\" + \"B\" + str(2*3)", "AB6"},
  };
  for (const Case& c : cases) {
    test::RecordingUi ui;  // the failing condition reports its compile error
    std::string out;
    EXPECT_EQ(Run(c.text, out), 0) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
}

// Syntax errors are written into the output in place of the pieces already joined: "a" is gone
// once the missing comma is found.
TEST_F(TextExpressionTest, SyntaxMessagesReplaceTheOutput) {
  struct Case { const char* text; const char* out; };
  const Case cases[] = {{"\"abc", "Missing '\"'"},
                        {"\"a\" + if(1, \"b\"", "Missing ',' for if"},
                        {"\"a\" + str(1", "Missing ')' for str"},
                        {"\"a\" # ", "Unknown '#'"}};
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.text, out), kMsgAlreadyReported) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
  // Filled beforehand to show that a null text empties the output as well as returning an error.
  std::string out = "x";
  NumberFormat format;
  EXPECT_EQ(EvaluateTextExpressions(nullptr, format, out, 200, nullptr, 0, kResultKindDefault),
            kMsgAlreadyReported);
  EXPECT_EQ(out, "");
}

// A math error puts its message into the output, while a compile error goes to the user interface
// and leaves the output empty. The second run reuses out, so the text of the first must be
// cleared.
TEST_F(TextExpressionTest, EvaluationErrorsPrintTheirMessage) {
  std::string out;
  EXPECT_EQ(Run("5 MOD 0", out), kMsgLastMathError);
  EXPECT_NE(out.find("Floating point 'invalid operation'."), std::string::npos) << out;
  test::RecordingUi ui;
  EXPECT_EQ(Run("FOO", out), kMsgAlreadyReported);
  EXPECT_EQ(out, "");
  ASSERT_EQ(ui.messages.size(), 1u);
}

// A comma inside parentheses does not end an argument. The cursor stops on the separator, so the
// caller steps over it before reading on; when no separator is found the call returns false with
// the cursor at the end of the text.
TEST(TextArguments, TopLevelAndClosing) {
  const char* cursor = "a(1,2),b)";
  std::string arg;
  ASSERT_TRUE(NextTopLevelArgument(cursor, arg));
  EXPECT_EQ(arg, "a(1,2)");
  EXPECT_EQ(*cursor, ',');
  ++cursor;
  ASSERT_TRUE(NextClosingArgument(cursor, arg));
  EXPECT_EQ(arg, "b");
  const char* none = "abc";
  EXPECT_FALSE(NextTopLevelArgument(none, arg));
  EXPECT_EQ(*none, '\0');
}

}  // namespace
}  // namespace qv
