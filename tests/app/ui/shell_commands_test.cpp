// Commands of the main window a user reaches by menu, key and mouse: the Paths dialog's
// ".Path...", File > Revert, Drawing Start and End, the grid of a new schematic, Space
// before the click in Component mode, the right button moving the drawing, the keyboard
// coming back to the schematic after a dialog, and the Dynamic DC menu.
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "app/component_buttons.h"
#include "app/dynamic_mode.h"
#include "app/ui/analysis_modes.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_sections_compdef.h"
#include "editor/part_placement.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/schematic_area.h"
#include "platform/shared_cursors.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

class ShellCommandsTest : public MainWindowTest {
 protected:
  CCirView* TopSchematic() { return dynamic_cast<CCirView*>(GetTopDocumentView()); }
  // The text of a document's text page.
  static std::string PageText(CCTDoc& doc) { return doc.PageText(doc.FindTextPage())->Text(); }
  // The main menu's menu with that title, null when it has none.
  QMenu* MenuNamed(const char* title) {
    for (QAction* a : window->Frame()->menuBar()->actions())
      if (a->text() == title) return a->menu();
    return nullptr;
  }
  // The menu opened by a click on its title in the menu bar; false when it did not show.
  bool ClickOpen(QMenu* menu) {
    QMenuBar* bar = window->Frame()->menuBar();
    test::ClickMouse(bar, bar->actionGeometry(menu->menuAction()).center());
    return test::ProcessEventsUntil([&] { return menu->isVisible(); }, 60000);
  }
  // The open menu's item chosen as a user does with the keys: Down until it is lit, Return.
  static bool ChooseWithKeys(QMenu* menu, QAction* item) {
    for (int presses = 0; menu->activeAction() != item && presses < 40; ++presses) test::PressKey(menu, Qt::Key_Down);
    if (menu->activeAction() != item) return false;
    test::PressKey(menu, Qt::Key_Return);
    return true;
  }
  // With pictures asked for: the screen under the main window and the open menu.
  void PictureOpenMenu(QMenu* menu, const char* file) {
    const char* shots = std::getenv("QV_SCREENSHOT_DIR");
    if (!shots) return;
    window->OnIdle();
    QApplication::processEvents();
    const QRect shown = window->Frame()->frameGeometry().united(menu->geometry());
    QGuiApplication::primaryScreen()
        ->grabWindow(0, shown.x(), shown.y(), std::min(shown.width(), 900), std::min(shown.height(), 560))
        .save(QString(shots) + "/" + file);
  }
};

// File > Paths..., the DATA list typed, ".Path..." with only Data checked: the SPICE text
// on top gets its .PATH DATA statement in place of the old one.
TEST_F(ShellCommandsTest, DotPathWritesTheTypedListIntoTheCircuitOnTop) {
  const fs::path folder = home.path() / "circuits";
  fs::create_directories(folder);
  CDoc* doc = Open(WriteCircuit("rc.ckt", "RC\r\n.PATH DATA /nowhere\r\nR1 1 0 1K\r\n.END\r\n"));
  ASSERT_TRUE(doc);
  bool dotPathShown = false;
  WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Path");
    test::TypeIntoControl(dialog, 11101, folder.string().c_str());
    QWidget* dotPath = FindControl(dialog, 11111);
    ASSERT_TRUE(dotPath && dotPath->isEnabled());
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) dialog->grab().save(QString(shots) + "/paths-dialog.png");
    WhenModalShows([&](QWidget* choose) {
      dotPathShown = true;
      EXPECT_EQ(choose->windowTitle(), ".Path");
      if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
        choose->grab().save(QString(shots) + "/dot-path-dialog.png");
      test::ClickControl(choose, 11113);  // Library off
      test::ClickControl(choose, 11114);  // Picture off
      test::ClickControl(choose, kIdOk);
    });
    test::ClickControl(dialog, 11111);
    test::ClickControl(dialog, kIdCancel);
  });
  window->Command(cmd::kPaths);
  EXPECT_TRUE(dotPathShown);
  const std::string text = PageText(*dynamic_cast<CCTDoc*>(doc));
  EXPECT_EQ(text.find("/nowhere"), std::string::npos) << text;
  EXPECT_NE(text.find(".PATH DATA " + folder.string() + "\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(".PATH LIBRARY"), std::string::npos) << text;
  EXPECT_TRUE(dynamic_cast<CIODoc*>(doc)->IsDirty());
}

// File > Revert reads the file again over the edits (after the warning), and is off for a
// document that has no file yet.
TEST_F(ShellCommandsTest, RevertReadsTheFileAgain) {
  const QAction* revert = window->Action(cmd::kRevert);
  ASSERT_TRUE(revert);
  EXPECT_EQ(revert->text().toStdString(), "&Revert");
  EXPECT_FALSE(Enabled(cmd::kRevert)) << "the new schematic has no file";
  const fs::path path = WriteCircuit("rc.ckt");
  CDoc* doc = Open(path);
  ASSERT_TRUE(doc);
  AppendViewLine(doc, "* an edit");
  ASSERT_TRUE(Enabled(cmd::kRevert));
  BoxAnswerer yes(kButtonYes);
  QMenu* file = window->Menu(kMenuFile);
  ASSERT_TRUE(file);
  test::FocusForInput(window->Frame());
  ASSERT_TRUE(ClickOpen(file));
  PictureOpenMenu(file, "file-menu-revert.png");
  ASSERT_TRUE(ChooseWithKeys(file, window->Action(cmd::kRevert)));
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return yes.count > 0 && !file->isVisible(); }, 60000));
  test::LetEventsArrive();
  EXPECT_EQ(yes.count, 1) << "the revert warning";
  CDoc* reopened = GetTopDocumentView()->Document();
  EXPECT_EQ(ViewText(reopened).find("* an edit"), std::string::npos);
  EXPECT_FALSE(dynamic_cast<CIODoc*>(reopened)->IsDirty());
}

// A new schematic shows grid points; Drawing End and Drawing Start (Windows menu, Ctrl+End
// and Ctrl+Home) scroll to the drawing's last objects and back to its start.
TEST_F(ShellCommandsTest, ANewSchematicShowsItsGridAndScrollsToItsEnds) {
  CCirView* view = TopSchematic();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Doc().gridKind, kGridNormal);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  const QImage empty = view->Area()->grab().toImage();
  int dots = 0;
  for (int y = 0; y < empty.height(); y += 2)
    for (int x = 0; x < empty.width(); ++x) dots += empty.pixelColor(x, y).lightness() < 160;
  EXPECT_GT(dots, 100) << "grid points";
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    empty.copy(0, 0, std::min(empty.width(), 480), std::min(empty.height(), 300)).save(QString(shots) + "/new-schematic-grid.png");
  const QAction* end = window->Action(17633);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->shortcut(), QKeySequence("Ctrl+End"));
  EXPECT_EQ(window->Action(17632)->shortcut(), QKeySequence("Ctrl+Home"));
  // A wire far down and right: Drawing End brings it into view.
  CircuitElement& wire = *view->Doc().circuit.NewElement();
  wire.kind = kElementWire;
  wire.x1 = 400, wire.y1 = 300, wire.x2 = 410, wire.y2 = 300;
  view->UpdateView(kViewUpdateRepaint);
  ASSERT_TRUE(Enabled(17633));
  test::FocusForInput(view->Area());
  test::PressKey(view->Area(), Qt::Key_End, Qt::ControlModifier);
  test::LetEventsArrive();
  EXPECT_GT(view->PaneOrigin(view->ActivePane()).x, 1000);
  // Drawing Start from the Windows menu.
  QMenu* windows = window->Menu(kMenuWindows);
  ASSERT_TRUE(windows);
  ASSERT_TRUE(ClickOpen(windows));
  PictureOpenMenu(windows, "windows-menu-drawing-ends.png");
  ASSERT_TRUE(ChooseWithKeys(windows, window->Action(17632)));
  test::LetEventsArrive();
  EXPECT_EQ(view->PaneOrigin(view->ActivePane()).x, 0);
  EXPECT_EQ(view->PaneOrigin(view->ActivePane()).y, 0);
}

#ifdef QV_PROGRAM_DATA_DIR
// With the shipped library: Component mode places a resistor at once (the start-up choice
// of a fresh settings folder); Space before the click turns it; the keyboard is the
// schematic's again after the part's dialog and after another dialog, so Ctrl+Z takes the
// part back without a click.
class ShippedShellTest : public ShellCommandsTest {
 protected:
  void SetUp() override { StartWithShippedLibraries(); }
};

TEST_F(ShippedShellTest, SpaceTurnsThePartBeforeTheClickAndTheKeysComeBackAfterDialogs) {
  InitPlacementComponent();
  ASSERT_TRUE(PlacementComponent());
  EXPECT_EQ(PlacementComponent()->name, "Resistor");
  CCirView* view = TopSchematic();
  ASSERT_TRUE(view);
  view->Frame()->showMaximized();
  test::FocusForInput(view->Area());
  test::PressKey(view->Area(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(view->Mode(), cirview::kModeComponent);
  const QPoint at = view->WorldToClient(GridPoint{30, 20}, view->ActivePane());
  QCursor::setPos(view->Area()->mapToGlobal(at));
  test::PressKey(view->Area(), Qt::Key_Space);
  EXPECT_EQ(view->Mode(), cirview::kModeComponent) << "Space turns the part instead of leaving the mode";
  WhenModalShows([](QWidget* dialog) { test::PressKey(dialog, Qt::Key_Return); });
  test::ClickMouse(view->Area(), at);
  test::LetEventsArrive();
  ASSERT_EQ(view->Doc().circuit.elements.size(), 1u);
  const CircuitElement& placed = view->Doc().circuit.elements.front();
  EXPECT_EQ(placed.definition->name, "Resistor");
  EXPECT_NE(placed.rotation, 0) << "placed turned";
  // Another dialog comes and goes; the keys are the schematic's at once.
  WhenModalShows([](QWidget* dialog) { test::PressKey(dialog, Qt::Key_Escape); });
  window->Command(18410);  // Global Settings
  test::LetEventsArrive();
  EXPECT_EQ(QApplication::focusWidget(), view->Area());
  test::PressKey(view->Area(), Qt::Key_Z, Qt::ControlModifier);
  test::LetEventsArrive();
  EXPECT_TRUE(view->Doc().circuit.elements.empty()) << "Ctrl+Z took the part back";
}
#endif

// The right button held over an empty part of the drawing moves it, with the hand.
TEST_F(ShellCommandsTest, TheRightButtonMovesTheDrawingWithTheHand) {
  CCirView* view = TopSchematic();
  ASSERT_TRUE(view);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  view->ScrollPane(view->ActivePane(), 400, 400);
  const GridPoint before = view->PaneOrigin(view->ActivePane());
  QWidget* area = view->Area();
  const QPoint from(300, 300), to(260, 250);
  QTest::mousePress(area, Qt::RightButton, Qt::NoModifier, from);
  EXPECT_EQ(area->cursor().pixmap().cacheKey(), BoxDragCursor().pixmap().cacheKey());
  QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(area, &move);
  QTest::mouseRelease(area, Qt::RightButton, Qt::NoModifier, to);
  const GridPoint after = view->PaneOrigin(view->ActivePane());
  const double zoom = view->PaneZoom(view->ActivePane());
  EXPECT_EQ(after.x - before.x, static_cast<int>(40 * zoom));
  EXPECT_EQ(after.y - before.y, static_cast<int>(50 * zoom));
  EXPECT_NE(area->cursor().pixmap().cacheKey(), BoxDragCursor().pixmap().cacheKey()) << "the hand goes with the drag";
}

// While Dynamic DC is on the main menu holds its menu; it goes with the mode. The menu
// opened by a click on its title and Exit Analysis chosen with the arrow keys and Return
// end the mode.
TEST_F(ShellCommandsTest, DynamicDcHasItsMenuWhileItIsOn) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  EXPECT_EQ(MenuNamed("Dynamic DC"), nullptr);
  window->Command(kDynamicDcCommand);
  window->OnIdle();
  QMenu* menu = MenuNamed("Dynamic DC");
  ASSERT_TRUE(menu);
  std::vector<std::string> items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items.push_back(a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"&Limits...\tF9", "&Stepping...\tF11", "&Optimize...\tCtrl+F11",
                                             "E&xit Analysis\tF3"}));
  QAction* exit = window->Action(cmd::kExitAnalysis);
  ASSERT_TRUE(exit && exit->isEnabled());
  test::FocusForInput(view->Area());
  ASSERT_TRUE(ClickOpen(menu)) << "the menu opens on a click";
  PictureOpenMenu(menu, "dynamic-dc-menu.png");
  ASSERT_TRUE(ChooseWithKeys(menu, exit)) << "the arrow keys reach Exit Analysis";
  ASSERT_TRUE(test::ProcessEventsUntil([] { return !DynamicModeOn(kDynamicDcCommand); }, 60000))
      << "Exit Analysis ends Dynamic DC";
  window->OnIdle();
  EXPECT_EQ(MenuNamed("Dynamic DC"), nullptr);
}

}  // namespace
}  // namespace qv::test_ui
