/*
 * Checks the helpers that pick apart the text of a netlist statement: taking one value token,
 * recognising dot commands, flattening line ends, finding keyword assignments and turning a number
 * text into a value. It also checks finding a part by its node. Most tests are tables or short
 * lists of inputs with exact expected results. Two areas depend on replaceable hooks, one that
 * says which names are functions and one pair behind number evaluation. Each test that installs a
 * hook removes it again at its end, since the setting outlives the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "circuit/circuit_model.h"
#include "core/number_eval.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_tables.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Accepts only the exact spelling MYF. SIN and cos are refused here yet still scan as calls, so
// the scanner must know those without asking this hook.
bool TestFunctions(std::string_view name, int) { return name == "MYF"; }

// The length counts the characters consumed from the input, not the size of the token: "  -5V x"
// gives the three-character token "-5V" but length 5, because the leading blanks count.
struct TokenCase {
  const char* text;
  bool operators;
  bool strip;
  const char* token;
  std::size_t length;
};

class ScanValueTokenTest : public ::testing::TestWithParam<TokenCase> {
 protected:
  void SetUp() override { previous_ = SetValueTokenFunctionTest(&TestFunctions); }
  void TearDown() override { SetValueTokenFunctionTest(previous_); }
  FunctionNameTest previous_ = nullptr;
};

// The second scan passes no token string and must report the same length, so a caller may measure
// a token without storing it.
TEST_P(ScanValueTokenTest, TakesOneValueToken) {
  const TokenCase& c = GetParam();
  std::string token;
  EXPECT_EQ(ScanValueToken(c.text, 1, &token, c.operators, c.strip), c.length) << c.text;
  EXPECT_EQ(token, c.token) << c.text;
  EXPECT_EQ(ScanValueToken(c.text, 1, nullptr, c.operators, c.strip), c.length);
}

// Stripping changes the token but not the length: "A + B C" yields "A+B" with strip and "A + B"
// without, and both consume 5 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanValueTokenTest,
    ::testing::Values(
        TokenCase{"1.5E-3K rest", false, false, "1.5E-3K", 7},
        TokenCase{"{A+B} rest", false, false, "{A+B}", 5},
        TokenCase{"{A+B", false, false, "{A+B", 4},                 // unclosed: the whole rest
        TokenCase{"2*FREQ+1 IC=3", true, false, "2*FREQ+1", 8},
        TokenCase{"2*FREQ+1 IC=3", false, false, "2", 1},
        TokenCase{"  -5V x", false, false, "-5V", 5},               // leading blanks count
        TokenCase{"A + B C", true, false, "A + B", 5},
        TokenCase{"A + B C", true, true, "A+B", 5},
        TokenCase{"1+2 3", false, false, "1+2", 3},                 // a sign joins operands
        TokenCase{"SIN(1, 2) 5", false, false, "SIN(1, 2)", 9},     // a call continues
        TokenCase{"cos(1) 5", false, false, "cos(1)", 6},           // built-in, any case
        TokenCase{"NOTAF(1) 5", false, false, "NOTAF", 5},          // no function of that name
        TokenCase{"(1+(2)) X", false, false, "(1+(2))", 7},
        TokenCase{"MYF({A}) * 2", true, false, "MYF({A}) * 2", 12},
        TokenCase{"4K7OHM,", false, false, "4K7OHM", 6},
        TokenCase{"", true, false, "", 0}));

// The result is the matched length including the dot, or 0 for no match. A keyword must end where
// the match ends, so ".INCLUDEX" fails both include rows, while a parenthesis ends ".IC" as a
// blank would. Rows -1 and kTextCommandCount lie just outside the table and must give 0.
TEST(IsTextCommandTest, MatchesWholeKeywordsAndShortForms) {
  struct Case { const char* text; int row; int length; } cases[] = {
      {".Include x", kTextCmdInclude, 8},   {".INC x", kTextCmdInclude, 4},
      {".INCLUDEX", kTextCmdInclude, 0},    {".INCLUDEX", kTextCmdInc, 0},
      {".FUNC F(X) {X}", kTextCmdParam, 5}, {".param A=1", kTextCmdParam, 6},
      {".OPT ITL1=5", kTextCmdOptions, 4},  {".LIB", kTextCmdLibrary, 4},
      {".IC(V(1)=0)", kTextCmdIc, 3},       {".ICX", kTextCmdIc, 0},
      {".MODEL\tQ NPN", kTextCmdModel, 6},  {".INC x", kTextCmdInc, 4},
      {".PARAMETERS", kTextCmdParameters, 11}, {".warning x", kTextCmdWarning, 8},
      {".TR 1", kTextCmdTf, 0},             {"", kTextCmdInclude, 0},
      {".INC", -1, 0},                      {".INC", kTextCommandCount, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTextCommand(c.text, c.row), c.length) << c.text;
}

// The text is changed in place and keeps its length: CR LF becomes two blanks, so six characters
// stay six.
TEST(FlattenNewlinesTest, LineEndsBecomeBlanks) {
  std::string text = "A\r\nB\nC";
  EXPECT_STREQ(FlattenNewlines(text.data()), "A  B C");
}

TEST(ReportExtraTextTest, ReportsTheRest) {
  test::RecordingUi ui;
  EXPECT_EQ(ReportExtraText(nullptr, "junk"), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].formatted, "Extra text 'junk' found.");
}

// In "NZO=1 ZO = 50" the first ZO sits inside NZO, and the search does not go on to the real
// assignment after it.
TEST(HasKeywordAssignmentTest, OnlyTheFirstOccurrenceCounts) {
  EXPECT_FALSE(HasKeywordAssignment("NZO=1 ZO = 50", "ZO"));
  EXPECT_TRUE(HasKeywordAssignment("ZO = 50", "ZO"));
  EXPECT_TRUE(HasKeywordAssignment("T1 1 2 ZO  =50", "ZO"));
  EXPECT_FALSE(HasKeywordAssignment("T1 ZO 50", "ZO"));
  EXPECT_FALSE(HasKeywordAssignment("", "ZO"));
}

int g_flagged = 0;

// Stands for the expression engine: "TIME*2" depends on a run-time variable.
MessageId FakeEvaluator(const char* text, int, double* value, unsigned* usage2, unsigned* classes) {
  *classes = 0;
  if (std::string_view(text) == "TIME*2") {
    *value = 2;
    *usage2 = kExpressionVariableUsage;
    return kMsgOk;
  }
  *usage2 = 0;
  // The value is left unset here, so the 0.0 expected for "NOPE(" has to come from
  // ComputeAnalysisNumber itself.
  return 15060;
}

// The fake evaluator would fail on "4K7", so 4700 must come from plain number reading, with K
// standing at the decimal point. Only "TIME*2" reports variable usage, which raises the flag count
// from 0 to 1. The error starts at -1 so that kMsgOk proves it was written.
TEST(ComputeAnalysisNumberTest, NumbersExpressionsAndTheVariableFlag) {
  SetNumberTextEvaluator(&FakeEvaluator);
  AnalysisNumberFlagHook previous = SetAnalysisNumberFlagHook([] { ++g_flagged; });
  g_flagged = 0;
  MessageId error = -1;
  EXPECT_DOUBLE_EQ(ComputeAnalysisNumber("4K7", &error), 4700.0);
  EXPECT_EQ(error, kMsgOk);
  EXPECT_EQ(g_flagged, 0);
  EXPECT_DOUBLE_EQ(ComputeAnalysisNumber("TIME*2", &error), 2.0);
  EXPECT_EQ(g_flagged, 1);
  EXPECT_TRUE(IsAnalysisNumber("1MEG"));
  EXPECT_FALSE(IsAnalysisNumber("NOPE("));
  EXPECT_EQ(ComputeAnalysisNumber("NOPE(", &error), 0.0);
  EXPECT_NE(error, kMsgOk);
  SetAnalysisNumberFlagHook(previous);
  SetNumberTextEvaluator(nullptr);
}

// The wire comes first and touches node 3, so a search that ignored kinds would return it instead
// of r2. Node 2 is on both parts, and the earlier one wins.
TEST(FindPartOnNodeTest, FirstPartWithAPinOnTheNode) {
  CircuitModel circuit;
  CircuitElement& wire = circuit.elements.emplace_back();
  wire.kind = kElementWire;
  wire.pinNodes = {3};
  CircuitElement& r1 = circuit.elements.emplace_back();
  r1.pinNodes = {1, 2};
  CircuitElement& r2 = circuit.elements.emplace_back();
  r2.pinNodes = {2, 3};
  EXPECT_EQ(FindPartOnNode(circuit, 2), &r1);
  EXPECT_EQ(FindPartOnNode(circuit, 3), &r2);  // the wire is no part
  EXPECT_EQ(FindPartOnNode(circuit, 9), nullptr);
}

}  // namespace
}  // namespace qv
