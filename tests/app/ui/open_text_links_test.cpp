// The file layer and the open text windows: an included file open in a window is read
// from the window's text (edits not yet saved count) and its failing statement is shown
// there; a file written anew shows in its window; a file name another window holds is
// refused; the iteration text follows the status bar's Options switch.
#include "app/ui/application_window_hooks.h"
#include "core/keyed_file.h"
#include "core/ui_services.h"
#include "platform/window_layer.h"
#include "solver/solver_hooks.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class OpenTextLinksTest : public MainWindowTest {
 protected:
  // Runs the transient of the active circuit, answering its message boxes; their texts.
  std::vector<std::string> RunTransientAnswering() {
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
    if (CurrentAnalysis().g_analysisKind >= 0) window->Command(cmd::kExitAnalysis);
    return messages;
  }
};

TEST_F(OpenTextLinksTest, AnIncludedFileOpenInAWindowIsReadFromTheWindow) {
  const fs::path parts = WriteCircuit("parts.ckt", "R1 IN OUT 1K\r\n");
  const std::string circuitText = "Include\r\nV1 IN 0 DC 1\r\n.INCLUDE " + parts.string() +
                                  "\r\nR2 OUT 0 1K\r\n.TRAN 1U 10U\r\n.END\r\n";
  const fs::path main = WriteCircuit("main.ckt", circuitText.c_str());
  // As on disk the circuit runs.
  CDoc* circuit = Open(main);
  ASSERT_TRUE(circuit);
  EXPECT_TRUE(RunTransientAnswering().empty());
  // The included file's window gets a statement the compile does not know, unsaved.
  CDoc* included = Open(parts);
  ASSERT_TRUE(included);
  AppendViewLine(included, ".BOGUS 1");
  EXPECT_EQ(FindOpenDocumentByPath(parts.string()), static_cast<void*>(included));
  EXPECT_EQ(Open(main), circuit);
  ASSERT_EQ(GetTopDocument(), circuit) << "the circuit runs, not the included file";
  const std::vector<std::string> messages = RunTransientAnswering();
  ASSERT_FALSE(messages.empty()) << "the window's text was read";
  EXPECT_NE(messages.front().find("Unknown command"), std::string::npos) << messages.front();
  // The failing statement is shown in the window that holds it.
  EXPECT_EQ(GetTopDocument(), included);
  EXPECT_EQ(ShownTextEditor(included).GetSelectedText(), ".BOGUS 1");
  EXPECT_EQ(ReadFile(parts), "R1 IN OUT 1K\r\n") << "the file itself is untouched";
}

TEST_F(OpenTextLinksTest, AFileWrittenAnewShowsInItsWindow) {
  const fs::path report = WriteCircuit("report.ckt", "first\r\n");
  CDoc* document = Open(report);
  ASSERT_TRUE(document);
  WriteCircuit("report.ckt", "second\r\nthird\r\n");
  RefreshOpenTextDocument(report.string());
  EXPECT_EQ(ViewText(document), "second\r\nthird\r\n");
  EXPECT_FALSE(static_cast<CIODoc*>(document)->IsDirty());
}

TEST_F(OpenTextLinksTest, AFileNameAnotherWindowHoldsIsRefused) {
  const fs::path held = WriteCircuit("held.ckt");
  CDoc* holder = Open(held);
  ASSERT_TRUE(holder);
  CDoc* other = Open(WriteCircuit("other.ckt"));
  ASSERT_TRUE(other);
  EXPECT_EQ(CheckPathNotOpenElsewhere(holder->mainView, held.string()), kMsgOk);
  BoxAnswerer answer(kButtonOk);
  EXPECT_EQ(CheckPathNotOpenElsewhere(other->mainView, held.string()), kMsgAlreadyReported);
  ASSERT_EQ(answer.count, 1);
  EXPECT_NE(answer.texts[0].find("already in use"), std::string::npos) << answer.texts[0];
}

TEST_F(OpenTextLinksTest, TheIterationTextFollowsTheStatusBarSwitch) {
  // The window services as the program installs them at start-up.
  UiServices* before = &Ui();
  UninstallWindowServices();
  UiServices* headless = &Ui();
  RegisterApplicationWindowHooks();
  InstallWindowServices();
  ASSERT_TRUE(Hooks().statusBarVisible);
  const bool shown = Hooks().statusBarVisible();
  window->Command(cmd::kStatusBar);
  EXPECT_NE(Hooks().statusBarVisible(), shown);
  window->Command(cmd::kStatusBar);
  EXPECT_EQ(Hooks().statusBarVisible(), shown);
  UninstallWindowServices();
  if (before != headless) InstallWindowServices();
}

}  // namespace
}  // namespace qv::test_ui
