/*
 * Checks how ReportMessage turns a string of letters and the arguments behind it into a message
 * record, and where that record goes. The fixture replaces the hooks that describe parts and
 * statements, and a RecordingUi keeps the records and error sources that would reach the user.
 * Texts stored beforehand with the SetLastError functions are put into some messages and are used
 * up by showing them. An open report file takes the message in place of the box. CheckFileForWrite
 * is tested on top of the same fixture, since it reports its failures as messages too.
 */
#include "core/report_message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "core/message_hooks.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// A part and a statement as the higher subsystems would describe them.
struct FakePart {
  // A null name makes the part hook below return false, which stands for a part that cannot be
  // described.
  const char* name;
  int line;
};
struct FakeStatement {
  const char* text;
  const char* file;
  int line;
};

// The report writers installed by a test append here, and SetUp empties it, so the counts start
// from zero.
std::vector<std::string> g_written;  // what report files received

class ReportMessageTest : public ::testing::Test {
 protected:
  // The live hook tables are copied before they are changed, because TearDown puts these copies
  // back. The hooks receive untyped pointers and cast them to the fake types, so a test must pass
  // a FakePart for the letter N and a FakeStatement for T.
  void SetUp() override {
    savedHooks = MessageHooks();
    savedDestinations = MessageDestinationHooks();
    g_written.clear();
    MessageHooks().partNameAndLine = [](const void* p, std::string& name, int& line) {
      auto* part = static_cast<const FakePart*>(p);
      if (!part->name) return false;
      name = part->name;
      line = part->line;
      return true;
    };
    MessageHooks().statementFields = [](const void* s, std::string& text, std::string& file,
                                        int& line) {
      auto* st = static_cast<const FakeStatement*>(s);
      text = st->text;
      file = st->file;
      line = st->line;
    };
    // An active analysis is the default here because errors mark their source only then; one test
    // below switches it off.
    MessageHooks().analysisActive = [] { return true; };
  }
  void TearDown() override {
    MessageHooks() = savedHooks;
    MessageDestinationHooks() = savedDestinations;
    ResetAllState();
  }
  // Returns the single recorded message. A wrong count is reported but does not stop the test, and
  // back() needs at least one message. Clearing ui.messages ends the life of the returned
  // reference, so tests call this again after a clear.
  const MessageRecord& Only() {
    EXPECT_EQ(ui.messages.size(), 1u);
    return ui.messages.back();
  }

  test::RecordingUi ui;
  MessageContextHooks savedHooks;
  MessageDestinations savedDestinations;
};

TEST_F(ReportMessageTest, SilentIdsShowNothing) {
  for (MessageId id : {0, 15055, 15056, 15057}) EXPECT_EQ(ReportMessage("E", id), 0) << id;
  EXPECT_EQ(ReportMessage(""), 0);  // no id and no format
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReportMessageTest, ErrorWithRowInTheBoxList) {
  // The letters are worked off from left to right and take their arguments in the same order: E
  // takes the id, M a label and a value. A call whose arguments do not follow its letters would
  // read the wrong types from the variable argument list.
  EXPECT_EQ(ReportMessage("EM", 15002, "Node:", "N1"), kButtonOk);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.caption, "QV8 Error");
  EXPECT_EQ(r.formatted, "Insufficient memory.");
  EXPECT_EQ(r.text, "Insufficient memory.");  // the rows are in the box's list
  EXPECT_EQ(r.style, 0x10);
  EXPECT_EQ(r.beep, 0x10);
  EXPECT_EQ(r.messageId, 15002);
  EXPECT_EQ(r.kind, "Error");
  ASSERT_EQ(r.rowCount, 1);
  EXPECT_TRUE(r.separateRows);
  EXPECT_EQ(r.rows[0].label, "Node:");
  EXPECT_EQ(r.rows[0].value, "N1");
}

TEST_F(ReportMessageTest, LetterNAppendsRowsToTheText) {
  // The value is longer than a row in the text may be: of the 70 characters, 60 are kept and three
  // dots follow. With the letter n the rows become part of the text, after a blank line, so the
  // list for the box stays empty.
  std::string longValue(70, 'v');
  ReportMessage("EMMn", 15002, "Node:", "N1", "Long:", longValue.c_str());
  const MessageRecord& r = Only();
  EXPECT_FALSE(r.separateRows);
  EXPECT_EQ(r.rowCount, 0);
  EXPECT_EQ(r.text, "Insufficient memory.\n\nNode:\tN1\nLong:\t" + std::string(60, 'v') + "...");
}

TEST_F(ReportMessageTest, WarningCaptionStyleAndSuppression) {
  ReportMessage("E", 15049);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.caption, "QV8 Warning");
  EXPECT_EQ(r.style, 0x1030);
  EXPECT_EQ(r.beep, 0x10);
  EXPECT_EQ(r.formatted, "No items found.");
  // A suppressed warning returns 0, as no button was pressed, and leaves the count at one.
  MessageGlobals().g_suppressWarnings = 1;
  EXPECT_EQ(ReportMessage("E", 15049), 0);
  EXPECT_EQ(ui.messages.size(), 1u);
  ReportMessage("E", 15002);  // errors still show
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(ReportMessageTest, FormatLetterCaptionStyleAndPosition) {
  int keep = 5;
  // Queues the answer of the recording box, which ReportMessage must hand back as its result.
  ui.buttonsToPress.push_back(kButtonNo);
  // F comes last because the values for its format follow it in the argument list.
  EXPECT_EQ(ReportMessage("ASBOCsF", 0x04, "My caption that is far too long to fit", 10, -20,
                          &keep, 'W', "Value %d of %s", 3, "R1"),
            kButtonNo);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.formatted, "Value 3 of R1");
  // A caption is cut to 29 characters, here to "My caption that is far too lo".
  EXPECT_EQ(r.caption, std::string("My caption that is far too long to fit").substr(0, 29));
  EXPECT_EQ(r.style, 0x04 | 0x20);  // Yes/No without an icon gets the question icon
  EXPECT_EQ(r.offsetX, 10);
  EXPECT_EQ(r.offsetY, -20);
  // The record carries the address of keep and not its value, so the variable must outlive the
  // call.
  EXPECT_EQ(r.keepWarning, &keep);
}

TEST_F(ReportMessageTest, UnknownIdNamesItself) {
  // No text belongs to 4242, so the message is built from the number, and the caption repeats it
  // where the kind would stand. The style is the one used for warnings.
  ReportMessage("E", 4242);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.formatted, "Unknown error 4242");
  EXPECT_EQ(r.caption, "QV8 Unknown error 4242");
  EXPECT_EQ(r.style, 0x1030);
}

TEST_F(ReportMessageTest, TwoSubjectIdsShowTheLastErrorTexts) {
  // The message for 15007 has room for one subject only, yet both stored texts must be empty
  // afterwards, or the second would turn up in a later message.
  SetLastErrorText("x.cir");
  SetLastErrorText2("unused");
  ReportMessage("E", 15007);
  EXPECT_EQ(Only().formatted, "Error in loading file x.cir.");
  EXPECT_TRUE(LastError().g_lastErrorText.empty());
  EXPECT_TRUE(LastError().g_lastErrorText2.empty());
  ui.messages.clear();
  SetLastErrorText("X1");
  // The percent sign belongs to the stored text and must come out unchanged in the finished
  // sentence.
  SetLastErrorText2("50%");
  ReportMessage("E", 15050);
  EXPECT_EQ(Only().formatted, "In the OPAMP 'X1', PD must be larger than 50%.");
}

TEST_F(ReportMessageTest, ErrnoMessageNamesTheFile) {
  // The %s in the file name must survive: the name is added to the system's text as data and is
  // not formatted again.
  SetLastErrorText("C:\\data\\missing 100%s.cir");
  ReportMessage("E", kMsgErrnoBase + ENOENT);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.formatted, std::string(std::strerror(ENOENT)) + " C:\\data\\missing 100%s.cir");
  EXPECT_EQ(r.caption, "QV8 Error");
  ui.messages.clear();
  ReportMessage("E", kMsgErrnoBase + EINVAL);  // other numbers: the text alone
  EXPECT_EQ(Only().formatted, std::strerror(EINVAL));
}

TEST_F(ReportMessageTest, LastErrorMessageIsShownOnceBy15060) {
  // The text is completed when it is stored, with #E in front to mark the kind. Showing it by
  // kMsgLastError strips the mark, takes the caption from it and clears both id and text, so it
  // cannot appear a second time.
  SetLastErrorMessage(15022, "deck.cir");
  EXPECT_EQ(LastError().g_lastErrorId, 15022);
  EXPECT_EQ(LastError().g_lastErrorText, "#EFile not found 'deck.cir'.");
  ReportMessage("E", kMsgLastError);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.formatted, "File not found 'deck.cir'.");
  EXPECT_EQ(r.caption, "QV8 Error");
  EXPECT_EQ(LastError().g_lastErrorId, 0);
  EXPECT_TRUE(LastError().g_lastErrorText.empty());
}

TEST_F(ReportMessageTest, StoredTextIsNeverAFormat) {
  // If this text were used as a format, %s and %n would take arguments that nobody passed.
  SetLastErrorText("C:\\runs\\100%s%n.cir");
  ReportMessage("E", kMsgLastError);
  EXPECT_EQ(Only().formatted, "C:\\runs\\100%s%n.cir");
  EXPECT_EQ(Only().caption, "Quasivolt");  // a bare subject carries no kind
}

TEST_F(ReportMessageTest, GetMessageTextAndLoaders) {
  char buffer[64];
  // The two loaders differ in the first character: the raw text begins with %W, the other with #W.
  // GetMessageText removes that mark and returns the kind as a word.
  LoadStringText(buffer, 15049, sizeof buffer);
  EXPECT_STREQ(buffer, "#WNo items found.");
  LoadStringRaw(buffer, 15049, sizeof buffer);
  EXPECT_STREQ(buffer, "%WNo items found.");
  MessageId id = 15049;
  EXPECT_STREQ(GetMessageText(buffer, sizeof buffer, id), "Warning");
  EXPECT_STREQ(buffer, "No items found.");
  // Room for four characters and the terminating null, so "Insufficient memory." is cut to "Insu".
  char small[5];
  id = 15002;
  EXPECT_STREQ(GetMessageText(small, sizeof small, id), "Error");
  EXPECT_STREQ(small, "Insu");
  id = 5356;
  EXPECT_EQ(GetMessageText(buffer, sizeof buffer, id), nullptr);
  EXPECT_STREQ(LoadStringShared(15002), "#EInsufficient memory.");
  // The id is passed by reference because kMsgLastMathError only refers to the stored error; the
  // caller learns the real id from it.
  SetLastErrorMessage(15002);
  id = kMsgLastMathError;
  EXPECT_STREQ(GetMessageText(buffer, sizeof buffer, id), "Error");
  EXPECT_EQ(id, 15002);  // replaced by the stored id
}

TEST_F(ReportMessageTest, PartRowWithScopeAndErrorSourceShown) {
  MessageHooks().lineScopeAndFile = [](int line, std::string& scope, std::string& file) {
    if (line != 7) return false;
    scope = "X1";
    file = "amp.cir";
    return true;
  };
  FakePart part{"R5", 7};
  ReportMessage("NE", &part, 15002);
  const MessageRecord& r = Only();
  EXPECT_EQ(r.text, "Insufficient memory.\nPart:\tX1.R5\nFile:\tamp.cir");
  ASSERT_EQ(ui.errorSources.size(), 1u);
  EXPECT_EQ(ui.errorSources[0].first, &part);
  ReportMessage("NE", &part, 15049);  // a warning leaves the selection alone
  EXPECT_EQ(ui.errorSources.size(), 1u);
}

TEST_F(ReportMessageTest, ErrorSourceOnlyWhileAnAnalysisIsActive) {
  MessageHooks().analysisActive = [] { return false; };
  // Without a scope for the line, the Part row holds the bare name and no File row follows.
  FakePart part{"R5", -1};
  ReportMessage("NE", &part, 15002);
  EXPECT_EQ(Only().text, "Insufficient memory.\nPart:\tR5");
  EXPECT_TRUE(ui.errorSources.empty());
  GoToErrorSource(&part, nullptr, 1);  // forced
  EXPECT_EQ(ui.errorSources.size(), 1u);
}

TEST_F(ReportMessageTest, StatementGivesTextAndFileRows) {
  FakeStatement st{"R1 1 2 1x", "deck.cir", 3};
  // T stands first among the letters, but its Text and File rows come after the row given by m.
  // The letter m takes a label without a value.
  ReportMessage("TmE", &st, "Extra", 15002);
  const MessageRecord& r = Only();
  ASSERT_EQ(r.rowCount, 3);
  EXPECT_EQ(r.rows[0].label, "Extra");
  EXPECT_EQ(r.rows[1].label, "Text:");
  EXPECT_EQ(r.rows[1].value, "R1 1 2 1x");
  EXPECT_EQ(r.rows[2].label, "File:");
  EXPECT_EQ(r.rows[2].value, "deck.cir");
  ASSERT_EQ(ui.errorSources.size(), 1u);
  EXPECT_EQ(ui.errorSources[0].second, &st);
}

TEST_F(ReportMessageTest, RowLimits) {
  // The list for the letter l ends at a null pointer. It fills at most 17 of its 25 rows; three M
  // rows would then make 20, but the total stops at 19.
  std::vector<const char*> labels(25, "row");
  labels.push_back(nullptr);
  ReportMessage("lE", labels.data(), 15002);
  EXPECT_EQ(Only().rowCount, 17);
  ui.messages.clear();
  ReportMessage("lMMME", labels.data(), "a", "1", "b", "2", "c", "3", 15002);
  EXPECT_EQ(Only().rowCount, 19);
  ui.messages.clear();
  ReportMessage("MmE", "", "", "", 15002);  // empty rows are not kept
  EXPECT_EQ(Only().rowCount, 0);
  EXPECT_FALSE(Only().separateRows);
}

TEST_F(ReportMessageTest, AutoCloseDelayOfZeroDropsTheMessage) {
  // A delay of zero means that the message is not shown at all, and the result is 0; a positive
  // one shows it and marks it for closing by itself.
  MessageHooks().autoCloseDelay = [] { return 0.0; };
  EXPECT_EQ(ReportMessage("wE", 15002), 0);
  EXPECT_TRUE(ui.messages.empty());
  MessageHooks().autoCloseDelay = [] { return 3.0; };
  ReportMessage("wE", 15002);
  EXPECT_TRUE(Only().autoClose);
}

TEST_F(ReportMessageTest, ReportFilesTakeMessagesInsteadOfTheBox) {
  // A destination is a pair of functions, one telling whether the report is open and one writing
  // the record. While it is open no box appears, so the result is 0 and not a button.
  MessageDestinationHooks().batchReport = {
      [] { return true; },
      [](const MessageRecord& r) { g_written.push_back("batch:" + r.caption + ":" + r.text); }};
  EXPECT_EQ(ReportMessage("EM", 15002, "Node:", "N1"), 0);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(g_written.size(), 1u);
  // With a report open, rows travel inside the text.
  EXPECT_EQ(g_written[0], "batch:QV8 Error:Insufficient memory.\n\nNode:\tN1");

  g_written.clear();
  // The batch report is still open but gets nothing now, as these two take the message before it.
  // The sensitivity log receives the text without rows; the limits report receives them too, with
  // a tab before each line. The empty statement text gives no row.
  MessageDestinationHooks().modelLimitsReport = {
      [] { return true; },
      [](const MessageRecord& r) { g_written.push_back("limits:" + r.text); }};
  MessageDestinationHooks().sensitivityLog = {
      [] { return true; },
      [](const MessageRecord& r) { g_written.push_back("sens:" + r.text); }};
  FakeStatement st{"", "deck.cir", -1};
  ReportMessage("TE", &st, 15002);
  ASSERT_EQ(g_written.size(), 2u);
  EXPECT_EQ(g_written[0], "sens:Insufficient memory.");
  EXPECT_EQ(g_written[1], "limits:\tInsufficient memory.\n\t\n\tFile:\tdeck.cir");
}

TEST_F(ReportMessageTest, SoundPreferenceOffRemovesTheBeep) {
  MessageHooks().soundEnabled = [] { return false; };
  ReportMessage("E", 15002);
  EXPECT_EQ(Only().beep, 0);
}

// Adds a temporary folder to the inherited hooks and recording box, so both the result and the
// message can be checked.
class CheckFileForWriteTest : public ReportMessageTest {
 protected:
  test::TempHome home;
};

TEST_F(CheckFileForWriteTest, ReportsWhyAFileCannotBeWritten) {
  EXPECT_EQ(CheckFileForWrite(nullptr, ""), 264);
  EXPECT_EQ(Only().formatted, "Missing file name.");
  ui.messages.clear();

  // Two folders on this path do not exist, so the file could not be created there.
  const std::string missingFolder = (home.path() / "no" / "such" / "x.cir").string();
  EXPECT_EQ(CheckFileForWrite(nullptr, missingFolder.c_str()), kMsgErrnoBase + ENOENT);
  EXPECT_EQ(Only().formatted, std::string(std::strerror(ENOENT)) + " " + missingFolder);
  ui.messages.clear();

  const std::string fine = (home.path() / "new.cir").string();
  EXPECT_EQ(CheckFileForWrite(nullptr, fine.c_str()), 0);
  // The temporary stream closes at the end of the statement, so the next check meets an existing,
  // closed file.
  std::ofstream(fine) << "x";
  EXPECT_EQ(CheckFileForWrite(nullptr, fine.c_str()), 0);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CheckFileForWriteTest, ReadOnlyFileIsAccessDenied) {
  const std::filesystem::path file = home.path() / "locked.cir";
  std::ofstream(file) << "x";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  // Mode r+b needs write access but neither creates nor empties the file, so it shows whether the
  // permissions bind this user. Where they do not, the expected failure cannot occur and the test
  // is skipped.
  if (std::FILE* probe = std::fopen(file.c_str(), "r+b")) {  // privileged users write anyway
    std::fclose(probe);
    GTEST_SKIP() << "read-only files are writable for this user";
  }
  EXPECT_EQ(CheckFileForWrite(nullptr, file.c_str()), kMsgErrnoBase + EACCES);
  EXPECT_EQ(Only().formatted, std::string(std::strerror(EACCES)) + " " + file.string());
}

}  // namespace
}  // namespace qv
