// The program's message box: every style's buttons answer with their ids, the keep-warning
// flag, Esc, the help text from help.qv8, the syntax button, auto-close and placement.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <fstream>

#include "core/message_hooks.h"
#include "core/paths.h"
#include "core/ui_services.h"
#include "platform/qt_ui_services.h"
#include "platform/window_hooks.h"
#include "platform/window_layer.h"
#include "app/window_program.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::WhenModalShows;

// Sets only what each box needs. Tests that use a help id, a keep-warning flag, auto-close or
// offsets fill in those fields on the returned record.
MessageRecord Message(int style, std::string text = "Something happened.") {
  MessageRecord record;
  record.caption = "Quasivolt";
  record.text = std::move(text);
  record.style = style;
  return record;
}

// Gives null when the modal window is some other dialog, which AnswerWith checks before it looks
// for a button.
CMessageBoxDlg* Box(QWidget* dialog) { return dynamic_cast<CMessageBoxDlg*>(dialog); }

// Shows the box through the installed UiServices and clicks the button with the id.
int AnswerWith(const MessageRecord& record, int button) {
  // Arranged before the box is shown, because ShowMessageBox returns only after the box has been
  // answered. The ASSERT macros inside leave this lambda, not AnswerWith.
  WhenModalShows([button](QWidget* dialog) {
    ASSERT_TRUE(Box(dialog));
    QPushButton* b = Box(dialog)->Button(button);
    ASSERT_TRUE(b) << "no button " << button;
    QTest::mouseClick(b, Qt::LeftButton);
  });
  return Ui().ShowMessageBox(record);
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallWindowServices(); }
  // Undoes what a test may have changed in shared state: the installed services, the auto-close
  // hook and the program directory. Without this, a delay set by one test would carry over to
  // boxes in later ones.
  void TearDown() override {
    UninstallWindowServices();
    MessageHooks().autoCloseDelay = nullptr;
    SetProgramDirectory(savedProgramDirectory_);
  }
  // Initialised when the fixture is built, before SetUp and the test body, so it holds the
  // directory from before any change.
  std::string savedProgramDirectory_ = ProgramDirectory();
};

TEST_F(MessageBoxTest, EveryButtonOfEveryStyleAnswersWithItsId) {
  // Row n lists the button ids of style n in display order. In style 6, 32 and 33 are the two "to
  // All" buttons beside Yes (6) and No (7).
  const std::vector<std::vector<int>> sets = {{1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {6, 32, 7, 33, 2}};
  for (int style = 0; style < 7; ++style) {
    ASSERT_EQ(MessageBoxButtons(style), sets[static_cast<std::size_t>(style)]) << style;
    // The extra bits 0x30 are set to show that they do not disturb the choice of buttons, which
    // depends on the low part of the style.
    for (int button : sets[static_cast<std::size_t>(style)])
      EXPECT_EQ(AnswerWith(Message(style | 0x30), button), button) << "style " << style << " button " << button;
  }
}

TEST_F(MessageBoxTest, StyleSixShowsItsFiveButtonsInOrder) {
  std::vector<std::string> texts;
  WhenModalShows([&texts](QWidget* dialog) {
    // Collects every push button of the dialog, so the comparison also fails if an extra one, such
    // as Help, appears in a plain box.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) texts.push_back(b->text().toStdString());
    QTest::mouseClick(Box(dialog)->Button(kButtonNoToAll), Qt::LeftButton);
  });
  EXPECT_EQ(Ui().ShowMessageBox(Message(6)), kButtonNoToAll);
  EXPECT_EQ(texts, (std::vector<std::string>{"&Yes", "Yes to &All", "&No", "No to All", "&Cancel"}));
}

TEST_F(MessageBoxTest, TheModalDepthCountsTheOpenBox) {
  // Starts at -1, a depth the box cannot report, so a callback that never ran would be noticed.
  int depthInside = -1;
  WhenModalShows([&depthInside](QWidget* dialog) {
    depthInside = Windows().g_modalDepth;
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(Message(0));
  EXPECT_EQ(depthInside, 1);
  EXPECT_EQ(Windows().g_modalDepth, 0);
}

TEST_F(MessageBoxTest, TheKeepWarningFlagFollowsTheCheckBox) {
  int keep = -1;
  MessageRecord record = Message(0);
  // The box writes its answer through this pointer, so the variable must live until the call
  // returns. Starting at -1 shows that the flag is really written even when nothing is ticked.
  record.keepWarning = &keep;
  EXPECT_EQ(AnswerWith(record, kButtonOk), kButtonOk);
  EXPECT_EQ(keep, 1);  // unticked: keep warning
  WhenModalShows([](QWidget* dialog) {
    dialog->findChild<QCheckBox*>()->setChecked(true);
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(record);
  EXPECT_EQ(keep, 0);
}

TEST_F(MessageBoxTest, EscAnswersCancelOnlyWhenTheBoxHasIt) {
  // Style 3 is Yes, No and Cancel, so Esc has a Cancel button to stand for.
  WhenModalShows([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_EQ(Ui().ShowMessageBox(Message(3)), kButtonCancel);
  WhenModalShows([](QWidget* dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);  // Yes/No has no Cancel: nothing happens
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(Box(dialog)->Button(kButtonNo), Qt::LeftButton);
  });
  EXPECT_EQ(Ui().ShowMessageBox(Message(4)), kButtonNo);
}

// A box without buttons (the demo's texts, style 143) closes when its window is closed,
// answering OK as its timer would; otherwise nothing could ever close it.
TEST_F(MessageBoxTest, ABoxWithoutButtonsClosesWithItsWindow) {
  bool noButtons = false;
  WhenModalShows([&noButtons](QWidget* dialog) {
    noButtons = dialog->findChildren<QPushButton*>().empty();
    dialog->close();
    // If closing had no effect, this ends the box with 99, so the test fails on the answer instead
    // of waiting for good.
    if (auto* box = qobject_cast<QDialog*>(dialog); box && box->isVisible()) box->done(99);  // no hang
  });
  EXPECT_EQ(Ui().ShowMessageBox(Message(143)), kButtonOk);
  EXPECT_TRUE(noButtons);
}

// A help file of two entries; the second entry's length can be damaged.
void WriteHelpFile(const std::filesystem::path& folder, std::int32_t secondLength) {
  const std::string first = "Check the node names.", second = "Second text.";
  // Writes a 32-bit number with its low byte first, whatever the byte order of the machine.
  auto put = [](std::ofstream& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::ofstream out(folder / "help.qv8", std::ios::binary);
  // The file starts with the entry count (4 bytes) and two pairs of offset and id (8 bytes each),
  // so the first entry is at 20. Each entry is a 4-byte length and its text; the first text has 21
  // characters, which puts the second entry at 20 + 4 + 21 = 45.
  const std::int32_t firstOffset = 4 + 2 * 8, secondOffset = firstOffset + 4 + static_cast<std::int32_t>(first.size());
  put(out, 2);
  put(out, firstOffset);
  put(out, 10500);
  put(out, secondOffset);
  put(out, 10501);
  put(out, static_cast<std::int32_t>(first.size()));
  out << first;
  // Only the stored length can differ from the text that follows. The offsets stay right, so
  // damage here leaves the first entry readable.
  put(out, secondLength);
  out << second;
}

TEST_F(MessageBoxTest, HelpUnfoldsTheMessageHelpTextAndStopsAutoClose) {
  test::TempHome home;
  // 12 is the true length of "Second text.", so this file is intact.
  WriteHelpFile(home.path(), 12);
  SetProgramDirectory(home.path().string());
  EXPECT_EQ(FindMessageHelp(10500).value_or("-"), "Check the node names.");
  EXPECT_EQ(FindMessageHelp(10501).value_or("-"), "Second text.");
  EXPECT_FALSE(FindMessageHelp(10502).has_value());

  // The delay is in seconds. It is shorter than the 300 ms wait below, so a timer still running
  // would fire during that wait.
  MessageHooks().autoCloseDelay = [] { return 0.2; };
  MessageRecord record = Message(0x10);
  record.messageId = 10500;
  record.autoClose = true;
  bool timerStopped = false;
  std::string helpText;
  WhenModalShows([&](QWidget* dialog) {
    CMessageBoxDlg* box = Box(dialog);
    EXPECT_TRUE(box->AutoCloseRunning());
    const int foldedHeight = box->height();
    QTest::mouseClick(box->Button(kButtonHelp), Qt::LeftButton);
    timerStopped = !box->AutoCloseRunning();
    // The help text is in the last of the dialog's plain text boxes.
    helpText = box->findChildren<QPlainTextEdit*>().back()->toPlainText().toStdString();
    EXPECT_GT(box->height(), foldedHeight);
    QTest::qWait(300);  // the timer would have closed the box by now
    QTest::mouseClick(box->Button(kButtonOk), Qt::LeftButton);
  });
  // OK is also what auto-close answers, so this line alone proves little; the stopped timer and
  // the wait inside the callback carry the check.
  EXPECT_EQ(Ui().ShowMessageBox(record), kButtonOk);
  EXPECT_TRUE(timerStopped);
  EXPECT_EQ(helpText, "Check the node names.");
}

TEST_F(MessageBoxTest, ADamagedHelpFileGivesNoHelp) {
  test::TempHome home;
  WriteHelpFile(home.path(), 1 << 30);  // a length far beyond the file's end
  SetProgramDirectory(home.path().string());
  // Each entry is judged by itself: the bad length of the second does not take away the help of
  // the first.
  EXPECT_TRUE(FindMessageHelp(10500).has_value());
  EXPECT_FALSE(FindMessageHelp(10501).has_value());
}

TEST_F(MessageBoxTest, AutoCloseAnswersOk) {
  MessageHooks().autoCloseDelay = [] { return 0.05; };
  MessageRecord record = Message(4);
  record.autoClose = true;
  // No click is arranged, so only the timer can end the box. The answer is OK although a Yes/No
  // box has no such button.
  EXPECT_EQ(Ui().ShowMessageBox(record), kButtonOk);
}

TEST_F(MessageBoxTest, ThreeStatementErrorsOfferTheSyntaxTopic) {
  int context = 0;
  // The hook refers to a local variable, so it has to be cleared before the test returns, as the
  // last line does.
  WindowHooks().showSyntaxHelp = [&context](int id) { context = id; };
  MessageRecord record = Message(0x10);
  record.messageId = 10859;
  WhenModalShows([](QWidget* dialog) {
    // Syntax opens its topic without closing the box, which is why an OK click must follow.
    QTest::mouseClick(Box(dialog)->Button(kButtonSyntax), Qt::LeftButton);
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(record);
  EXPECT_EQ(context, 6015);
  // The neighbouring id 10858 is not one of the statement errors with a topic, so its box must
  // have no Syntax button.
  record.messageId = 10858;
  WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(Box(dialog)->Button(kButtonSyntax), nullptr);
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(record);
  WindowHooks().showSyntaxHelp = nullptr;
}

TEST_F(MessageBoxTest, OffsetsPlaceTheBoxFromTheScreenCentre) {
  MessageRecord record = Message(0);
  // An offset of 100 takes the box all the way to the right edge of the screen, not 100 pixels
  // from the centre. The vertical offset is left alone, so the box stays centred in height.
  record.offsetX = 100;
  QRect box, screen;
  WhenModalShows([&](QWidget* dialog) {
    box = dialog->frameGeometry();
    screen = ScreenRectOf(dialog);
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(record);
  EXPECT_EQ(box.right(), screen.right());  // flush with the right edge
  // A difference of one pixel is allowed, because halving an odd height rounds.
  EXPECT_NEAR(box.center().y(), screen.center().y(), 1);
}

TEST_F(MessageBoxTest, ALongTextIsShownWhole) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "word" + std::to_string(i) + " ";
  std::string shown;
  WhenModalShows([&shown](QWidget* dialog) {
    // The length test picks the message label out from any other label in the box.
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().size() > 100) shown = label->text().toStdString();
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(Message(0, text));
  // The comparison is exact, down to the trailing space, so the box may wrap the text on screen
  // but may not insert line breaks or shorten it.
  EXPECT_EQ(shown, text);
}

// A paragraph wider than the screen but of a few lines only wraps inside the screen (it
// once stayed on one line, cut off at the box's right edge).
TEST_F(MessageBoxTest, AParagraphWiderThanTheScreenWrapsInsideIt) {
  // Long words: the wrapped lines stay well short of the wrapping width.
  std::string text;
  // Six words of 30 letters and a space each make 186 characters, enough for the label search
  // below to find the text by its length.
  for (int i = 0; i < 6; ++i) text += std::string(30, static_cast<char>('a' + i)) + " ";
  QRect box, screen;
  int lines = 0;
  bool fits = false;
  WhenModalShows([&](QWidget* dialog) {
    box = dialog->frameGeometry();
    screen = ScreenRectOf(dialog);
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().size() > 100) lines = label->height() / label->fontMetrics().lineSpacing();
    // Every word is seen whole: the label is as wide as its longest line needs.
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().size() > 100) {
        // Measures the height the text needs when wrapped at the label's present width. If that is
        // more than the label's height, the last lines would be hidden.
        const QRect need = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
        fits = label->wordWrap() && need.height() <= label->height();
      }
    QTest::mouseClick(Box(dialog)->Button(kButtonOk), Qt::LeftButton);
  });
  Ui().ShowMessageBox(Message(0, text));
  EXPECT_TRUE(screen.contains(box)) << "box " << box.width() << " wide on a screen " << screen.width() << " wide";
  // The line count is a whole-number division of the label's height by the line spacing, so a part
  // of a line does not count as a second one.
  EXPECT_GE(lines, 2);
  EXPECT_TRUE(fits) << "the text is cut off";
}

TEST(KeyPump, KeyPressesAreReturnedNotDispatched) {
  QtUiServices services;
  QWidget target;
  target.show();
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier));
  // The pump stops at the first key and returns its Windows virtual key code, 27 for Esc, leaving
  // later keys in the queue.
  EXPECT_EQ(services.PumpMessagesUntilKey(), 27);
  EXPECT_EQ(services.PumpMessagesUntilKey(), 'P');  // kept for the next pump
  // Both keys have been taken, and an empty queue gives 0 at once instead of waiting for a key.
  EXPECT_EQ(services.PumpMessagesUntilKey(), 0);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Pause), 0x13);
}

TEST(WindowLayer, OnlyARealDisplayIsInteractive) {
  // These variables belong to the whole process, so they are read first and written back at the
  // end for the tests that follow.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM"), display = qgetenv("DISPLAY");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  EXPECT_FALSE(HasInteractiveDisplay());
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  // With all three variables gone there is no display left to find, so the next check isolates
  // what DISPLAY alone adds.
  qunsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(HasInteractiveDisplay());
  qputenv("DISPLAY", ":0");
  EXPECT_TRUE(HasInteractiveDisplay());
  qputenv("QT_QPA_PLATFORM", platform);
  // An unset variable reads as empty, so an empty value is removed again rather than set to an
  // empty text.
  if (display.isEmpty()) qunsetenv("DISPLAY");
  else qputenv("DISPLAY", display);
  if (!wayland.isEmpty()) qputenv("WAYLAND_DISPLAY", wayland);
}

}  // namespace
}  // namespace qv
