// The help viewer through the main window, as a user reaches it: Help > Contents and
// Search for Help On..., F1 and the Help button of a dialog, a click in the schematic's
// Help mode and the message box's Syntax button each show their topic; without the pages
// the user is told which file is missing.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QTextBrowser>

#include "app/help_topics.h"
#include "app/ui/help_window.h"
#include "core/message_record.h"
#include "core/report_message.h"
#include "editor/ui/schematic_area.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"
#include "tests/platform/qt_test_support.h"
#include "tests/platform/x_event_sync.h"

namespace qv::test_ui {
namespace {

class HelpWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);
    ForgetHelpTopics();
  }
  void TearDown() override {
    if (QWidget* help = HelpWindow()) delete help;
    MainWindowTest::TearDown();
  }
  // Waits until the viewer shows the location.
  static bool Shows(const std::string& location) {
    for (int i = 0; i < 200 && HelpWindowLocation() != location; ++i) test::LetEventsArrive();
    return HelpWindowLocation() == location;
  }
};

TEST_F(HelpWindowTest, HelpMenuOpensTheContentsAndTheTopicList) {
  window->Command(cmd::kHelpContents);
  ASSERT_TRUE(HelpWindow());
  EXPECT_TRUE(Shows("index.html")) << HelpWindowLocation();
  EXPECT_EQ(window->Action(cmd::kHelpContents)->shortcut(), QKeySequence("F1"));
  // The contents page links to the part kinds.
  auto* page = HelpWindow()->findChild<QTextBrowser*>("Page");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->toHtml().contains("parts.html"));
  // Search: a typed word narrows the topics; Enter shows the first.
  window->Command(cmd::kHelpSearch);
  auto* search = HelpWindow()->findChild<QLineEdit*>("Search");
  auto* topics = HelpWindow()->findChild<QListWidget*>("Topics");
  ASSERT_TRUE(search && topics);
  const int all = topics->count();
  EXPECT_GT(all, 150);
  test::FocusForInput(search);
  test::TypeText(search, "Paths");
  test::LetEventsArrive();
  ASSERT_GE(topics->count(), 1);
  EXPECT_LT(topics->count(), all);
  test::PressKey(search, Qt::Key_Return);
  EXPECT_TRUE(Shows("dialogs.html#h11100")) << HelpWindowLocation();
  window->Command(cmd::kProductSupport);
  EXPECT_TRUE(Shows("program.html#h17802")) << HelpWindowLocation();
}

// F1 in a dialog, and its Help button, show the dialog's own topic. The help window
// opened from a modal dialog stands above it and takes the user's clicks while the dialog
// is up, and stays open after it closes.
TEST_F(HelpWindowTest, ADialogsHelpShowsItsTopic) {
  bool shown = false, onTop = false, answers = false;
  WhenModalShows([&](QWidget* dialog) {
    test::FocusForInput(dialog);
    test::PressKey(dialog, Qt::Key_F1);
    shown = Shows("dialogs.html#h11100");
    if (QWidget* help = HelpWindow()) {
      onTop = test::WaitUntilOnTop(help);
      // Contents, clicked as a user clicks it: a window the dialog blocks drops the click.
      // Offscreen the click goes through the window, as the window system's would.
      for (auto* button : help->findChildren<QPushButton*>()) {
        if (button->text() != "&Contents") continue;
        if (test::OnRealX()) test::ClickMouse(button, button->rect().center());
        else QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, button->mapTo(help, button->rect().center()));
      }
      answers = Shows("index.html");
    }
    static_cast<QDialog*>(dialog)->reject();
  });
  window->Command(cmd::kPaths);
  EXPECT_TRUE(shown) << HelpWindowLocation();
  EXPECT_TRUE(onTop) << "the help window is not the top window over the dialog";
  EXPECT_TRUE(answers) << "the help window took no click while the dialog was up: " << HelpWindowLocation();
  ASSERT_TRUE(HelpWindow());
  EXPECT_TRUE(test::ProcessEventsUntil([] { return HelpWindow() && HelpWindow()->isVisible(); }, 60000))
      << "the help window closed with the dialog";
  CDialog2 dialog(20400, static_cast<PointValue*>(nullptr), window->Frame());
  dialog.DispatchCommand(kIdHelp);
  EXPECT_TRUE(Shows("dialogs.html#h20400")) << HelpWindowLocation();
}

// Help mode: a click on a part shows the topic of its kind.
TEST_F(HelpWindowTest, AClickInHelpModeShowsThePartsKind) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  view->SetMode(cirview::kModeHelp);
  test::FocusForInput(view->Area());
  test::ClickMouse(view->Area(), view->WorldToClient(kResistor, view->ActivePane()));
  EXPECT_TRUE(Shows("parts.html#h6002")) << HelpWindowLocation();
}

// The message box's Syntax button opens the topic of the statement the message is about.
TEST_F(HelpWindowTest, TheSyntaxButtonOfAMessageShowsItsTopic) {
  WhenModalShows([](QWidget* dialog) {
    auto* box = dynamic_cast<CMessageBoxDlg*>(dialog);
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->Button(kButtonSyntax)) << "message 10859 offers Syntax";
    box->Button(kButtonSyntax)->click();
    test::LetEventsArrive();
    box->Button(kButtonOk)->click();
  });
  ReportMessage("E", 10859);
  EXPECT_TRUE(Shows("parts.html#h6015")) << HelpWindowLocation();
}

TEST_F(HelpWindowTest, WithoutThePagesTheMissingFileIsNamed) {
  SetProgramDirectory(home.path().string());
  ForgetHelpTopics();
  BoxAnswerer ok(kButtonOk);
  window->Command(cmd::kHelpContents);
  ASSERT_EQ(ok.count, 1);
  EXPECT_NE(ok.texts[0].find("index.html"), std::string::npos) << ok.texts[0];
  EXPECT_EQ(HelpWindow(), nullptr);
}

}  // namespace
}  // namespace qv::test_ui
