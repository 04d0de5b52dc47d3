// Editing plot objects through the window: polygons clicked point by point, a box sized
// by its handle, undo and redo of object edits and of zooms, the object clipboard, the
// font dialog, and the Go To dialogs that move a cursor to a value.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "core/font_records.h"
#include "platform/font_conversions.h"
#include "plot/ui/plot_dialogs.h"
#include "plot/plot_labels.h"
#include "plot/plot_object_edit.h"
#include "plot/plot_objects.h"
#include "plot/ui/goto_performance_dialog.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_object_dialogs.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

class EditingTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    StartAndRun(cmd::kTransient);
    view = View();
    doc = Analysis();
    panel = &doc->Panel(doc->selectedPanel);
  }
  QPoint At(double x, double y) const { return QPoint(ValueToPixel(*panel, kAxisX, x), ValueToPixel(*panel, kAxisY, y)); }
  RectValue DrawRect() const { return RectValue{0, 0, view->width(), view->height()}; }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(view, Qt::LeftButton, keys, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, keys, to);
  }
  RectValue DeviceRect(const PlotObject& o) {
    PlotCaches caches;
    PlotPainter painter(*doc, caches, PlotPaintOptions{DrawRect()});
    return ObjectDeviceRect(*doc, o, DrawRect(), painter.Text());
  }
  // A rectangle from corner to corner, then selected by a click inside it.
  void DrawSelectedBox(QPoint from, QPoint to) {
    view->Command(plotcmd::kRectangleMode);
    Drag(from, to);
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, (from + to) / 2);
    ASSERT_EQ(SelectedObjectCount(*doc), 1);
  }
  // The stored curve's Y at an X, interpolated between the two stored points around it.
  double StoredYAt(double x) const {
    for (int i = 0; i < panel->lastPoint; ++i) {
      const double x0 = doc->PointValue(panel->xColumn, i), x1 = doc->PointValue(panel->xColumn, i + 1);
      if (x0 <= x && x <= x1 && x1 > x0) {
        const double y0 = doc->PointValue(panel->yColumn, i), y1 = doc->PointValue(panel->yColumn, i + 1);
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
      }
    }
    return NAN;
  }
  CG2DView* view = nullptr;
  CG2DDoc* doc = nullptr;
  const PlotPanel* panel = nullptr;
};

TEST_F(EditingTest, APolygonIsClickedPointByPointAndClosedByADoubleClick) {
  ASSERT_TRUE(view->Command(plotcmd::kPolygonMode));
  EXPECT_TRUE(view->CommandChecked(plotcmd::kPolygonMode));
  const QPoint a = At(0.2e-3, 0.2), b = At(0.6e-3, 0.3), c = At(0.4e-3, 0.8);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(view, b + QPoint(-10, 5));  // the next point follows the mouse
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, b);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, c);
  EXPECT_TRUE(view->BuildingPoly());
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, c);
  EXPECT_FALSE(view->BuildingPoly());
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  const PlotObject& poly = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(poly.type, kPlotObjectPoly);
  EXPECT_EQ(poly.panel, doc->selectedPanel);
  // Three points and the first again, which closes the figure.
  ASSERT_EQ(poly.points.size(), 4u);
  EXPECT_EQ(poly.points[3], poly.points[0]);
  const QPoint expected[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const PointValue p = PolyPointToDevice(*doc, poly.panel, poly.points[static_cast<std::size_t>(i)], DrawRect());
    EXPECT_NEAR(p.x, expected[i].x(), 1) << i;
    EXPECT_NEAR(p.y, expected[i].y(), 1) << i;
  }
  // Drawn: its border colour on the middle of its first side.
  EXPECT_GT(ColorPixelsNear(view->Picture(), (a + b) / 2, 2, poly.style.colour), 0);
  // Undone as one step, and done again.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(PlotObjectsOf(*doc).empty());
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].points.size(), 4u);
}

TEST_F(EditingTest, EscAfterOnePointLeavesNoPolygon) {
  view->Command(plotcmd::kPolygonMode);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(0.2e-3, 0.2));
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(view->BuildingPoly());
  EXPECT_TRUE(PlotObjectsOf(*doc).empty());
  EXPECT_FALSE(view->IsCommandEnabled(plotcmd::kObjectUndo)) << "nothing made, nothing to undo";
}

TEST_F(EditingTest, AHandleSizesTheBoxAndUndoPutsItBack) {
  const QPoint from = At(0.2e-3, 0.3), to = At(0.5e-3, 0.6);
  DrawSelectedBox(from, to);
  const RectValue before = DeviceRect(PlotObjectsOf(*doc)[0]);
  // The second corner's handle dragged: the first corner stays.
  const QPoint corner(before.right, before.bottom), moved = corner + QPoint(40, 25);
  Drag(corner, moved);
  const RectValue after = DeviceRect(PlotObjectsOf(*doc)[0]);
  EXPECT_NEAR(after.left, before.left, 1);
  EXPECT_NEAR(after.top, before.top, 1);
  EXPECT_NEAR(after.right, moved.x(), 1);
  EXPECT_NEAR(after.bottom, moved.y(), 1);
  // The handles of the selected box are drawn (black squares at the corners).
  EXPECT_GT(ColorPixelsNear(view->Picture(), moved, 3, 0), 0);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  const RectValue undone = DeviceRect(PlotObjectsOf(*doc)[0]);
  EXPECT_EQ(undone.right, before.right);
  EXPECT_EQ(undone.bottom, before.bottom);
  // Moving is a step of its own too.
  Drag((from + to) / 2, (from + to) / 2 + QPoint(10, 10));
  EXPECT_EQ(ObjectUndoLabel(*doc, false), "Move");
  // A polygon beside the selected box, for the picture of the editing.
  view->Command(plotcmd::kPolygonMode);
  for (const QPoint& p : {At(0.6e-3, 0.2), At(0.9e-3, 0.3), At(0.75e-3, 0.8)})
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, At(0.75e-3, 0.8));
  PlotObjectsOf(*doc).back().style.fillColour = 11;
  PlotObjectsOf(*doc).back().style.fillPattern = 10;
  PlotObjectsOf(*doc).front().style.flags |= kPlotObjectSelected;
  SaveScreenshot("plot-object-editing.png");
}

TEST_F(EditingTest, CutCopyAndPasteObjects) {
  DrawSelectedBox(At(0.2e-3, 0.3), At(0.5e-3, 0.6));
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  std::vector<PlotObject>& objects = PlotObjectsOf(*doc);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_FALSE(objects[0].style.flags & kPlotObjectSelected) << "the pasted copy is the selection";
  EXPECT_TRUE(objects[1].style.flags & kPlotObjectSelected);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(objects[1].anchors[i], objects[0].anchors[i]);
  EXPECT_EQ(objects[1].panel, objects[0].panel);
  // Cut takes the selection away and keeps it for pasting.
  QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  EXPECT_EQ(PlotObjectClipboard().size(), 1u);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PlotObjectsOf(*doc).size(), 2u) << "Cut undone";
  // Delete is undone as well.
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(PlotObjectsOf(*doc).size(), 1u);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PlotObjectsOf(*doc).size(), 2u);
}

TEST_F(EditingTest, ChangeFontChangesTheSelectedTextsKeepingTheirRotation) {
  view->Command(plotcmd::kTextMode);
  test::WhenModalShows([](QWidget* dialog) {
    dynamic_cast<QPlainTextEdit*>(FindControl(dialog, kControlObjectText))->setPlainText("Corner");
    static_cast<QDialog*>(dialog)->done(1);
  });
  const QPoint at = At(0.4e-3, 0.5);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  PlotObjectsOf(*doc)[0].font.style = kFontRotate90;
  QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(3, 3));
  ASSERT_EQ(SelectedObjectCount(*doc), 1);
  test::WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Font");
    dynamic_cast<QSpinBox*>(FindControl(dialog, kControlFontSize))->setValue(20);
    dynamic_cast<QCheckBox*>(FindControl(dialog, kControlFontBold))->setChecked(true);
    static_cast<QDialog*>(dialog)->done(1);
  });
  ASSERT_TRUE(view->Command(plotcmd::kChangeFont));
  const FontSpec font = PlotObjectsOf(*doc)[0].font;
  EXPECT_EQ(font.height, -std::lround(20 * ScreenDpiY() / 72.0));
  EXPECT_EQ(font.style, kFontBold | kFontRotate90);
  EXPECT_EQ(ObjectUndoLabel(*doc, false), "Change Font");
  // Without a selection the plot's own font is changed.
  ClearObjectSelection(*doc);
  const FontSpec plotFont = doc->plotFont;
  test::WhenModalShows([](QWidget* dialog) {
    dynamic_cast<QCheckBox*>(FindControl(dialog, kControlFontItalic))->setChecked(true);
    static_cast<QDialog*>(dialog)->done(1);
  });
  ASSERT_TRUE(view->Command(plotcmd::kChangeFont));
  EXPECT_EQ(doc->plotFont.style, plotFont.style | kFontItalic);
}

TEST_F(EditingTest, ZoomIsUndoneAndRedone) {
  const double low = panel->low[kAxisX], high = panel->high[kAxisX];
  QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
  const double zoomedLow = panel->low[kAxisX];
  ASSERT_NE(zoomedLow, low);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(panel->low[kAxisX], low);
  EXPECT_EQ(panel->high[kAxisX], high);
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(panel->low[kAxisX], zoomedLow);
}

// The Go To dialogs: a value typed, then Left or Right pressed.
void GoTo(CG2DView* view, Qt::Key key, const char* value, int button) {
  test::WhenModalShows([value, button](QWidget* dialog) {
    if (value) {
      auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, kControlGoToValue));
      ASSERT_TRUE(edit);
      edit->setText(value);
    }
    QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, button)), Qt::LeftButton);
    QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToClose)), Qt::LeftButton);
  });
  QTest::keyClick(view, key, Qt::ControlModifier | Qt::ShiftModifier);
}

TEST_F(EditingTest, GoToXAndYMoveTheCursorsOntoTheStoredCurve) {
  // V(OUT) chosen with Tab.
  for (int i = 0; i < doc->PanelCount() && doc->Panel(doc->selectedPanel).yText != "V(OUT)"; ++i)
    QTest::keyClick(view, Qt::Key_Tab);
  panel = &doc->Panel(doc->selectedPanel);
  ASSERT_EQ(panel->yText, "V(OUT)");
  // The step starts at 0.1 ms; one time constant (1k x 100n) later the left cursor reads
  // the stored curve there, near 1 - 1/e.
  GoTo(view, Qt::Key_X, "0.2m", kButtonGoToLeft);
  EXPECT_EQ(view->Mode(), plotcmd::kCursorMode) << "Go To switches to the cursors";
  const PanelCursor& left = panel->cursors[0];
  EXPECT_DOUBLE_EQ(left.x, 2e-4);
  EXPECT_NEAR(left.y, StoredYAt(2e-4), 1e-9);
  EXPECT_NEAR(left.y, 1 - std::exp(-1.0), 1e-2);
  // Y: the right cursor goes where the curve crosses half the step.
  GoTo(view, Qt::Key_Y, "0.5", kButtonGoToRight);
  const PanelCursor& right = panel->cursors[1];
  EXPECT_NEAR(right.y, 0.5, 1e-9);
  EXPECT_NEAR(StoredYAt(right.x), 0.5, 1e-9);
  EXPECT_NEAR(right.x, 1e-4 + 1e-4 * std::log(2.0), 3e-6);
  // The typed text is remembered for the next time.
  test::WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(dialog, kControlGoToValue))->text(), "0.5");
    static_cast<QDialog*>(dialog)->done(kIdClose);
  });
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
  // A value the curve never reaches moves nothing.
  const double before = panel->cursors[0].x;
  GoTo(view, Qt::Key_Y, "5", kButtonGoToLeft);
  EXPECT_EQ(panel->cursors[0].x, before);
  EXPECT_FALSE(view->IsCommandEnabled(plotcmd::kGoToBranch)) << "one branch only";
}

TEST_F(EditingTest, GoToPerformancePutsBothCursorsOnARiseTime) {
  for (int i = 0; i < doc->PanelCount() && doc->Panel(doc->selectedPanel).yText != "V(OUT)"; ++i)
    QTest::keyClick(view, Qt::Key_Tab);
  panel = &doc->Panel(doc->selectedPanel);
  std::string result;
  test::WhenModalShows([&result](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Go To Performance");
    auto* function = dynamic_cast<QComboBox*>(FindControl(dialog, kControlPerformanceFunction));
    ASSERT_TRUE(function);
    function->setCurrentIndex(function->findText("Rise_Time"));
    const char* values[] = {"1", "0.1", "0.9"};
    for (int k = 0; k < 3; ++k) dynamic_cast<QLineEdit*>(FindControl(dialog, kControlPerformanceFirstValue + k))->setText(values[k]);
    auto* go = dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToLeft));
    EXPECT_EQ(go->text(), "Go To") << "a rise time places both cursors";
    EXPECT_FALSE(FindControl(dialog, kButtonGoToRight)->isEnabled());
    QTest::mouseClick(go, Qt::LeftButton);
    result = dynamic_cast<QLabel*>(FindControl(dialog, kControlPerformanceResult))->text().toStdString();
    // The next press looks for the second rise; the curve has one, so it finds the first again.
    auto* n = dynamic_cast<QLineEdit*>(FindControl(dialog, kControlPerformanceFirstValue));
    EXPECT_EQ(n->text(), "2");
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(n->text(), "2");
    EXPECT_EQ(dynamic_cast<QLabel*>(FindControl(dialog, kControlPerformanceResult))->text().toStdString(), result);
    QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToClose)), Qt::LeftButton);
  });
  ASSERT_TRUE(view->Command(plotcmd::kGoToPerformance));
  const PanelCursor& left = panel->cursors[0];
  const PanelCursor& right = panel->cursors[1];
  // The cursors stand where the stored curve crosses 10 % and 90 %: 2.197 RC apart.
  EXPECT_NEAR(StoredYAt(left.x), 0.1, 1e-6);
  EXPECT_NEAR(StoredYAt(right.x), 0.9, 1e-6);
  EXPECT_NEAR(right.x - left.x, 1e-4 * std::log(9.0), 0.02e-4);
  ASSERT_EQ(result.rfind("Rise_Time=", 0), 0u) << result;
  EXPECT_NEAR(std::stod(result.substr(10)), right.x - left.x, 1e-3 * (right.x - left.x)) << result;
}

// The condition decides which points count: the highest point of the RC charge where T is
// at most 2e-4 is the last stored point before 2e-4, not the end value.
TEST_F(EditingTest, GoToPerformanceCountsOnlyThePointsItsConditionAllows) {
  for (int i = 0; i < doc->PanelCount() && doc->Panel(doc->selectedPanel).yText != "V(OUT)"; ++i)
    QTest::keyClick(view, Qt::Key_Tab);
  panel = &doc->Panel(doc->selectedPanel);
  std::string result;
  auto highY = [this, &result](const char* condition) {
    test::WhenModalShows([&result, condition](QWidget* dialog) {
      auto* function = dynamic_cast<QComboBox*>(FindControl(dialog, kControlPerformanceFunction));
      ASSERT_TRUE(function);
      function->setCurrentIndex(function->findText("High_Y"));
      auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, kControlPerformanceCondition));
      ASSERT_TRUE(edit);
      EXPECT_TRUE(edit->isVisible());
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, condition);
      QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToLeft)), Qt::LeftButton);
      result = dynamic_cast<QLabel*>(FindControl(dialog, kControlPerformanceResult))->text().toStdString();
      QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToClose)), Qt::LeftButton);
    });
    ASSERT_TRUE(view->Command(plotcmd::kGoToPerformance));
  };
  highY("T<=2E-4");
  // The last stored point at or before 2e-4 (a charge of nearly 1 - 1/e).
  int last = 0;
  while (last < panel->lastPoint && doc->PointValue(panel->xColumn, last + 1) <= 2e-4) ++last;
  const PanelCursor& left = panel->cursors[0];
  EXPECT_DOUBLE_EQ(left.x, doc->PointValue(panel->xColumn, last));
  EXPECT_DOUBLE_EQ(left.y, doc->PointValue(panel->yColumn, last));
  EXPECT_NEAR(left.y, 1 - std::exp(-1.0), 0.1);
  ASSERT_EQ(result.rfind("High_Y=", 0), 0u) << result;
  EXPECT_NEAR(std::stod(result.substr(7)), StoredYAt(left.x), 1e-5);
  // The condition is remembered; "1" counts every point again.
  test::WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(dialog, kControlPerformanceCondition))->text(), "T<=2E-4");
    QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToClose)), Qt::LeftButton);
  });
  ASSERT_TRUE(view->Command(plotcmd::kGoToPerformance));
  highY("1");
  EXPECT_GT(panel->cursors[0].x, 2e-4);
  EXPECT_GT(std::stod(result.substr(7)), 0.99);
}

}  // namespace
}  // namespace qv::test_plot
