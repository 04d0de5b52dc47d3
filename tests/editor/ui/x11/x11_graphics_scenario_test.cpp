// Graphic objects on a real X server, with real mouse and key events (xdotool): a
// rectangle dragged out in Rectangle mode, its corner handle dragged, its fill changed
// in the Change Object dialog that a double click opens, Bring to Front, and Ctrl+Z back
// to the empty page. With QV_SCREENSHOT_DIR set, a page of graphic objects and a picture
// is photographed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/document_types.h"
#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/preferences.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/selection_ops.h"
#include "core/state_registry.h"
#include "core/undo_list.h"
#include "editor/graphic_object_edit.h"
#include "editor/graphic_objects.h"
#include "editor/picture_objects.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/graphic_object_dialogs.h"
#include "circuit/ui/object_style_controls.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_chooser.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "tests/editor/ui/x11/x11_schematic_actions.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"

namespace qv {
namespace {

using test::WaitFor;
using test::XDo;

class X11GraphicsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
    CDoc* document = NewDocumentOfKind(kWindowSchematic);
    ASSERT_NE(document, nullptr);
    view = SchematicViewOf(document);
    ASSERT_NE(view, nullptr);
    MainWindow::Instance()->Frame()->showMaximized();
    view->Frame()->showMaximized();
    MainWindow::Instance()->Frame()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; }));
    test::SyncWithXServer();
  }
  void TearDown() override {
    if (!test::XvfbRunning()) return;
    EndMainWindow();
    ResetAllState();
  }
  QStringList Global(GridPoint world) const { return test::PointerAt(*view, world); }
  std::vector<CircuitElement*> Graphics() const {
    std::vector<CircuitElement*> out;
    for (CircuitElement& e : view->Doc().circuit.elements) {
      if (e.kind == kElementGraphic) out.push_back(&e);
    }
    return out;
  }
  // The left button held from one point through the others to the last.
  void DragThrough(const std::vector<GridPoint>& points, int operation) {
    ASSERT_TRUE(XDo(Global(points.front())));
    ASSERT_TRUE(XDo({"mousedown", "1"}));
    for (std::size_t i = 1; i < points.size(); ++i) {
      ASSERT_TRUE(XDo(Global(points[i])));
      if (i == 1) {
        EXPECT_TRUE(WaitFor([&] { return view->Operation() == operation; })) << operation;
      }
    }
    ASSERT_TRUE(XDo({"mouseup", "1"}));
    ASSERT_TRUE(WaitFor([&] { return view->Operation() == 0; }));
  }
  // The drawing area as the server shows it, to a PNG when QV_SCREENSHOT_DIR is set.
  void Shot(const char* name, QSize size) {
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    test::SyncWithXServer();
    const QPoint at = view->Area()->mapToGlobal(QPoint(0, 0));
    view->Area()->screen()->grabWindow(0, at.x(), at.y(), size.width(), size.height())
        .save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  // A dialog with its frame, to a PNG when QV_SCREENSHOT_DIR is set.
  static void ShotOfWindow(QWidget* window, const char* name) {
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    test::SyncWithXServer();
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  CCirView* view = nullptr;
  test::TempHome home;
};

TEST_F(X11GraphicsScenario, ARectangleDrawnResizedFilledRestackedAndUndoneWithRealInput) {
  view->SetMode(17570);
  DragThrough({{10, 8}, {14, 10}, {20, 14}, {26, 18}}, kOperationDrawObject);
  ASSERT_EQ(Graphics().size(), 1u);
  CircuitElement* rect = Graphics()[0];
  EXPECT_EQ((GridRect{rect->x1, rect->y1, rect->x2, rect->y2}), (GridRect{10, 8, 26, 18}));
  // Esc returns to Select mode; the corner handle of the selected rectangle is dragged.
  ASSERT_TRUE(XDo({"key", "Escape"}));
  ASSERT_TRUE(WaitFor([&] { return view->Mode() == cirview::kModeSelect; }));
  DragThrough({{26, 18}, {28, 20}, {32, 24}}, kOperationResizeObject);
  rect = Graphics()[0];
  EXPECT_EQ((GridRect{rect->x1, rect->y1, rect->x2, rect->y2}), (GridRect{10, 8, 32, 24}));
  // A double click on its left edge opens Change Object; a click on a fill swatch and OK.
  bool acted = false;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CChangeObjectDlg*>(QApplication::activeModalWidget());
    if (acted || !dialog || !dialog->isVisible()) return;
    if (QApplication::activeWindow() != dialog) {
      dialog->activateWindow();
      return;
    }
    acted = true;
    auto* fill = dialog->findChild<ColorChooser*>("Fill");
    ASSERT_NE(fill, nullptr);
    test::ClickOnWidget(static_cast<QWidget*>(fill->Swatch(11)));
    ShotOfWindow(dialog, "change-object-dialog");
    test::ClickOnWidget(static_cast<QWidget*>(FindControl(dialog, kIdOk)));
  });
  actor.start(50);
  ASSERT_TRUE(XDo(Global({10, 20})));
  ASSERT_TRUE(XDo({"click", "--repeat", "2", "--delay", "60", "1"}));
  EXPECT_TRUE(WaitFor([&] { return acted && !QApplication::activeModalWidget(); }, 500));
  actor.stop();
  rect = Graphics()[0];
  EXPECT_EQ(rect->style.fillColour, 11);
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Change Object");
  // A wire over it, then a click on the rectangle's edge and Bring to Front.
  view->SetMode(cirview::kModeWire);
  DragThrough({{4, 12}, {12, 12}, {24, 12}, {40, 12}}, kOperationWire);
  view->SetMode(cirview::kModeSelect);
  ASSERT_TRUE(XDo(Global({32, 20})));
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return Graphics()[0]->style.IsSelected(); }));
  MainWindow::Instance()->Command(kBringToFrontCommand);
  EXPECT_EQ(&view->Doc().circuit.elements.back(), Graphics()[0]);
  // Ctrl+Z through the server back to the empty page.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(XDo({"key", "ctrl+z"}));
    test::SyncWithXServer();
  }
  EXPECT_TRUE(WaitFor([&] { return view->Doc().circuit.elements.empty(); }));
}

// A page of every kind of graphic object and a picture, for the README's screenshot.
TEST_F(X11GraphicsScenario, APageOfGraphicObjectsAndAPicture) {
  const std::string file = (home.path() / "gradient.png").string();
  QImage image(160, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 160, 100);
  gradient.setColorAt(0, QColor(30, 90, 200));
  gradient.setColorAt(1, QColor(250, 200, 40));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::white);
  painter.setFont(QFont("DejaVu Sans", 16, QFont::Bold));
  painter.drawText(image.rect(), Qt::AlignCenter, "logo.png");
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(file)));
  CCirDoc& doc = view->Doc();
  struct Shape {
    int type;
    GridRect at;
    int colour, fill, pattern, weight, line;
    std::uint16_t word;
  };
  const Shape shapes[] = {
      {kObjectRectangle, {4, 4, 18, 12}, 1, 14, 10, 2, 0, 0},
      {kObjectRectangle, {22, 4, 36, 12}, 4, 10, 4, 1, 0, 2},
      {kObjectEllipse, {40, 4, 52, 12}, 12, 11, 2, 2, 0, 0},
      {kObjectDiamond, {4, 16, 16, 26}, 2, 13, 10, 1, 0, 0},
      {kObjectPie, {20, 16, 30, 26}, 5, 9, 5, 1, 0, 0},
      {kObjectArc, {34, 26, 44, 16}, 4, kDefaultColour, 10, 2, 2, 0},
      {kObjectLine, {4, 30, 24, 30}, 0, kDefaultColour, 10, 2, 0, 1},
      {kObjectLine, {4, 33, 24, 33}, 4, kDefaultColour, 10, 1, 1, 0x2004},
      {kObjectLeftBracket, {28, 29, 31, 37}, 0, kDefaultColour, 10, 1, 0, 0},
      {kObjectRightBracket, {33, 29, 36, 37}, 0, kDefaultColour, 10, 1, 0, 0},
  };
  for (const Shape& s : shapes) {
    CircuitElement* e = AddGraphicObject(doc, 0, s.type, s.at);
    ASSERT_NE(e, nullptr);
    ObjectStyleEdit edit = ObjectStyleOf(*e);
    edit.style = ObjectStyle{static_cast<std::uint8_t>(s.weight), static_cast<std::uint8_t>(s.line),
                             static_cast<std::uint8_t>(s.colour), static_cast<std::uint8_t>(s.fill),
                             static_cast<std::uint8_t>(s.pattern), 0};
    edit.styleWord = s.word;
    ChangeObjectStyle(doc, *e, edit);
  }
  CircuitElement* picture = AddGraphicObject(doc, 0, kObjectPicture, {40, 16, 56, 26});
  ASSERT_NE(picture, nullptr);
  PictureEdit edit = PictureEditOf(*picture);
  edit.file = file;
  ASSERT_TRUE(ApplyPictureEdit(doc, *picture, edit, false));
  SetSelection(doc.circuit, kSelectElements, false);
  view->UpdateView(kViewUpdateFull);
  test::SyncWithXServer();
  // The picture's middle shows the image, not the page.
  const QPoint middle = test::PlacedGlobalPoint(view->Area(), view->WorldToClient({48, 21}, view->ActivePane()));
  const QColor seen = view->Area()->screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage().pixelColor(0, 0);
  EXPECT_NE(seen, QColor(Qt::white));
  Shot("schematic-graphics", QSize(470, 320));
}

}  // namespace
}  // namespace qv
