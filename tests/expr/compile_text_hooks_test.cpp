// CompileExpressionText through the attribute expander and stepping hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_test_support.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

std::string g_seenText;

MessageId ExpandGain(const void*, std::string_view text, std::string& out) {
  g_seenText.assign(text);
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 4) == "GAIN") {
      out += "(2*3)";
      // Together with the loop's own step this skips the four letters of GAIN. The parentheses in
      // the replacement keep 2*3 together whatever operator stands beside it.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return 0;
}
MessageId ExpandOutOfMemory(const void*, std::string_view, std::string&) { return kMsgOutOfMemory; }
MessageId ExpandReportedError(const void*, std::string_view, std::string&) { return kMsgAlreadyReported; }

class CompileTextHooksTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    g_seenText.clear();
    // Set after the base SetUp, so that its preparation cannot undo it.
    CurrentAnalysis().g_analysisKind = 0;  // texts are compiled for a transient run
  }
  void TearDown() override {
    // The hook is global; the test without an expander relies on it being gone.
    SetExpandExpressionTextHook(nullptr);
    test::ExprTest::TearDown();
  }
  double Value() {
    // EXPECT_EQ does not stop the test, so a failed evaluation returns 0 and not an undefined
    // number.
    double v[2] = {0, 0};
    EXPECT_EQ(EvaluateExpression(e_, v), 0);
    return v[0];
  }
  CompiledExpression e_;
};

TEST_F(CompileTextHooksTest, TextIsExpandedBeforeCompiling) {
  SetExpandExpressionTextHook(ExpandGain);
  ASSERT_EQ(CompileExpressionText(e_, "GAIN+1", nullptr), 0);
  EXPECT_EQ(g_seenText, "GAIN+1");
  EXPECT_EQ(Value(), 7);
}

TEST_F(CompileTextHooksTest, WithoutExpanderTheTextCompilesAsGiven) {
  ASSERT_EQ(CompileExpressionText(e_, "2*5", nullptr), 0);
  EXPECT_EQ(Value(), 10);
}

TEST_F(CompileTextHooksTest, ExpanderFailures) {
  struct Case { ExpandExpressionTextFunction hook; std::size_t messages; int shownId; };
  const Case cases[] = {
      {ExpandOutOfMemory, 1, kMsgOutOfMemory},  // reported here
      {ExpandReportedError, 0, 0},              // the expander reported it
  };
  for (const Case& c : cases) {
    test::RecordingUi ui;
    SetExpandExpressionTextHook(c.hook);
    EXPECT_EQ(CompileExpressionText(e_, "1+1", nullptr), kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(ui.messages[0].messageId, c.shownId);
    }
  }
}

TEST_F(CompileTextHooksTest, RunDependentTextNamesTheCallersText) {
  SetExpandExpressionTextHook(ExpandGain);
  test::RecordingUi ui;
  // The compiler sees (2*3)*T, yet the message must quote what the caller wrote. T has no fixed
  // value, which is why the text is refused.
  EXPECT_EQ(CompileExpressionText(e_, "GAIN*T", nullptr), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 13781);
  EXPECT_NE(ui.messages[0].text.find("'GAIN*T'"), std::string::npos) << ui.messages[0].text;
}

}  // namespace
}  // namespace qv
