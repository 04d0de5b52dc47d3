// The Component Editor's and the Shape Editor's tool bars as the user opens them from the
// main window: every button shows a drawing of the program's own with its text as the tip,
// none falls into the bar's overflow menu at the window's own size, and a click on a
// button still runs its command (offscreen Qt's click, on an X display a real one).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/state_registry.h"
#include "libedit/ui/component_editor.h"
#include "libedit/ui/pin_placement_view.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_editor.h"
#include "platform/drawn_icons.h"
#include "platform/main_frame.h"
#include "tests/libedit/ui/library_editor_x_actions.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class EditorBarIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    for (const char* name : {"Standard.shp", "Demo.cmp"})
      fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / name, home.path() / name);
    const int s = AddShapeLibrary((home.path() / "Standard.shp").string());
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    const fs::path components = home.path() / "Demo.cmp";
    ASSERT_EQ(ReadComponentLibrary(library, components.string(), false), kMsgOk);
    library.stamp.path = components.string();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    started = true;
    Preferences().quitWarning = 0;
    MainWindow::Instance()->Frame()->show();
  }
  void TearDown() override {
    if (started) EndMainWindow();
    ResetAllState();
  }

  // Runs the main window's command of an editor and the checks on the editor once it shows;
  // the editor is closed afterwards.
  void WithEditorOf(int command, const std::function<void(QDialog&)>& checks) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* modal) {
      auto* editor = qobject_cast<QDialog*>(modal);
      ASSERT_TRUE(editor);
      shown = true;
      checks(*editor);
      editor->done(0);
    });
    MainWindow::Instance()->Command(command);
    EXPECT_TRUE(shown);
  }

  // Every button of the bar has the program's drawing and its text as tip, and is shown on
  // the bar itself, not in its overflow menu.
  static void ExpectDrawnAndShown(QToolBar& bar) {
    int buttons = 0;
    for (QAction* action : bar.actions()) {
      if (action->isSeparator()) continue;
      const std::string name = action->objectName().toStdString();
      EXPECT_TRUE(action->property(kDrawnIconProperty).toBool()) << name << " has no drawing";
      EXPECT_FALSE(action->icon().isNull()) << name;
      EXPECT_FALSE(action->toolTip().isEmpty()) << name;
      QWidget* button = bar.widgetForAction(action);
      ASSERT_TRUE(button) << name;
      EXPECT_TRUE(button->isVisible()) << name << " fell into the overflow of " << bar.objectName().toStdString();
      EXPECT_LE(button->geometry().right(), bar.width()) << name;
      ++buttons;
    }
    EXPECT_GT(buttons, 3) << bar.objectName().toStdString();
  }

  // A click on the button of the action, a real one on X.
  static void ClickButtonOf(QToolBar& bar, QAction& action) {
    QWidget* button = bar.widgetForAction(&action);
    ASSERT_TRUE(button && button->isVisible());
    if (QGuiApplication::platformName() == "xcb" && test::ProgramOnPath("xdotool")) {
      test::XClickOn(button);
      test::SyncWithXServer();
    } else {
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  test::TempHome home;
  bool started = false;
};

TEST_F(EditorBarIconsTest, ComponentEditorBarIsDrawnFitsItsWindowAndZoomsIn) {
  WithEditorOf(kComponentEditorCommand, [](QDialog& editor) {
    test::WaitUntilPlaced(&editor);
    test::SyncWithXServer();
    auto* bar = editor.findChild<QToolBar*>("ComponentEditorBar");
    ASSERT_TRUE(bar);
    ExpectDrawnAndShown(*bar);
    EXPECT_EQ(bar->actions().size(), 17);
    // Zooming needs a component on show.
    auto* components = dynamic_cast<CComponentEditorDlg*>(&editor);
    ASSERT_TRUE(components);
    components->SelectDefinition(&ComponentLibraries().g_componentLibraries.front().definitions.front());
    QApplication::processEvents();
    auto* placement = dynamic_cast<PinPlacementView*>(editor.findChild<QWidget*>("PinPlacement"));
    QAction* zoomIn = bar->findChild<QAction*>("Zoom In");
    ASSERT_TRUE(placement && zoomIn);
    EXPECT_EQ(zoomIn->toolTip(), "Zoom In");
    const double before = placement->Zoom();
    ClickButtonOf(*bar, *zoomIn);
    EXPECT_TRUE(test::XWaitFor([&] { return placement->Zoom() > before; }, 2000)) << "Zoom In did not zoom from " << before;
    test::XShot(&editor, "component-editor-bar");
  });
}

TEST_F(EditorBarIconsTest, ShapeEditorBarsAreDrawnFitTheWindowAndTheGridButtonShowsTheGrid) {
  WithEditorOf(kShapeEditorCommand, [](QDialog& editor) {
    test::WaitUntilPlaced(&editor);
    test::SyncWithXServer();
    const char* bars[] = {"EditCommands", "ArrangeCommands", "DrawingTools", "MoreTools"};
    for (const char* name : bars) {
      auto* bar = editor.findChild<QToolBar*>(name);
      ASSERT_TRUE(bar) << name;
      ExpectDrawnAndShown(*bar);
    }
    auto* tools = editor.findChild<QToolBar*>("DrawingTools");
    QAction* grid = tools->findChild<QAction*>("Grid");
    ASSERT_TRUE(grid);
    const bool before = ShapeArea::GridShown();
    ClickButtonOf(*tools, *grid);
    EXPECT_TRUE(test::XWaitFor([&] { return ShapeArea::GridShown() != before; }, 2000)) << "Grid did not switch";
    // The tool tips keep the commands' names.
    QAction* block = tools->findChild<QAction*>("Block");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->toolTip(), "Block");
    test::XShot(&editor, "shape-editor-bars");
  });
}

}  // namespace
}  // namespace qv
