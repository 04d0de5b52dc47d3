#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/statements/statement_dispatch.h"
#include "netlist/reader/statement_tables.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

std::vector<std::string> g_handled;

MessageId RecordingHandler(const char* statement) {
  g_handled.emplace_back(statement);
  return kMsgOk;
}

// The two failing handlers differ in their code: one says the user has been told, the other leaves
// the telling to the caller. HandlerFailuresPassUp depends on that difference.
MessageId FailingHandler(const char*) { return kMsgAlreadyReported; }
MessageId OtherFailureHandler(const char*) { return kMsgOutOfMemory; }

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    g_handled.clear();
    // A current source whose statement began on line 7 (from 0).
    NetlistSource& row0 = OpenOuterSource();
    // The page text is empty because the tests hand statements straight to the dispatcher; the row
    // only supplies the place for error records.
    OpenTextPageSource(row0, "", &document_, 0);
    row0.fileName = "circuit.cir";
    row0.statementLine = 7;
  }
  void TearDown() override {
    // Entries go back in the order they were saved, so a test should install a letter or name at
    // most once; with two entries the test's own first handler would be put back last.
    for (auto& [letter, handler] : savedElements_) SetElementHandler(letter, handler);
    for (auto& [name, handler] : savedDots_) SetDotCommandHandler(name, handler);
    ResetAllState();
  }
  void InstallElement(char letter, StatementHandler handler) {
    savedElements_.emplace_back(letter, SetElementHandler(letter, handler));
  }
  void InstallDot(const char* name, StatementHandler handler) {
    // The name is kept as a pointer, so it must live until TearDown; string literals do.
    savedDots_.emplace_back(name, SetDotCommandHandler(name, handler));
  }

  int document_ = 0;
  test::RecordingUi ui_;
  std::vector<std::pair<char, StatementHandler>> savedElements_;
  std::vector<std::pair<const char*, StatementHandler>> savedDots_;
};

// What a SPICE text gets for each dot command before the statement Parts install their
// handlers: 0 accepted, 10996 not supported yet, 10905 unknown in SPICE text.
struct DotOutcome {
  const char* name;
  MessageId message;  // 0 when none is shown
  // PATH needs its own arguments, since it refuses a first word it does not know.
  const char* arguments = " 1 2";
};

const DotOutcome kDotOutcomes[] = {
    {"MODEL", 10996},   {"DC", 10996},       {"OP", 0},          {"TF", 10996},
    {"NODESET", 10996}, {"SENS", 10996},     {"PROBE", 0},       {"AC", 10996},
    {"NOISE", 10996},   {"DISTO", 0},        {"TRAN", 10996},    {"IC", 10996},
    {"FOUR", 0},        {"PRINT", 10996},    {"WIDTH", 0},       {"PLOT", 10996},
    {"OPTIONS", 10996}, {"SKIP_L_LOOP", 10905}, {"TEMP", 10996}, {"END", 0},
    {"SUBCKT", 0},      {"ENDS", 0},         {"MACRO", 0},       {"DEFINE", 10996},
    {"OPT", 10996},     {"PARAMETERS", 10905}, {"PARAM", 10996}, {"FUNC", 10996},
    {"LOADOP", 0},      {"TR", 10996},       {"TIE", 10905},     {"HELP", 10905},
    {"STEP", 10996},    {"WATCH", 10996},    {"PATH", 0, " DATA /TMP"},    {"WARNING", 10905},
    {"ARRAY", 10905},   {"LIB", 10996},      {"LIBRARY", 10996},
};

TEST_F(DispatchTest, EveryDotCommandIsFoundOrRefused) {
  // The PATH row adds to a list held outside the fixture, so the list is emptied before and after
  // the loop.
  ClearDotPaths();
  for (const DotOutcome& c : kDotOutcomes) {
    ui_.messages.clear();
    std::string statement = std::string(".") + c.name + c.arguments;
    MessageId result = DispatchStatement(statement.c_str());
    if (c.message == 0) {
      EXPECT_EQ(result, kMsgOk) << c.name;
      EXPECT_TRUE(ui_.messages.empty()) << c.name;
    } else {
      EXPECT_EQ(result, kMsgAlreadyReported) << c.name;
      // ASSERT, because the next line reads the first message.
      ASSERT_EQ(ui_.messages.size(), 1u) << c.name;
      EXPECT_EQ(ui_.messages[0].messageId, c.message) << c.name;
    }
  }
  ClearDotPaths();
}

TEST_F(DispatchTest, CommandTableRowsAreUniqueAndComplete) {
  EXPECT_EQ(kDotCommandCount, 42);  // the table and .MC
  for (int row = 0; row < kDotCommandCount; ++row)
    EXPECT_EQ(FindDotCommandRow(DotCommandTable[row].name), row) << DotCommandTable[row].name;
  EXPECT_EQ(FindDotCommandRow("model"), -1);  // names are upper case, compared exactly
  EXPECT_EQ(FindDotCommandRow("NOPE"), -1);
  for (const TextCommandPrefix& prefix : TextCommandPrefixTable)
    EXPECT_EQ(static_cast<int>(std::strlen(prefix.text)), prefix.length) << prefix.text;
}

TEST_F(DispatchTest, PlaceholderNamesTheStatement) {
  EXPECT_EQ(DispatchStatement(".TRAN 1N 1U"), kMsgAlreadyReported);
  ASSERT_EQ(ui_.messages.size(), 1u);
  // The message quotes the command word with its dot and leaves out the arguments.
  EXPECT_EQ(ui_.messages[0].formatted, "The statement '.TRAN' is not supported yet.");
  EXPECT_EQ(Compile().g_errorSource.kind, 3);
  EXPECT_EQ(Compile().g_errorSource.line, 7);
}

TEST_F(DispatchTest, PathStatementsExtendTheCircuitsPathLists) {
  ClearDotPaths();
  EXPECT_EQ(DispatchStatement(".PATH LIBRARY /LIBS/A"), kMsgOk);
  EXPECT_EQ(DispatchStatement(".PATH LIB /LIBS/B"), kMsgOk);
  // LIBRARY and LIB feed the same list, joined by semicolons in the order of the statements.
  EXPECT_EQ(Paths().circuitPaths[kPathLibrary], "/LIBS/A;/LIBS/B");
  // The plain code comes back and no box is shown, unlike the unknown commands, which the
  // dispatcher reports itself.
  EXPECT_EQ(DispatchStatement(".PATH FOO X"), kMsgBadDotPath);  // the caller reports it
  EXPECT_TRUE(ui_.messages.empty());
  ClearDotPaths();
}

TEST_F(DispatchTest, OneLineHandlersSetTheirFlags) {
  EXPECT_EQ(DispatchStatement(".OP"), kMsgOk);
  EXPECT_TRUE(Compile().g_operatingPointRequested);
  EXPECT_EQ(DispatchStatement(".LOADOP"), kMsgOk);
  EXPECT_TRUE(Compile().g_loadOperatingPoint);
  // .SKIP_L_LOOP belongs to schematic text pages only.
  EXPECT_EQ(DispatchStatement(".SKIP_L_LOOP"), kMsgAlreadyReported);
  EXPECT_FALSE(Compile().g_skipInductorLoopCheck);
}

struct UnknownCase {
  const char* statement;
  const char* word;
};

TEST_F(DispatchTest, UnknownStatementsReportTheirWordAndLine) {
  // r1 is unknown because the dispatcher expects upper-case text. The reported word leaves out
  // leading blanks and ends at the next blank, but @ forms a word alone, so "@X 1" reports "@".
  const UnknownCase cases[] = {
      {"P1 1 2 3", "P1"}, {"Y1 1 2", "Y1"},     {"r1 1 0 5", "r1"},
      {"1abc 2", "1abc"}, {"-5 x", "-5"},       {".NOSUCH 1", ".NOSUCH"},
      {"  Y2", "Y2"},     {"@X 1", "@"},
  };
  for (const UnknownCase& c : cases) {
    ui_.messages.clear();
    // Emptied so that the checks below cannot pass on the record of the case before.
    Compile().g_errorSource = {};
    EXPECT_EQ(DispatchStatement(c.statement), kMsgAlreadyReported) << c.statement;
    ASSERT_EQ(ui_.messages.size(), 1u) << c.statement;
    EXPECT_EQ(ui_.messages[0].messageId, kMsgUnknownCommand);
    EXPECT_EQ(ui_.messages[0].formatted, "Unknown command.");
    EXPECT_NE(ui_.messages[0].text.find(std::string("Text:\t") + c.word), std::string::npos)
        << ui_.messages[0].text;
    const ErrorSourceRecord& source = Compile().g_errorSource;
    EXPECT_EQ(source.kind, 3) << c.statement;
    EXPECT_EQ(source.line, 7) << c.statement;
    EXPECT_EQ(source.fileName, "circuit.cir");
    EXPECT_EQ(source.document, &document_);
    if (c.statement[0] != '.') {
      EXPECT_STREQ(Compile().g_statementTokens.Token(0), c.word) << c.statement;
    }
  }
}

TEST_F(DispatchTest, EmptyAndCommentStatementsDoNothing) {
  EXPECT_EQ(DispatchStatement(""), kMsgOk);
  EXPECT_EQ(DispatchStatement("   "), kMsgOk);
  EXPECT_EQ(DispatchStatement("* note"), kMsgOk);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(DispatchTest, ElementsGoToTheirLettersHandlerWithTheWholeStatement) {
  InstallElement('R', &RecordingHandler);
  EXPECT_EQ(DispatchStatement(" R1 1 0 10K"), kMsgOk);
  ASSERT_EQ(g_handled.size(), 1u);
  // The leading blank is still there: the handler gets the statement unchanged and has to skip
  // blanks itself.
  EXPECT_EQ(g_handled[0], " R1 1 0 10K");
  EXPECT_EQ(DispatchStatement("C1 1 0 1U"), kMsgAlreadyReported);  // not installed yet
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgNotSupportedYet);
  EXPECT_EQ(ui_.messages[0].formatted, "The statement 'C1' is not supported yet.");
}

TEST_F(DispatchTest, BodiesRunOnlyTheCommandsMarkedForThem) {
  InstallDot("TRAN", &RecordingHandler);
  InstallDot("MODEL", &RecordingHandler);
  // Any scope other than 1 is used here as a subcircuit body; 1 is the main circuit, as the end of
  // the test shows.
  Compile().g_currentScope = 2;
  // A known command that bodies do not run is skipped with an OK result and no call, so g_handled
  // holds .MODEL alone.
  EXPECT_EQ(DispatchStatement(".TRAN 1 2"), kMsgOk);
  EXPECT_EQ(DispatchStatement(".MODEL QN NPN"), kMsgOk);
  EXPECT_EQ(g_handled, std::vector<std::string>{".MODEL QN NPN"});
  EXPECT_EQ(DispatchStatement(".END"), kMsgOk);
  EXPECT_EQ(DispatchStatement(".NOSUCH"), kMsgAlreadyReported);  // unknown even in bodies
  Compile().g_currentScope = 1;
  EXPECT_EQ(DispatchStatement(".TRAN 1 2"), kMsgOk);
  // The same .TRAN now reaches its handler, which shows that the scope alone made the difference.
  EXPECT_EQ(g_handled.size(), 2u);
}

TEST_F(DispatchTest, HandlerFailuresPassUp) {
  InstallDot("TRAN", &FailingHandler);
  InstallDot("AC", &OtherFailureHandler);
  EXPECT_EQ(DispatchStatement(".TRAN 1 2"), kMsgAlreadyReported);
  EXPECT_EQ(Compile().g_errorSource.kind, 3);  // located for the message box
  // Without this the kind 3 left by .TRAN would still be there and hide what .AC does.
  Compile().g_errorSource = {};
  EXPECT_EQ(DispatchStatement(".AC DEC 10 1 1MEG"), kMsgOutOfMemory);
  EXPECT_EQ(Compile().g_errorSource.kind, 0);  // the caller reports and locates it
}

TEST_F(DispatchTest, HelpTopicsFollowTheWindowKind) {
  // A topic of 0 means no help. The command word ends at a parenthesis, so .TRAN(1 2) finds 7006,
  // but it must match in full, so .TRANX finds nothing. Leading blanks and lower case are
  // accepted, unlike in the dispatcher's names.
  struct Case { const char* line; int kind; int topic; } cases[] = {
      {"   .tran 1n 1u", 2, 7006}, {".INC x", 1, 7016},     {".OP", 2, 7002},
      {".OPTIONS ITL1=5", 2, 7009}, {".TRAN(1 2)", 2, 7006}, {".TRANX", 2, 0},
      {".SKIP_L_LOOP", 2, 0},      {".SKIP_L_LOOP", 1, 0},  {".PROBE", 1, 0},
      {".PROBE", 2, 0},            {".MODEL", 3, 7000},     {"R1 1 0", 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DotCommandHelpTopic(c.line, c.kind), c.topic) << c.line;
}

TEST_F(DispatchTest, ElementHelpNeedsACircuitView) {
  EXPECT_EQ(StatementHelpTopic("  .tran 1n 1u", 2, false), 7006);
  // Element letters are matched in either case, but only when the last argument is true; the same
  // kind of line with false gives 0 below, while dot commands need no such view.
  EXPECT_EQ(StatementHelpTopic("q1 c b e qn", 2, true), 6006);
  EXPECT_EQ(StatementHelpTopic("V1 1 0 5", 2, true), 6001);
  EXPECT_EQ(StatementHelpTopic("R1 1 0 5", 2, true), 6002);
  EXPECT_EQ(StatementHelpTopic("Q1 c b e qn", 2, false), 0);
  EXPECT_EQ(StatementHelpTopic("1 2 3", 2, true), 0);
}

}  // namespace
}  // namespace qv
