// The Shape Editor's last tools in the program on a real X display, driven with real mouse
// clicks, drags and key presses: the grid button hides and shows the grid, a click of the
// Text tool asks for the text, a selected arc's start point is dragged to a new angle, the
// Pan tool and the right button scroll the view, and the Help buttons of the editor and of
// the Object Editor open the help at their topics. The saved shape reads back with the edits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/help_window.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_primitives.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_editor.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"
#include "platform/small_dialogs.h"
#include "tests/support/temp_home.h"
#include "tests/libedit/ui/library_editor_x_actions.h"
#include "tests/support/xvfb_server.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(ShapeToolsOnX, TextArcEndsPanGridAndHelpAreUsedWithTheMouse) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  test::TempHome home;
  ResetAllState();
  InstallEngine();
  const fs::path shapesPath = home.path() / "Standard.shp";
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "Standard.shp", shapesPath);
  const int s = AddShapeLibrary(shapesPath.string());
  ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
  ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
  UpdateFileWritable(shapes.stamp, shapesPath.string());
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  Preferences().quitWarning = 0;
  // Help opens the program's help pages at the dialog's topic; the places shown are kept.
  SetProgramDirectory(QV_PROGRAM_DATA_DIR);
  std::vector<std::string> opened;
  const auto helpShown = [&opened] {
    const std::string location = HelpWindowLocation();
    if (!location.empty() && (opened.empty() || opened.back() != location)) opened.push_back(location);
    return opened.size();
  };
  MainWindow* window = MainWindow::Instance();
  window->Frame()->showMaximized();
  int stage = 0;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (QApplication::activeWindow() != modal) {
      modal->activateWindow();
      return;
    }
    auto* editor = dynamic_cast<CShapeEditDlg*>(modal);
    if (stage == 0 && editor) {
      stage = 1;
      test::XClickOn(modal->findChild<QPushButton*>("Add"));
    } else if (stage == 1 && modal->objectName() == "NewShapeName") {
      stage = 2;
      test::XDoOnDisplay({"type", "--delay", "5", "QVTOOLS"});
      test::XDoOnDisplay({"key", "Return"});
    } else if (stage == 2 && editor) {
      stage = 3;
      ShapeArea* area = editor->Area();
      // The grid button: a grid dot at pixel (8, 8) goes and comes back.
      auto gridDot = [area] { return area->grab().toImage().pixelColor(8, 8) != QColor(Qt::white); };
      EXPECT_TRUE(gridDot());
      QAction* grid = editor->findChild<QAction*>("Grid");
      test::XClickOn(test::XToolButtonOf(editor, "Grid"));
      EXPECT_TRUE(test::XWaitFor([&] { return !grid->isChecked(); }));
      EXPECT_FALSE(gridDot());
      test::XClickOn(test::XToolButtonOf(editor, "Grid"));
      EXPECT_TRUE(test::XWaitFor([&] { return grid->isChecked(); }));
      EXPECT_TRUE(gridDot());
      // A click with the Text tool asks for the text, answered at the next tick (the timer
      // does not tick while this one runs).
      test::XClickOn(test::XToolButtonOf(editor, "Text"));
      test::SyncWithXServer();
      test::XMoveTo(area->mapToGlobal(area->ToPixel({52, 44})));
      test::XDoOnDisplay({"click", "1"});
    } else if (stage == 3 && dynamic_cast<CTextPromptDlg*>(modal)) {
      stage = 4;
      test::XDoOnDisplay({"type", "--delay", "5", "VCC"});
      test::XClickOn(FindControl(modal, kIdOk));
    } else if (stage == 4 && editor) {
      stage = 5;
      ShapeArea* area = editor->Area();
      EXPECT_EQ(editor->Edited().size(), 1u);
      // An arc over the top of the box (40, 40)-(104, 72); its start point dragged from the
      // right end to (96, 40).
      test::XClickOn(test::XToolButtonOf(editor, "Arc"));
      test::XDrag(area, area->ToPixel({40, 40}), area->ToPixel({104, 72}));
      EXPECT_TRUE(test::XWaitFor([&] { return editor->Edited().size() == 2; }));
      test::XClickOn(test::XToolButtonOf(editor, "Select"));
      test::SyncWithXServer();
      test::XDrag(area, area->ToPixel({104, 56}), area->ToPixel({96, 40}));
      const PrimitivePayload& arc = editor->Edited().back().payload;
      EXPECT_EQ((GridPoint{ReadInt32(arc, 16), ReadInt32(arc, 20)}), (GridPoint{96, 40}));
      // The Pan tool's drag and a right-button drag move the view with the mouse.
      auto* scroll = editor->findChild<QScrollArea*>();
      QScrollBar* h = scroll->horizontalScrollBar();
      QScrollBar* v = scroll->verticalScrollBar();
      const int x0 = h->value(), y0 = v->value();
      const QPoint middle = area->mapFrom(scroll->viewport(), scroll->viewport()->rect().center());
      test::XClickOn(test::XToolButtonOf(editor, "Pan"));
      test::SyncWithXServer();
      test::XDrag(area, middle, middle - QPoint(100, 60));
      EXPECT_TRUE(test::XWaitFor([&] { return h->value() == x0 + 100 && v->value() == y0 + 60; }))
          << h->value() << "," << v->value();
      test::XClickOn(test::XToolButtonOf(editor, "Select"));
      test::SyncWithXServer();
      const QPoint again = area->mapFrom(scroll->viewport(), scroll->viewport()->rect().center());
      test::XDrag(area, again, again + QPoint(100, 60), "3");
      EXPECT_TRUE(test::XWaitFor([&] { return h->value() == x0 && v->value() == y0; })) << h->value() << "," << v->value();
      EXPECT_EQ(editor->Edited().size(), 2u) << "panning draws nothing";
      test::XClickOn(editor->findChild<QPushButton*>("Help"));
      EXPECT_TRUE(test::XWaitFor([&] { return helpShown() == 1; }));
      test::XClickOn(editor->findChild<QPushButton*>("Editor..."));
    } else if (stage == 5 && modal->objectName() == "ObjectEditor") {
      stage = 6;
      test::XClickOn(modal->findChild<QPushButton*>("Help"));
      EXPECT_TRUE(test::XWaitFor([&] { return helpShown() == 2; }));
      test::XClickOn(modal->findChild<QPushButton*>("Close"));
    } else if (stage == 6 && editor) {
      stage = 7;
      test::XShot(editor, "shape-editor-tools");
      test::XClickOn(editor->findChild<QPushButton*>("Close"));
    } else if (stage == 7) {
      if (auto* box = dynamic_cast<CMessageBoxDlg*>(modal)) {
        stage = 8;
        test::XClickOn(box->Button(kButtonYes));
      }
    }
  });
  actor.start(100);
  window->Command(kShapeEditorCommand);
  actor.stop();
  EXPECT_EQ(stage, 8);
  // Each at a topic of the dialogs' page: the editor's, then the Object Editor's.
  ASSERT_EQ(opened.size(), 2u);
  for (const std::string& location : opened) EXPECT_EQ(location.rfind("dialogs.html#h", 0), 0u) << location;
  if (QWidget* help = HelpWindow()) delete help;
  EndMainWindow();
  ResetAllState();
  ShapeLibraryFile read;
  ASSERT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
  const ShapeRecord* saved = FindShapeInLibrary(read, "QVTOOLS");
  ASSERT_NE(saved, nullptr);
  const auto primitives = UnpackPrimitives(saved->primitives);
  ASSERT_TRUE(primitives.has_value());
  ASSERT_EQ(primitives->size(), 2u);
  const PackedPrimitive& text = primitives->front();
  EXPECT_EQ(text.code, kPrimText);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.payload.data() + kTextHeaderSize)), "VCC");
  EXPECT_EQ(ReadRect(text.payload, 0).left, 52 - kShapeOrigin);
  EXPECT_EQ(ReadRect(text.payload, 0).top, 44 - kShapeOrigin);
  const PackedPrimitive& arc = primitives->back();
  EXPECT_EQ(arc.code, kPrimArc);
  EXPECT_EQ(ReadRect(arc.payload, 0), (GridRect{8, 8, 72, 40}));
  EXPECT_EQ((GridPoint{ReadInt32(arc.payload, 16), ReadInt32(arc.payload, 20)}), (GridPoint{96 - kShapeOrigin, 40 - kShapeOrigin}));
  EXPECT_EQ((GridPoint{ReadInt32(arc.payload, 24), ReadInt32(arc.payload, 28)}), (GridPoint{40 - kShapeOrigin, 56 - kShapeOrigin}));
}

}  // namespace
}  // namespace qv
