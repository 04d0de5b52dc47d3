// A failed compile shows where it failed: its message, then the circuit's text window
// forward with the failing statement selected and in view.
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

struct ErrorCase {
  const char* what;
  std::string failing;  // the statement, as it stands in the text (CR LF inside)
  const char* message;  // a piece of the message shown
};

class ErrorSourceTest : public MainWindowTest {
 protected:
  // A circuit with many good lines before the failing statement (it starts out of view).
  std::string CircuitWith(const std::string& failing) {
    std::string text = "Error source\r\nV1 IN 0 DC 1\r\n";
    for (int i = 1; i <= 120; ++i) text += "R" + std::to_string(i) + " IN 0 1K\r\n";
    text += failing + "\r\n.TRAN 1U 10U\r\n.END\r\n";
    return text;
  }
  // Analysis > Transient and Run on the circuit on top, each message box answered OK;
  // the messages shown, in order.
  std::vector<std::string> RunAnsweringMessages() {
    std::vector<std::string> messages;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      messages.push_back(BoxText(box));
      box->done(kButtonOk);
    });
    poll.start(20);
    window->Command(cmd::kTransient);
    if (CurrentAnalysis().g_analysisKind >= 0) window->Command(cmd::kRun);
    return messages;
  }
};

TEST_F(ErrorSourceTest, ACompileErrorShowsItsMessageThenTheFailingStatement) {
  const ErrorCase cases[] = {
      {"a part whose model is missing", "D1 IN 0 NOSUCHDIODE", "NOSUCHDIODE"},
      {"a part over two lines", "D2 IN 0\r\n+ NOSUCHDIODE", "NOSUCHDIODE"},
      {"a statement with an unknown parameter", "R500 IN 0 {NOSUCHPARAM*2}", "NOSUCHPARAM"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = CircuitWith(c.failing);
    CDoc* circuit = Open(WriteCircuit("failing.ckt", text.c_str()));
    ASSERT_TRUE(circuit);
    const std::vector<std::string> messages = RunAnsweringMessages();
    ASSERT_FALSE(messages.empty()) << "the compile fails with a message";
    bool named = false;
    for (const std::string& m : messages) named = named || m.find(c.message) != std::string::npos;
    EXPECT_TRUE(named) << messages.front();
    EXPECT_EQ(GetTopDocument(), circuit) << "the circuit's window comes forward";
    TextEditor& editor = ShownTextEditor(circuit);
    EXPECT_EQ(editor.GetSelectedText(), c.failing);
    const int line = editor.LineFromOffset(editor.Caret());
    EXPECT_GE(line, editor.GetTopLine());
    EXPECT_LT(line, editor.GetTopLine() + editor.Rows()) << "the statement is in view";
    if (CurrentAnalysis().g_analysisKind >= 0) window->Command(cmd::kExitAnalysis);
    CloseDocument(circuit);
  }
}

// A failing statement in a file the circuit includes: that file opens in a window of its
// own with the statement selected and in view; the circuit's text is left as it was.
TEST_F(ErrorSourceTest, AFailingStatementOfAnIncludedFileOpensThatFileAtIt) {
  std::string included = "* parts kept apart\r\n";
  for (int i = 1; i <= 80; ++i) included += "RX" + std::to_string(i) + " IN 0 1K\r\n";
  included += "D9 IN 0 MISSINGDIODE\r\nRY IN 0 2K\r\n";
  const fs::path include = WriteCircuit("parts.inc", included.c_str());
  const std::string text = "Included error\r\nV1 IN 0 DC 1\r\n.INC \"" + include.string() +
                           "\"\r\n.TRAN 1U 10U\r\n.END\r\n";
  CDoc* circuit = Open(WriteCircuit("includes.ckt", text.c_str()));
  ASSERT_TRUE(circuit);
  const std::vector<std::string> messages = RunAnsweringMessages();
  ASSERT_FALSE(messages.empty()) << "the compile fails with a message";
  EXPECT_NE(messages.front().find("MISSINGDIODE"), std::string::npos) << messages.front();
  CDoc* shown = GetTopDocument();
  ASSERT_TRUE(shown);
  ASSERT_NE(shown, circuit) << "the included file's own window comes forward";
  EXPECT_EQ(fs::path(dynamic_cast<CIODoc*>(shown)->PathName()), include);
  TextEditor& editor = ShownTextEditor(shown);
  EXPECT_EQ(editor.GetSelectedText(), "D9 IN 0 MISSINGDIODE");
  const int line = editor.LineFromOffset(editor.Caret());
  EXPECT_EQ(line, 81);
  EXPECT_GE(line, editor.GetTopLine());
  EXPECT_LT(line, editor.GetTopLine() + editor.Rows()) << "the statement is in view";
  EXPECT_EQ(ViewText(circuit), text);
  if (CurrentAnalysis().g_analysisKind >= 0) window->Command(cmd::kExitAnalysis);
}

}  // namespace
}  // namespace qv::test_ui
