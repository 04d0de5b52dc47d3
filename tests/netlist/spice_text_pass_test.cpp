/*
 * Runs whole SPICE texts through ReadSpiceText and checks which statements come out, in what order
 * and from which row. The handlers for R, V and C are replaced by a recorder that logs the
 * statement, the include depth and the starting line, so no parts need to be built. Handlers and
 * compile state are shared by the whole program, so the fixture resets the state before each test
 * and puts the handlers back afterwards. Include files are written to a temporary home or read
 * from the test data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/reader/statement_include.h"
#include "netlist/reader/statement_tables.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// Statements that reached the element handlers, with the row they were read from.
struct Dispatched {
  std::string statement;
  // 0 is the outer text, 1 the first include; the reader stands at -1 when idle.
  int depth;
  // Counted from 0 within its own file, or -1 when no source was current.
  int line;
};
// Global because a handler is a plain function and cannot reach the fixture; SetUp empties it for
// each test.
std::vector<Dispatched> g_dispatched;

MessageId RecordElement(const char* statement) {
  const NetlistSource* source = CurrentSource();
  g_dispatched.push_back({statement, Compile().g_includeDepth,
                          source ? source->statementLine : -1});
  return kMsgOk;
}

std::string ReadFixture(const std::string& name) {
  // Binary mode keeps CR LF pairs as they are in the file, which the continuation test depends on.
  // A file that cannot be opened gives an empty string here.
  std::ifstream in(test::TestDataDir() / "netlist" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A labelled row of a message, in the box's row list or appended to its text.
bool HasRow(const MessageRecord& record, const std::string& label, const std::string& value) {
  for (int i = 0; i < record.rowCount; ++i)
    if (record.rows[i].label == label && record.rows[i].value == value) return true;
  return record.text.find(label + "\t" + value) != std::string::npos;
}

class SpiceTextPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    g_dispatched.clear();
    // SetElementHandler returns the handler it replaces, which is kept for TearDown.
    for (char letter : {'R', 'V', 'C'}) saved_.emplace_back(letter, SetElementHandler(letter, &RecordElement));
  }
  void TearDown() override {
    for (auto& [letter, handler] : saved_) SetElementHandler(letter, handler);
    ResetAllState();
  }

  MessageId Run(std::string_view text) {
    SpiceTextInput input;
    input.text = text;
    // Only the address matters: it identifies the document, and the int behind it is never read
    // here.
    input.document = &document_;
    input.filePath = "test.cir";
    input.dialect = kDialectSpice3;
    MessageId result = ReadSpiceText(input);
    // Checked on each Run, so passes that fail must also unwind their includes.
    EXPECT_EQ(Compile().g_includeDepth, -1);  // the reader is idle afterwards
    return result;
  }

  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    for (const Dispatched& d : g_dispatched) out.push_back(d.statement);
    return out;
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = (home_.path() / name).string();
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before its path is returned. An existing file of that name is replaced, which the
    // nesting test uses.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  int document_ = 0;
  test::RecordingUi ui_;
  test::TempHome home_;
  std::vector<std::pair<char, StatementHandler>> saved_;
};

TEST_F(SpiceTextPassTest, TitleLineIsNeverExecuted) {
  // R0 would be a valid resistor line, yet it is taken as the title because it comes first.
  EXPECT_EQ(Run("R0 1 0 1\nR1 1 0 2\n"), kMsgOk);
  EXPECT_EQ(Statements(), std::vector<std::string>{"R1 1 0 2"});
  EXPECT_EQ(Run("only a title"), kMsgOk);
  EXPECT_EQ(Run(""), kMsgOk);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SpiceTextPassTest, SubcircuitDefinitionsAreSkipped) {
  EXPECT_EQ(Run(ReadFixture("subckt_skip.cir")), kMsgOk);
  EXPECT_EQ(Statements(), (std::vector<std::string>{"R1 IN OUT 1K", "R2 OUT 0 2K"}));
  EXPECT_TRUE(Compile().g_operatingPointRequested);
}

TEST_F(SpiceTextPassTest, EndsOutsideASubcircuitStopsThePass) {
  EXPECT_EQ(Run(ReadFixture("ends_outside.cir")), kMsgAlreadyReported);
  // Statements run as they are read, so R1 had already reached its handler when .ENDS stopped the
  // pass.
  EXPECT_EQ(Statements(), std::vector<std::string>{"R1 1 0 1"});
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgEndsOutsideSubckt);
  EXPECT_EQ(ui_.messages[0].formatted, ".Ends statement Found outside of a .Subckt.");
  EXPECT_TRUE(HasRow(ui_.messages[0], "File:", "test.cir"));
  EXPECT_TRUE(HasRow(ui_.messages[0], "Text:", ".ENDS"));
  EXPECT_TRUE(HasRow(ui_.messages[0], "Line:", "4"));
  EXPECT_EQ(Compile().g_errorSource.kind, 3);
  EXPECT_EQ(Compile().g_errorSource.line, 3);  // from 0: the message shows line 4
  EXPECT_EQ(Compile().g_errorSource.fileName, "test.cir");
}

TEST_F(SpiceTextPassTest, StatementsAfterTheOuterEndAreNotRead) {
  // .NOSUCH would raise an unknown-command message if it were read, so an OK result shows that
  // reading stopped at .end.
  EXPECT_EQ(Run("title\nR1 1 0 1\n.end\nR2 1 0 2\n.NOSUCH\n"), kMsgOk);
  EXPECT_EQ(Statements(), std::vector<std::string>{"R1 1 0 1"});
}

TEST_F(SpiceTextPassTest, CrLfTextJoinsContinuationsAcrossEmptyAndCommentLines) {
  EXPECT_EQ(Run(ReadFixture("crlf_continuation.cir")), kMsgOk);
  ASSERT_EQ(g_dispatched.size(), 2u);
  EXPECT_EQ(g_dispatched[0].statement.substr(0, 9), "V1 IN 0  ");
  EXPECT_NE(g_dispatched[0].statement.find("DC 5"), std::string::npos);
  EXPECT_EQ(g_dispatched[0].statement.substr(g_dispatched[0].statement.size() - 4), "AC 1");
  EXPECT_EQ(g_dispatched[0].line, 1);
  EXPECT_EQ(g_dispatched[1].statement, "R1 IN 0 1K");
  EXPECT_EQ(g_dispatched[1].line, 6);
}

TEST_F(SpiceTextPassTest, EndInsideAnIncludeEndsThatFileOnly) {
  std::string child = (test::TestDataDir() / "netlist" / "include_child.inc").string();
  std::string text = "title\nR1 1 0 1\n.include " + child + "\nR2 1 0 2\n";
  EXPECT_EQ(Run(text), kMsgOk);
  ASSERT_EQ(g_dispatched.size(), 3u);
  EXPECT_EQ(g_dispatched[0].statement, "R1 1 0 1");
  EXPECT_EQ(g_dispatched[1].statement, "R10 1 0 10   TC=0.1");
  EXPECT_EQ(g_dispatched[1].depth, 1);
  EXPECT_EQ(g_dispatched[1].line, 1);  // the include's own line count
  // R2 follows the .INCLUDE in the outer text; it is missing if the child's .END ends the whole
  // pass.
  EXPECT_EQ(g_dispatched[2].statement, "R2 1 0 2");
  EXPECT_EQ(g_dispatched[2].depth, 0);
}

TEST_F(SpiceTextPassTest, IncludeNamesWithQuotesAndShortForm) {
  std::string path = WriteFile("Mixed Case.lib", "R5 1 0 5\n");
  EXPECT_EQ(Run("title\n.INC \"" + path + "\"\n"), kMsgOk);
  EXPECT_EQ(Statements(), std::vector<std::string>{"R5 1 0 5"});
  g_dispatched.clear();
  // Without the closing quote the statement fails with its own code, before anything from the file
  // is dispatched.
  EXPECT_EQ(Run("title\n.INCLUDE \"" + path + "\n"), kMsgMissingQuotes);
  EXPECT_TRUE(g_dispatched.empty());
}

TEST_F(SpiceTextPassTest, FifteenNestedIncludesAreReadTheSixteenthIsRefused) {
  // level_N.inc holds one resistor and includes level_(N+1).inc.
  for (int level = 1; level <= 16; ++level) {
    std::string next = (home_.path() / ("level_" + std::to_string(level + 1) + ".inc")).string();
    WriteFile("level_" + std::to_string(level) + ".inc",
              "R" + std::to_string(level) + " 1 0 1\n" +
                  (level < 16 ? ".INCLUDE " + next + "\n" : std::string()));
  }
  std::string first = (home_.path() / "level_1.inc").string();
  // 15 levels: the 15th file includes nothing more.
  WriteFile("level_15.inc", "R15 1 0 1\n");
  EXPECT_EQ(Run("title\n.INCLUDE " + first + "\n"), kMsgOk);
  EXPECT_EQ(g_dispatched.size(), 15u);
  // The outer text has depth 0, so fifteen files fill depths 1 to 15.
  EXPECT_EQ(g_dispatched.back().depth, 15);
  EXPECT_TRUE(ui_.messages.empty());

  g_dispatched.clear();
  WriteFile("level_15.inc", "R15 1 0 1\n.INCLUDE " + (home_.path() / "level_16.inc").string() + "\n");
  EXPECT_EQ(Run("title\n.INCLUDE " + first + "\n"), kMsgAlreadyReported);
  EXPECT_EQ(g_dispatched.size(), 15u);  // level 16 was never opened
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgTooManyIncludes);
  EXPECT_EQ(ui_.messages[0].formatted, "Too many .includes.");
  // The error is placed at the .INCLUDE that was refused, in the second line (1 from 0) of
  // level_15.inc, not in the file it names.
  EXPECT_EQ(Compile().g_errorSource.fileName, (home_.path() / "level_15.inc").string());
  EXPECT_EQ(Compile().g_errorSource.windowKind, 2);
  EXPECT_EQ(Compile().g_errorSource.line, 1);
}

TEST_F(SpiceTextPassTest, AnIncludeLoopGivesAMessageInsteadOfHanging) {
  std::string self = (home_.path() / "loop.inc").string();
  WriteFile("loop.inc", "R1 1 0 1\n.INCLUDE " + self + "\n");
  EXPECT_EQ(Run("title\n.INCLUDE " + self + "\nR2 1 0 2\n"), kMsgAlreadyReported);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].messageId, kMsgTooManyIncludes);
  // The nesting limit is what ends the loop: R1 is read once at each of the 15 depths, the next
  // include is refused, and R2 is never reached.
  EXPECT_EQ(g_dispatched.size(), 15u);
  // The failure came at full depth, so this shows that the rows are closed on the error path too.
  for (const NetlistSource& row : Compile().g_includeStack) EXPECT_FALSE(IsSourceOpen(row));
}

TEST_F(SpiceTextPassTest, AMissingIncludeFileStopsWithItsError) {
  MessageId result = Run("title\n.INCLUDE " + (home_.path() / "absent.inc").string() + "\nR2 1 0 2\n");
  // 2 is ENOENT; the errno of the failed open is added to a base to form the message number.
  EXPECT_EQ(result, kMsgErrnoBase + 2);  // reported by the caller with the file name
  EXPECT_TRUE(g_dispatched.empty());
}

TEST_F(SpiceTextPassTest, AFailedIncludeLeavesNoErrorBehindForTheNextPass) {
  EXPECT_NE(Run("title\n.INCLUDE " + (home_.path() / "absent.inc").string() + "\n"), kMsgOk);
  // An error left in a row could be taken for a failure of the next text read through it.
  for (const NetlistSource& row : Compile().g_includeStack) EXPECT_EQ(row.error, kMsgOk);
  EXPECT_EQ(Run("title\nR1 1 0 1\n"), kMsgOk);
  EXPECT_EQ(Statements(), std::vector<std::string>{"R1 1 0 1"});
}

TEST_F(SpiceTextPassTest, OperatingPointFlagStartsClearEveryPass) {
  EXPECT_EQ(Run("title\n.OP\n"), kMsgOk);
  // The flag outlives the pass that set it, so it can be read afterwards; the next pass clears it,
  // as the second Run shows.
  EXPECT_TRUE(Compile().g_operatingPointRequested);
  EXPECT_EQ(Run("title\nR1 1 0 1\n"), kMsgOk);
  EXPECT_FALSE(Compile().g_operatingPointRequested);
}

TEST_F(SpiceTextPassTest, ReaderResetClosesEveryRowAndRunsTheHooks) {
  // Static storage lets the lambda count without a capture, and keeps the counter valid should the
  // hook run after the test has returned.
  static int hookRuns = 0;
  hookRuns = 0;
  AddNetlistReaderResetHook([] { ++hookRuns; });
  std::string path = WriteFile("open.inc", "R1 1 0 1\n");
  OpenOuterSource();
  // The outer source takes row 0 and the file row 1, so the reset has an open include to close.
  ASSERT_EQ(PushIncludeFile(path), kMsgOk);
  ASSERT_EQ(Compile().g_includeDepth, 1);
  EXPECT_EQ(ResetNetlistReader(), kMsgOk);
  EXPECT_EQ(Compile().g_includeDepth, -1);
  EXPECT_FALSE(IsSourceOpen(Compile().g_includeStack[1]));
  EXPECT_EQ(hookRuns, 1);
  CloseNetlistReader();
  // Closing the reader runs the hooks as well, so a hook must stand being run more than once.
  EXPECT_EQ(hookRuns, 2);
}

}  // namespace
}  // namespace qv
