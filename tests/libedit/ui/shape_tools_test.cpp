// The Shape Editor's last tools on Qt's offscreen platform, used through its buttons and
// the mouse: a click of the Text tool asks for the text and places it at the click in the
// font of new texts (which the Font command changes); the Pan tool and the right button
// scroll the view so that the drawing stays under the mouse; the grid button hides and
// shows the grid (drawn only from a zoom of 1 up); a selected arc's start and end points
// are dragged to new angles, and Undo puts them back; the Help buttons of the editor and
// of the Object Editor ask for their help. Each edit is saved and read back from the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/font_records.h"
#include "core/state_registry.h"
#include "libedit/ui/object_editor.h"
#include "libedit/ui/shape_area.h"
#include "libedit/ui/shape_editor.h"
#include "platform/window_hooks.h"
#include "tests/libedit/ui/shape_text_tool.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ShapeToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    shapesPath = home.path() / "Standard.shp";
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Standard.shp", shapesPath);
    const int s = AddShapeLibrary(shapesPath.string());
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapesPath.string(), false), kMsgOk);
    UpdateFileWritable(shapes.stamp, shapesPath.string());
  }
  void TearDown() override { ResetAllState(); }

  // Closes the editor with Yes to saving, and reads the shape back from the file.
  std::vector<PackedPrimitive> SaveAndReadBack(CShapeEditDlg& editor, const char* name) {
    ui.buttonsToPress = {kButtonYes};
    editor.DispatchCommand(23);
    EXPECT_FALSE(editor.isVisible());
    ShapeLibraryFile read;
    EXPECT_EQ(ReadShapeLibrary(read, shapesPath.string(), false), kMsgOk);
    const ShapeRecord* saved = FindShapeInLibrary(read, name);
    if (!saved) {
      ADD_FAILURE() << name << " was not saved";
      return {};
    }
    const auto primitives = UnpackPrimitives(saved->primitives);
    return primitives ? *primitives : std::vector<PackedPrimitive>{};
  }

  test::TempHome home;
  test::RecordingUi ui;
  fs::path shapesPath;
};

// Drags on the drawing area with the left button between two drawing points.
void ToolsDrag(ShapeArea* area, GridPoint from, GridPoint to) {
  QTest::mousePress(area, Qt::LeftButton, {}, area->ToPixel(from));
  QTest::mouseMove(area, area->ToPixel(to));
  QTest::mouseRelease(area, Qt::LeftButton, {}, area->ToPixel(to));
}

std::vector<GridRect> EditedBoxes(CShapeEditDlg& editor) {
  std::vector<GridRect> boxes;
  for (const ShapeEditPrimitive& node : editor.Edited()) boxes.push_back(node.bounds);
  return boxes;
}

std::string TextOf(const PrimitivePayload& p) { return reinterpret_cast<const char*>(p.data() + kTextHeaderSize); }

// Whether a pixel within two of the point is not white (ink of a drawn primitive).
bool ToolsInkNear(const QImage& image, QPointF at) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const QPoint p(static_cast<int>(std::lround(at.x())) + dx, static_cast<int>(std::lround(at.y())) + dy);
      if (image.rect().contains(p) && image.pixelColor(p) != QColor(Qt::white)) return true;
    }
  return false;
}

TEST_F(ShapeToolsTest, TheTextToolAsksForTheTextAndPlacesItAtTheClickInTheFontOfNewTexts) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("TEXTS"), nullptr);
  ShapeArea* area = shapes.Area();
  shapes.findChild<QAction*>("Grid")->trigger();  // no grid dots among the text's ink
  shapes.findChild<QAction*>("Text")->trigger();
  // Cancel, and OK on an empty text, place nothing.
  for (int button : {kIdCancel, kIdOk}) {
    test::WhenModalShows([button](QWidget* prompt) { test::PressButton(prompt, button); });
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({52, 44}));
    EXPECT_TRUE(shapes.Edited().empty()) << button;
  }
  // The prompt starts empty in 8 points (11 pixels at 96 pixels an inch).
  QString shownText = "(not shown)";
  int shownPixels = 0;
  test::WhenModalShows([&](QWidget* prompt) {
    auto* edit = prompt->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(edit);
    shownText = edit->toPlainText();
    shownPixels = edit->font().pixelSize();
    QTest::keyClicks(edit, "VCC");
    test::PressButton(prompt, kIdOk);
  });
  // Off the grid, with grid snap on: a text stands where it is clicked.
  QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({52, 44}));
  EXPECT_EQ(shownText, "");
  EXPECT_EQ(shownPixels, 11);
  ASSERT_EQ(shapes.Edited().size(), 1u);
  const ShapeEditPrimitive& vcc = shapes.Edited().front();
  EXPECT_EQ(vcc.code, kPrimText);
  EXPECT_EQ(TextOf(vcc.payload), "VCC");
  EXPECT_EQ(ReadInt16(vcc.payload, 16), -11);
  EXPECT_EQ(vcc.payload.size(), std::string("VCC").size() + 57);
  EXPECT_EQ(vcc.bounds.left, 52);
  EXPECT_EQ(vcc.bounds.top, 44);
  // The box holds the drawn text, and its right side is where the ink ends.
  shapes.findChild<QAction*>("Select")->trigger();
  QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({300, 300}));  // nothing selected
  const QImage image = area->grab().toImage();
  const QRect box(area->ToPixel({vcc.bounds.left, vcc.bounds.top}), area->ToPixel({vcc.bounds.right, vcc.bounds.bottom}));
  int inkRight = -1, inkOutside = 0;
  for (int y = box.top() - 12; y <= box.bottom() + 12; ++y)
    for (int x = box.left() - 12; x <= box.right() + 40; ++x) {
      if (image.pixelColor(x, y) == QColor(Qt::white)) continue;
      if (!box.adjusted(-1, -1, 1, 1).contains(x, y)) ++inkOutside;
      inkRight = std::max(inkRight, x);
    }
  EXPECT_EQ(inkOutside, 0);
  EXPECT_GE(inkRight, box.right() - 2 * 3) << "the box ends within three units of the ink";

  // Font on the selected text: a bold 15-point font, also for the next new text.
  QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({54, 48}));
  ASSERT_TRUE(vcc.IsSelected());
  test::WhenModalShows([](QWidget* dialog) {
    auto* fonts = qobject_cast<QFontDialog*>(dialog);
    ASSERT_TRUE(fonts);
    QFont font("DejaVu Serif");
    font.setBold(true);
    font.setPointSize(15);
    fonts->setCurrentFont(font);
    fonts->accept();
  });
  const int narrowWidth = vcc.bounds.right - vcc.bounds.left;
  shapes.findChild<QAction*>("Font")->trigger();
  EXPECT_EQ(ReadInt16(vcc.payload, 16), -20) << "15 points at 96 pixels an inch";
  EXPECT_GT(vcc.bounds.right - vcc.bounds.left, narrowWidth) << "measured again in the larger font";
  bool bold = false;
  test::WhenModalShows([&](QWidget* prompt) {
    auto* edit = prompt->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(edit);
    shownPixels = edit->font().pixelSize();
    bold = edit->font().bold();
    QTest::keyClicks(edit, "GND");
    test::PressButton(prompt, kIdOk);
  });
  shapes.findChild<QAction*>("Text")->trigger();
  QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({60, 100}));
  EXPECT_EQ(shownPixels, 20);
  EXPECT_TRUE(bold);
  ASSERT_EQ(shapes.Edited().size(), 2u);
  const ShapeEditPrimitive& gnd = shapes.Edited().back();
  EXPECT_EQ(ReadInt16(gnd.payload, 16), -20);
  EXPECT_EQ(gnd.payload[20] & kFontBold, kFontBold);
  const std::vector<GridRect> edited = EditedBoxes(shapes);

  // Read back: the two texts, moved to the shape's origin, with their fonts and face names.
  const std::vector<PackedPrimitive> saved = SaveAndReadBack(shapes, "TEXTS");
  ASSERT_EQ(saved.size(), 2u);
  const std::vector<std::string> texts = {"VCC", "GND"};
  for (std::size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(saved[i].code, kPrimText);
    EXPECT_EQ(TextOf(saved[i].payload), texts[i]);
    const GridRect& e = edited[i];
    EXPECT_EQ(ReadRect(saved[i].payload, 0),
              (GridRect{e.left - kShapeOrigin, e.top - kShapeOrigin, e.right - kShapeOrigin, e.bottom - kShapeOrigin}));
    EXPECT_EQ(ReadInt16(saved[i].payload, 16), -20);
    EXPECT_FALSE(std::string(reinterpret_cast<const char*>(saved[i].payload.data() + 22)).empty()) << "face name";
  }
}

TEST_F(ShapeToolsTest, ThePanToolAndTheRightButtonKeepTheDrawingUnderTheMouse) {
  // The editor opens on the library's first shape.
  CShapeEditDlg shapes(nullptr);
  shapes.resize(1000, 700);
  shapes.show();
  ShapeArea* area = shapes.Area();
  ASSERT_FALSE(shapes.Edited().empty());
  const std::vector<GridRect> before = EditedBoxes(shapes);
  shapes.findChild<QAction*>("Zoom-In")->trigger();
  shapes.findChild<QAction*>("Zoom-In")->trigger();
  ASSERT_EQ(area->Zoom(), 8);
  auto* scroll = shapes.findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  QScrollBar* h = scroll->horizontalScrollBar();
  QScrollBar* v = scroll->verticalScrollBar();
  h->setValue(1000);
  v->setValue(1000);

  struct PanCase {
    const char* tool;
    Qt::MouseButton button;
    QPoint move;  // of the mouse on the screen
  };
  const PanCase cases[] = {{"Pan", Qt::LeftButton, {-120, -80}}, {"Select", Qt::RightButton, {50, 30}},
                           {"Rectangle", Qt::RightButton, {-40, 64}}};
  for (const PanCase& c : cases) {
    SCOPED_TRACE(c.tool);
    shapes.findChild<QAction*>(c.tool)->trigger();
    const int x0 = h->value(), y0 = v->value();
    const QPoint start = scroll->viewport()->mapToGlobal(scroll->viewport()->rect().center());
    const QPoint pressed = area->mapFromGlobal(start);
    const GridPoint grabbed = area->ToDrawing(pressed);
    QTest::mousePress(area, c.button, {}, pressed);
    // Two steps; each event's place is taken where the area then stands.
    QTest::mouseMove(area, area->mapFromGlobal(start + c.move / 2));
    const QPoint end = start + c.move;
    QTest::mouseMove(area, area->mapFromGlobal(end));
    QTest::mouseRelease(area, c.button, {}, area->mapFromGlobal(end));
    EXPECT_EQ(h->value(), x0 - c.move.x());
    EXPECT_EQ(v->value(), y0 - c.move.y());
    EXPECT_EQ(area->ToDrawing(area->mapFromGlobal(end)), grabbed) << "the grabbed point follows the mouse";
  }
  // Panning is no edit: the primitives stay, nothing was drawn and nothing is asked on closing.
  EXPECT_EQ(EditedBoxes(shapes), before);
  ui.messages.clear();
  shapes.DispatchCommand(23);
  EXPECT_FALSE(shapes.isVisible());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ShapeToolsTest, TheGridButtonHidesAndShowsTheGridFromAZoomOfOneUp) {
  auto image = [](CShapeEditDlg& editor) { return editor.Area()->grab().toImage(); };
  const QColor white(Qt::white);
  {
    CShapeEditDlg shapes(nullptr);
    shapes.show();
    ASSERT_NE(shapes.AddNewShape("GRIDS"), nullptr);
    QAction* grid = shapes.findChild<QAction*>("Grid");
    ASSERT_EQ(shapes.Area()->Zoom(), 2);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->isChecked());
    // At 2 pixels a unit: dots every 8 pixels, crosses at every 8 units (16 pixels).
    QImage shown = image(shapes);
    EXPECT_NE(shown.pixelColor(8, 8), white);
    EXPECT_NE(shown.pixelColor(16 + 2, 16), white) << "a cross's arm";
    EXPECT_EQ(shown.pixelColor(4, 4), white);
    grid->trigger();
    EXPECT_FALSE(grid->isChecked());
    shown = image(shapes);
    EXPECT_EQ(shown.pixelColor(8, 8), white);
    EXPECT_EQ(shown.pixelColor(16 + 2, 16), white);
    // At half a pixel a unit the button is off and nothing is drawn, whatever the setting.
    grid->trigger();
    shapes.findChild<QAction*>("Zoom-Out")->trigger();
    shapes.findChild<QAction*>("Zoom-Out")->trigger();
    ASSERT_EQ(shapes.Area()->Zoom(), 0.5);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(grid->isChecked());
    shapes.DispatchCommand(17420);
    EXPECT_TRUE(ShapeArea::GridShown()) << "the command does nothing there";
    EXPECT_EQ(image(shapes).pixelColor(8, 8), white);
    // At 1 pixel a unit: dots on the grid points, no crosses.
    shapes.findChild<QAction*>("Zoom-In")->trigger();
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->isChecked());
    shown = image(shapes);
    EXPECT_NE(shown.pixelColor(8, 8), white);
    EXPECT_EQ(shown.pixelColor(8 + 2, 8), white);
    grid->trigger();
    shapes.DispatchCommand(23);
  }
  // The setting outlives the editor.
  CShapeEditDlg again(nullptr);
  again.show();
  EXPECT_FALSE(again.findChild<QAction*>("Grid")->isChecked());
  EXPECT_EQ(image(again).pixelColor(8, 8), white);
  again.DispatchCommand(23);
}

TEST_F(ShapeToolsTest, AnArcsStartAndEndPointsAreDraggedToNewAnglesAndUndone) {
  // The arc drawn in the box (40, 40)-(104, 72) runs counter-clockwise from its right end
  // (104, 56) to its left end (40, 56) over the top. Its points are dragged to a point on
  // the ray of another angle; the arc then starts or ends there.
  struct ArcEndCase {
    const char* shape;
    GridPoint handle, to;
    std::size_t at;     // of the point in the payload
    double gone, kept;  // angles (degrees) without and with ink after the drag
  };
  const ArcEndCase cases[] = {{"ARCSTART", {104, 56}, {96, 40}, 16, 15, 60},
                              {"ARCEND", {40, 56}, {48, 72}, 24, 230, 200}};
  for (const ArcEndCase& c : cases) {
    SCOPED_TRACE(c.shape);
    CShapeEditDlg shapes(nullptr);
    shapes.show();
    ASSERT_NE(shapes.AddNewShape(c.shape), nullptr);
    // No grid among the arc's ink (the setting outlives each editor).
    if (QAction* grid = shapes.findChild<QAction*>("Grid"); grid->isChecked()) grid->trigger();
    ShapeArea* area = shapes.Area();
    shapes.findChild<QAction*>("Arc")->trigger();
    ToolsDrag(area, {40, 40}, {104, 72});
    ASSERT_EQ(shapes.Edited().size(), 1u);
    ShapeEditPrimitive& arc = shapes.Edited().front();
    ASSERT_TRUE(arc.IsSelected());
    const PrimitivePayload drawn = arc.payload;
    // Where the ray from the centre at an angle meets the ellipse, in area pixels (y grows
    // downwards): r = ab / sqrt((b cos t)^2 + (a sin t)^2).
    auto onEllipse = [&](double degrees) {
      const double t = degrees * std::numbers::pi / 180, a = 32, b = 16;
      const double r = a * b / std::hypot(b * std::cos(t), a * std::sin(t));
      return QPointF((72 + r * std::cos(t)) * area->Zoom(), (56 - r * std::sin(t)) * area->Zoom());
    };
    auto inkAt = [&](double degrees) { return ToolsInkNear(area->grab().toImage(), onEllipse(degrees)); };
    shapes.findChild<QAction*>("Select")->trigger();
    // The selected arc shows its points as round handles.
    EXPECT_EQ(area->grab().toImage().pixelColor(area->ToPixel(c.handle)), QColor(0, 0, 192));
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({300, 300}));
    // Before the drag the upper half is drawn: both test angles of the start's case lie
    // on it, neither of the end's case.
    const bool upper = c.at == 16;
    EXPECT_EQ(inkAt(c.gone), upper);
    EXPECT_EQ(inkAt(c.kept), upper);
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({72, 44}));
    ASSERT_TRUE(arc.IsSelected());
    ToolsDrag(area, c.handle, c.to);
    // The point is the one dragged to: its angle about the centre is the dragged-to angle.
    const GridPoint moved{ReadInt32(arc.payload, c.at), ReadInt32(arc.payload, c.at + 4)};
    EXPECT_EQ(moved, c.to);
    EXPECT_DOUBLE_EQ(std::atan2(-(moved.y - 56.0), moved.x - 72.0), std::atan2(-(c.to.y - 56.0), c.to.x - 72.0));
    EXPECT_EQ(arc.bounds, (GridRect{40, 40, 104, 72})) << "the ellipse stays";
    EXPECT_TRUE(shapes.findChild<QPushButton*>("Revert")->isEnabled());
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({300, 300}));
    EXPECT_FALSE(inkAt(c.gone));
    EXPECT_TRUE(inkAt(c.kept));
    // Undo puts the point back; a second Undo moves it again.
    QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel({72, 44}));
    QAction* undo = shapes.findChild<QAction*>("Undo");
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(arc.payload, drawn);
    undo->trigger();
    EXPECT_EQ((GridPoint{ReadInt32(arc.payload, c.at), ReadInt32(arc.payload, c.at + 4)}), c.to);
    const std::vector<PackedPrimitive> saved = SaveAndReadBack(shapes, c.shape);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].code, kPrimArc);
    EXPECT_EQ(ReadRect(saved[0].payload, 0), (GridRect{8, 8, 72, 40}));
    EXPECT_EQ((GridPoint{ReadInt32(saved[0].payload, c.at), ReadInt32(saved[0].payload, c.at + 4)}),
              (GridPoint{c.to.x - kShapeOrigin, c.to.y - kShapeOrigin}));
  }
}

TEST_F(ShapeToolsTest, APolygonBeingClickedIsDrawnWhereItsPointsAre) {
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("CLICKS"), nullptr);
  if (QAction* grid = shapes.findChild<QAction*>("Grid"); grid->isChecked()) grid->trigger();
  ShapeArea* area = shapes.Area();
  shapes.findChild<QAction*>("POLY OPEN")->trigger();
  for (GridPoint p : {GridPoint{40, 96}, GridPoint{80, 96}}) QTest::mouseClick(area, Qt::LeftButton, {}, area->ToPixel(p));
  ASSERT_TRUE(shapes.Edited().empty()) << "still being clicked";
  // The line between the two points is on screen between them, and nowhere else.
  const QImage image = area->grab().toImage();
  const double zoom = area->Zoom();
  EXPECT_TRUE(ToolsInkNear(image, QPointF(60 * zoom, 96 * zoom)));
  EXPECT_FALSE(ToolsInkNear(image, QPointF(60 * zoom * zoom, 96 * zoom * zoom)));
  shapes.findChild<QAction*>("Select")->trigger();  // ends the polygon
  ASSERT_EQ(shapes.Edited().size(), 1u);
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

TEST_F(ShapeToolsTest, TheHelpButtonsAskForTheEditorsAndTheObjectEditorsHelp) {
  const auto kept = WindowHooks().showHelp;
  std::vector<int> topics;
  WindowHooks().showHelp = [&topics](int topic) { topics.push_back(topic); };
  CShapeEditDlg shapes(nullptr);
  shapes.show();
  ASSERT_NE(shapes.AddNewShape("HELPS"), nullptr);
  QTest::mouseClick(shapes.findChild<QPushButton*>("Help"), Qt::LeftButton);
  EXPECT_EQ(topics, std::vector<int>{kShapeEditorCommand});
  test::WhenModalShows([](QWidget* objects) {
    QTest::mouseClick(objects->findChild<QPushButton*>("Help"), Qt::LeftButton);
    test::PressButton(objects, kObjectClose);
  });
  shapes.findChild<QPushButton*>("Editor...")->click();
  EXPECT_EQ(topics, (std::vector<int>{kShapeEditorCommand, kObjectEditorTemplate}));
  WindowHooks().showHelp = kept;
  ui.buttonsToPress = {kButtonNo};
  shapes.DispatchCommand(23);
}

}  // namespace
}  // namespace qv
