// The dialog base: remembered positions kept on screen, F1 and F2, the modal depth and the
// prompts of the controls under the mouse.
#include "platform/dialog2.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/window_hooks.h"
#include "tests/platform/qt_test_support.h"

namespace qv {
namespace {

// Shows the dialog just long enough to be placed. Events are processed before reading, so that a
// move made while showing has taken effect, and the result is the frame's corner, title bar
// included, not that of the client area.
QPoint ShownAt(CDialog2& dialog) {
  dialog.show();
  QCoreApplication::processEvents();
  const QPoint at = dialog.frameGeometry().topLeft();
  dialog.hide();
  return at;
}

TEST(DialogPosition, ASavedPositionIsRestoredAndKeptOnScreen) {
  PointValue saved{120, 80};
  CDialog2 first(100, &saved, nullptr);
  EXPECT_EQ(ShownAt(first), QPoint(120, 80));

  saved = {-5, 40};
  // Only the coordinate that is off screen moves: x goes from -5 to 0 while y stays 40.
  CDialog2 second(100, &saved, nullptr);
  EXPECT_EQ(ShownAt(second), QPoint(0, 40));
  EXPECT_EQ(saved, (PointValue{0, 40}));  // the caller's record is corrected too
}

TEST(DialogPosition, APositionOffTheScreenOrUnsetIsCentred) {
  // The cast picks the constructor taking a position; a bare nullptr would fit the one taking a
  // rectangle as well. This dialog serves only to find the screen's size.
  CDialog2 probe(100, static_cast<PointValue*>(nullptr), nullptr);
  const QRect screen = ScreenRectOf(&probe);
  // Ten pixels from the right edge, the unset pair -1,-1 and a top at the screen's full height all
  // lead to the centre, not to the nearest edge as -5 did above.
  for (PointValue saved : {PointValue{screen.width() - 10, 40}, PointValue{-1, -1}, PointValue{40, screen.height()}}) {
    CDialog2 dialog(100, &saved, nullptr);
    dialog.resize(200, 100);
    const QPoint at = ShownAt(dialog);
    // Halving whole pixels can be off by one on either side, hence the tolerance of 2.
    EXPECT_NEAR(at.x() + dialog.frameGeometry().width() / 2, screen.center().x(), 2) << saved.x << "," << saved.y;
    EXPECT_NEAR(at.y() + dialog.frameGeometry().height() / 2, screen.center().y(), 2) << saved.x << "," << saved.y;
  }
}

TEST(DialogPosition, ClosingSavesPositionAndRectangleWithoutThePromptBar) {
  PointValue position{-1, -1};
  RectValue rect{30, 50, 330, 250};
  CDialog2 dialog(100, nullptr, &rect);
  // The constructor was given the rectangle only; setting the position record as well makes one
  // close write both.
  dialog.savedPosition = &position;
  dialog.show();
  QCoreApplication::processEvents();
  dialog.PromptBar().Attach(&dialog, 1, 1, true);
  dialog.move(60, 70);
  dialog.CloseDialog(kIdOk);
  EXPECT_EQ(position, (PointValue{60, 70}));
  EXPECT_EQ(rect.left, 60);
  // The bar adds its height to the frame, so it is taken off before saving. Saved with the bar,
  // the dialog would grow by that height each time it was reopened and given a bar again.
  EXPECT_EQ(rect.bottom - rect.top, dialog.frameGeometry().height() - dialog.PromptBar().barHeight);
}

TEST(DialogKeys, F1AsksForTheHelpTopicAndF2StartsARunFromRunCapableDialogs) {
  int help = 0;
  std::vector<int> posted;
  bool running = false;
  WindowHooks().showHelp = [&help](int id) { help = id; };
  WindowHooks().postMainCommand = [&posted](int id) { posted.push_back(id); };
  WindowHooks().runInProgress = [&running] { return running; };

  // The first argument is the dialog's id, which F1 passes on as the help topic.
  CDialog2 plain(4242, static_cast<PointValue*>(nullptr), nullptr);
  plain.show();
  QTest::keyClick(&plain, Qt::Key_F1);
  EXPECT_EQ(help, 4242);
  QTest::keyClick(&plain, Qt::Key_F2);
  EXPECT_TRUE(plain.isVisible());  // not run-capable: F2 does nothing
  EXPECT_TRUE(posted.empty());

  for (bool run : {false, true}) {
    running = run;
    CDialog2 dialog(4243, static_cast<PointValue*>(nullptr), nullptr);
    dialog.runCapable = 1;
    // The key press has to be arranged before DoModal, which does not return until the dialog
    // closes.
    test::WhenModalShows([](QWidget* d) { QTest::keyClick(d, Qt::Key_F2); });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
  }
  // Two passes but one command: the first, with no run going, posts it, and the second adds
  // nothing.
  EXPECT_EQ(posted, std::vector<int>{kCommandRun});  // during a run F2 only closes
  // The hooks are shared by all tests and refer to locals of this one, so they are emptied before
  // those locals go away.
  WindowHooks() = WindowServices{};
}

TEST(DialogModal, DepthAndCurrentDialogFollowTheModalLoop) {
  CDialog2 dialog(100, static_cast<PointValue*>(nullptr), nullptr);
  int depth = -1;
  QWidget* current = nullptr;
  // Depth and current dialog are copied from inside the modal loop, because both are back to 0 and
  // null once DoModal returns. The starting depth of -1 would show that this callback never ran.
  test::WhenModalShows([&](QWidget* d) {
    depth = Windows().g_modalDepth;
    current = Windows().g_currentDialog;
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(current, &dialog);
  EXPECT_EQ(Windows().g_modalDepth, 0);
  EXPECT_EQ(Windows().g_currentDialog, nullptr);
}

TEST(DialogPrompts, TheBarExplainsTheControlUnderTheMouse) {
  CDialog2 dialog(100, static_cast<PointValue*>(nullptr), nullptr);
  auto* layout = new QVBoxLayout(dialog.Body());
  auto* ok = new QPushButton("OK");
  SetControlId(ok, kIdOk);
  auto* combo = new QComboBox;
  // An editable combo box holds a line edit of its own, which is given no id here. The mouse
  // enters that inner edit, so the prompt lookup must go up to the combo box to find 14605.
  combo->setEditable(true);
  SetControlId(combo, 14605);
  auto* close = new QPushButton("Close");
  SetControlId(close, kIdClose);
  layout->addWidget(ok);
  layout->addWidget(combo);
  layout->addWidget(close);
  dialog.show();
  dialog.PromptBar().Attach(&dialog, 1, 1, true);
  // Enter events are sent directly, so the test does not depend on where the real pointer is.
  // sendEvent returns after delivery, which lets one event object serve every control.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(ok, &enter);
  EXPECT_EQ(dialog.PromptBar().PaneText(0), "Closes this dialog box and saves any changes you have made.");
  QCoreApplication::sendEvent(combo->lineEdit(), &enter);  // the combo box's own edit
  EXPECT_EQ(GetControlPromptId(combo->lineEdit(), &dialog), 14605);
  QCoreApplication::sendEvent(close, &enter);
  EXPECT_EQ(dialog.PromptBar().PaneText(0), "Close this dialog.");
  // The bar still shows the Close text at this point, so entering OK would change it if the lock
  // did not hold.
  dialog.PromptBar().locked = 1;
  QCoreApplication::sendEvent(ok, &enter);
  EXPECT_EQ(dialog.PromptBar().PaneText(0), "Close this dialog.");  // a locked bar keeps its text
}

}  // namespace
}  // namespace qv
