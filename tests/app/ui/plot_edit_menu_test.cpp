// The analysis window's Edit items name the plot object step they take back or do again,
// as the Scope menu shows them after a box is drawn on the plot with the mouse.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/main_commands.h"
#include "platform/doc_frames.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_commands.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

class PlotEditMenuTest : public MainWindowTest {
 protected:
  // The text of the Scope menu's item with the id, refreshed as opening the menu does.
  QString ScopeItemText(int id) {
    for (QAction* bar : window->Frame()->menuBar()->actions()) {
      if (!bar->menu() || bar->text().remove('&') != "Scope") continue;
      emit bar->menu()->aboutToShow();
      std::vector<QMenu*> menus{bar->menu()};
      for (std::size_t i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
          if (action->menu()) menus.push_back(action->menu());
          else if (action->data().toInt() == id) return action->text();
        }
    }
    return {};
  }
};

TEST_F(PlotEditMenuTest, UndoAndRedoNameTheStep) {
  ASSERT_TRUE(Open(WriteCircuit("rc.ckt")));
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  auto* view = dynamic_cast<CG2DView*>(GetTopDocumentView());
  ASSERT_NE(view, nullptr);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(ScopeItemText(plotcmd::kObjectUndo), "Can't Undo\tCtrl+Z");
  // A box drawn with the mouse in Rectangle mode.
  view->Command(plotcmd::kRectangleMode);
  const QPoint from(view->width() / 3, view->height() / 3), to(view->width() / 2, view->height() / 2);
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  QTest::mouseMove(view, (from + to) / 2);
  QTest::mouseMove(view, to);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  QApplication::processEvents();
  const QString undo = ScopeItemText(plotcmd::kObjectUndo);
  ASSERT_TRUE(undo.startsWith("&Undo ")) << undo.toStdString();
  ASSERT_TRUE(undo.endsWith("\tCtrl+Z"));
  const QString label = undo.mid(6, undo.size() - 6 - 7);
  EXPECT_FALSE(label.isEmpty());
  EXPECT_EQ(ScopeItemText(plotcmd::kObjectRedo), "Can't Redo\tCtrl+Y");
  // Ctrl+Z takes it back: Redo names the same step.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ScopeItemText(plotcmd::kObjectRedo), "&Redo " + label + "\tCtrl+Y");
  EXPECT_EQ(ScopeItemText(plotcmd::kObjectUndo), "Can't Undo\tCtrl+Z");
}

}  // namespace
}  // namespace qv::test_ui
