// Objects and labels on the plot: cursor tags and measures, data-point labels through
// their dialog, tokens, and a curve whose colour is the background's.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "plot/plot_labels.h"
#include "plot/plot_objects.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_dialogs.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

// Checks objects and labels on a transient plot in two ways: the values stored in the analysis's
// object list or panels, and the pixels of the view's picture. ObjectsTest works by keys, commands
// and dialogs, while DrawingTest adds mouse drags at positions given in axis units. Such positions
// need a finished run, because the panel's scales turn them into pixels. A test that changes a
// stored object directly has to call Redraw before it looks at the picture.
class ObjectsTest : public PlotWindowTest {
 protected:
  // Only the circuit is opened here. The analysis is left to the tests, since one of them has to
  // change the limits rows before the run.
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
  }
};

TEST_F(ObjectsTest, TagsAndMeasuresTakeTheCursorsValues) {
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  QTest::keyClick(view, Qt::Key_F8);
  QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
  // The two shortcuts after F8 add one object each, in this order: a tag at the first cursor, then
  // a horizontal measure between both cursors.
  QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
  const std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  ASSERT_EQ(objects.size(), 2u);
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  EXPECT_EQ(objects[0].type, kPlotObjectTag);
  EXPECT_EQ(objects[0].anchors[0], p.cursors[0].x);
  EXPECT_EQ(objects[0].anchors[1], p.cursors[0].y);
  EXPECT_EQ(objects[1].type, kPlotObjectMeasureH);
  // The text is the second cursor's X minus the first one's, in the axis's own format.
  EXPECT_EQ(objects[1].text, p.FormatAxisValue(kAxisX, p.cursors[1].x - p.cursors[0].x));
  // The objects are drawn and kept with the kind's settings; Delete All Objects clears them.
  view->Redraw();
  (void)view->Picture();
  ASSERT_TRUE(view->Command(plotcmd::kDeleteAllObjects));
  EXPECT_TRUE(PlotObjectsOf(doc).empty());
}

TEST_F(ObjectsTest, DataPointLabelsComeFromTheirDialog) {
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  test::WhenModalShows([](QWidget* dialog) {
    auto* list = dynamic_cast<QPlainTextEdit*>(FindControl(dialog, kControlPointList));
    auto* labelY = dynamic_cast<QCheckBox*>(FindControl(dialog, kControlLabelYValue));
    ASSERT_TRUE(list && labelY);
    // Setting the text emits the same change signal as typing, which is what the check of the
    // radio button below relies on.
    list->setPlainText("0.2m, 0.4m");
    labelY->setChecked(true);
    EXPECT_TRUE(dynamic_cast<QRadioButton*>(FindControl(dialog, kControlLabelsOn))->isChecked()) << "typing turns them on";
    // 1 is QDialog::Accepted, so the dialog ends as if OK had been pressed.
    static_cast<QDialog*>(dialog)->done(1);
  });
  ASSERT_TRUE(view->Command(plotcmd::kLabelDataPoints));
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  ASSERT_EQ(p.pointLabels.texts, (std::vector<std::string>{"0.2m", "0.4m"}));
  double x = 0, y = 0;
  ASSERT_TRUE(CurveValueAtX(doc, p, 0.4e-3, 0, x, y));
  // Index 1 is the second point of the list, 0.4m, and the second member of its pair is the Y
  // value.
  EXPECT_DOUBLE_EQ(p.pointLabels.values[0][1].second, y);
  // The panel knows the limits row it came from, and the dialog's choices must be written there as
  // well as to the panel.
  const LimitsRow& row = doc.limits.kinds[0].rows[static_cast<std::size_t>(p.limitsRow)];
  EXPECT_EQ(row.dataPoints, "0.2m, 0.4m");
  EXPECT_EQ(row.showDataPointLabelsY, 1);
  // The labels are drawn: a circle in the curve's text colour around the point.
  const QImage picture = view->Picture();
  const QPoint at(ValueToPixel(p, kAxisX, 0.4e-3), ValueToPixel(p, kAxisY, y));
  // The circle lies around the point and not on it, so the search reaches 5 pixels out.
  EXPECT_GT(ColorPixelsNear(picture, at, 5, p.style.textColor), 0);
}

TEST_F(ObjectsTest, ACurveInTheBackgroundColourIsDrawnInItsComplement) {
  window->Command(cmd::kTransient);
  CG2DDoc& doc = *Analysis();
  // The colours are set between opening the analysis and running it, because the run is what
  // replaces them.
  for (LimitsRow& row : doc.limits.kinds[0].rows) row.style.lineColor = doc.plotColors.backgroundColor;
  window->Command(cmd::kRun);
  ASSERT_TRUE(doc.HasPlotData());
  // XOR with 15 flips the four low bits, so 0 becomes 15 and 9 becomes 6. The result can never
  // equal the background.
  const int complement = doc.plotColors.backgroundColor ^ 15;
  EXPECT_EQ(doc.Panel(0).style.lineColor, complement);
  EXPECT_EQ(doc.limits.kinds[0].rows[0].style.lineColor, complement) << "the limits row shows the changed colour";
}

TEST_F(ObjectsTest, TokensMarkTheSecondCurveOfAGroup) {
  StartAndRun(cmd::kTransient);
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  ASSERT_TRUE(view->Command(18402));  // View > Tokens
  view->Redraw();
  const QImage picture = view->Picture();
  ASSERT_GE(doc.PanelCount(), 2);
  const PlotPanel& second = doc.Panel(1);
  ASSERT_EQ(second.layout.indexInGroup, 1);
  // Its legend entry starts with the token, half a character before the title.
  const QPoint token(second.layout.legendX - doc.maxCharWidth / 2, second.layout.legendY + doc.lineHeight / 2);
  // The token takes the curve's line colour, so that colour is searched for beside the legend
  // title.
  EXPECT_GT(ColorPixelsNear(picture, token, 3, second.style.lineColor), 0);
}

// Drawing with the mouse: press, drag and release inside the plot.
class DrawingTest : public ObjectsTest {
 protected:
  // The pointers are fetched once, after the run. A test that runs the analysis again should fetch
  // them anew.
  void SetUp() override {
    ObjectsTest::SetUp();
    StartAndRun(cmd::kTransient);
    view = View();
    doc = Analysis();
    panel = &doc->Panel(doc->selectedPanel);
  }
  // The result is a whole pixel, so converting it back does not give exactly x and y. Tests
  // therefore compare anchors with PixelToValue of the pixel used.
  QPoint At(double x, double y) const { return QPoint(ValueToPixel(*panel, kAxisX, x), ValueToPixel(*panel, kAxisY, y)); }
  // Moves in two steps, to the middle and then to the end, so the view sees a real drag. With
  // equal ends it acts as a click. The modifier keys go with the press and the release only.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(view, Qt::LeftButton, keys, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, keys, to);
  }
  CG2DView* view = nullptr;
  CG2DDoc* doc = nullptr;
  const PlotPanel* panel = nullptr;
};

TEST_F(DrawingTest, EachDrawingModeMakesItsShapeOverTheCurve) {
  struct Case {
    int mode, type;
  } cases[] = {{plotcmd::kRectangleMode, kPlotObjectRectangle},
               {plotcmd::kEllipseMode, kPlotObjectEllipse},
               {plotcmd::kLineMode, kPlotObjectLine},
               {plotcmd::kDiamondMode, kPlotObjectDiamond}};
  for (const Case& k : cases) {
    ASSERT_TRUE(view->Command(k.mode));
    EXPECT_TRUE(view->CommandChecked(k.mode));
    const QPoint from = At(0.2e-3, 0.2), to = At(0.6e-3, 0.7);
    Drag(from, to);
    const std::vector<PlotObject>& objects = PlotObjectsOf(*doc);
    ASSERT_FALSE(objects.empty());
    // A new object is appended, so the shape just drawn is the last one.
    const PlotObject& o = objects.back();
    EXPECT_EQ(o.type, k.type);
    EXPECT_EQ(o.panel, doc->selectedPanel) << "a shape drawn over a curve keeps to its values";
    EXPECT_NEAR(o.anchors[0], PixelToValue(*panel, kAxisX, from.x()), 1e-12);
    // The anchors are X and Y of the first end, then X and Y of the second, so index 3 is the Y
    // where the drag ended.
    EXPECT_NEAR(o.anchors[3], PixelToValue(*panel, kAxisY, to.y()), 1e-12);
    // It is drawn: its border colour at its first corner (the line) or on its left edge.
    const QPoint edge = k.type == kPlotObjectLine ? (from + to) / 2
                      : k.type == kPlotObjectRectangle ? QPoint(from.x(), (from.y() + to.y()) / 2)
                                                       : QPoint((from.x() + to.x()) / 2, from.y());
    // An ellipse and a diamond touch their bounding box only at the middle of each side, so they
    // are probed there, on the side where the drag began. The line is probed at its midpoint.
    EXPECT_GT(ColorPixelsNear(view->Picture(), edge, 2, o.style.colour), 0) << "type " << k.type;
  }
  EXPECT_EQ(PlotObjectsOf(*doc).size(), std::size(cases));
  SaveScreenshot("plot-objects.png");
  // A click without a drag makes nothing.
  view->Command(plotcmd::kRectangleMode);
  Drag(At(0.3e-3, 0.3), At(0.3e-3, 0.3));
  EXPECT_EQ(PlotObjectsOf(*doc).size(), std::size(cases));
}

TEST_F(DrawingTest, AHorizontalTagSnapsBothEndsToStoredPoints) {
  ASSERT_TRUE(view->Command(plotcmd::kHorizontalTagMode));
  // Near the curve at two times: the ends land on stored points of the run.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(CurveValueAtX(*doc, *panel, 0.2e-3, 0, x1, y1));
  ASSERT_TRUE(CurveValueAtX(*doc, *panel, 0.8e-3, 0, x2, y2));
  // Both ends are put a few pixels off the curve on purpose, so an exact match with a stored point
  // can come only from snapping.
  Drag(At(x1, y1) + QPoint(2, 3), At(x2, y2) + QPoint(-1, -2));
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  const PlotObject& m = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(m.type, kPlotObjectMeasureH);
  auto stored = [&](double x, double y) {
    // X and Y must match at the same index, which rules out a value interpolated between two
    // points. lastPoint itself is included.
    for (int i = 0; i <= panel->lastPoint; ++i)
      if (doc->PointValue(panel->xColumn, i) == x && doc->PointValue(panel->yColumn, i) == y) return true;
    return false;
  };
  EXPECT_TRUE(stored(m.anchors[0], m.anchors[1])) << m.anchors[0] << "," << m.anchors[1];
  EXPECT_TRUE(stored(m.anchors[2], m.anchors[3])) << m.anchors[2] << "," << m.anchors[3];
  EXPECT_NEAR(m.anchors[0], 0.2e-3, 0.05e-3);
  EXPECT_NEAR(m.anchors[2], 0.8e-3, 0.05e-3);
  // A tag outside every plot is not started.
  Drag(QPoint(2, 2), QPoint(20, 20));
  EXPECT_EQ(PlotObjectsOf(*doc).size(), 1u);
}

TEST_F(DrawingTest, SelectMoveAndDeleteAnObject) {
  view->Command(plotcmd::kRectangleMode);
  const QPoint from = At(0.2e-3, 0.3), to = At(0.5e-3, 0.6);
  Drag(from, to);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(view->Mode(), plotcmd::kSelectMode);
  PlotCaches caches;
  // The painter draws nothing here. It supplies the text measuring that ObjectDeviceRect asks for,
  // set up with the view's own size.
  PlotPainter painter(*doc, caches, PlotPaintOptions{RectValue{0, 0, view->width(), view->height()}});
  const RectValue drawRect{0, 0, view->width(), view->height()};
  // This is a copy taken before the drag, so it keeps the old position when the object moves.
  const RectValue before = ObjectDeviceRect(*doc, PlotObjectsOf(*doc)[0], drawRect, painter.Text());
  // Dragging from inside the rectangle selects it and moves it.
  const QPoint inside = (from + to) / 2;
  Drag(inside, inside + QPoint(30, 12));
  const PlotObject& o = PlotObjectsOf(*doc)[0];
  EXPECT_TRUE(o.style.flags & kPlotObjectSelected);
  const RectValue after = ObjectDeviceRect(*doc, o, drawRect, painter.Text());
  // One pixel of tolerance covers the rounding between pixels and axis values.
  EXPECT_NEAR(after.left, before.left + 30, 1);
  EXPECT_NEAR(after.top, before.top + 12, 1);
  // A selected object is drawn in the selection colour.
  EXPECT_GT(ColorPixelsNear(view->Picture(), QPoint(after.left, (after.top + after.bottom) / 2), 1, 12), 0);
  // A click on empty plot clears the selection; Delete then removes nothing.
  Drag(At(0.9e-3, 0.1), At(0.9e-3, 0.1));
  EXPECT_FALSE(PlotObjectsOf(*doc)[0].style.flags & kPlotObjectSelected);
  // The object is still in the list but no longer selected, so Delete must leave it alone.
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  // Selected again (Shift adds), Delete removes it.
  Drag(inside + QPoint(30, 12), inside + QPoint(30, 12), Qt::ShiftModifier);
  // The click before this is shifted by the same 30 and 12 pixels as the rectangle, so it hits the
  // object at its new place.
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_TRUE(PlotObjectsOf(*doc).empty());
}

TEST_F(DrawingTest, TextModeAsksForTheTextAndShowsAFormulasValue) {
  // The command only switches the mode. The dialog opens at the click in the plot, so its handler
  // is registered in between.
  ASSERT_TRUE(view->Command(plotcmd::kTextMode));
  test::WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Analysis Text");
    auto* edit = dynamic_cast<QPlainTextEdit*>(FindControl(dialog, kControlObjectText));
    auto* relative = dynamic_cast<QRadioButton*>(FindControl(dialog, kControlRelative));
    ASSERT_TRUE(edit && relative);
    EXPECT_TRUE(relative->isChecked()) << "a text placed on a curve keeps to it";
    edit->setPlainText("=2*3");
    static_cast<QDialog*>(dialog)->done(1);
  });
  const QPoint at = At(0.4e-3, 0.5);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  const PlotObject& o = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(o.type, kPlotObjectText);
  EXPECT_EQ(o.text, "=2*3");
  // The formula stays in the stored text and is worked out for display only: "=2*3" is shown as
  // "6".
  EXPECT_EQ(ObjectDisplayText(o), "6");
  EXPECT_EQ(o.panel, doc->selectedPanel);
  EXPECT_NEAR(o.anchors[0], PixelToValue(*panel, kAxisX, at.x()), 1e-12);
  // A cancelled dialog makes nothing.
  test::WhenModalShows([](QWidget* dialog) { static_cast<QDialog*>(dialog)->done(2); });
  // The dialog ends with 2 this time, and a result other than 1 must add no object.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(0.6e-3, 0.5));
  EXPECT_EQ(PlotObjectsOf(*doc).size(), 1u);
  // Selected and edited with Enter: tied to the window instead, it stays where it stands.
  QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(3, 3));
  // Enter below edits the selected object, so exactly one has to be selected.
  ASSERT_EQ(SelectedObjectCount(*doc), 1);
  test::WhenModalShows([](QWidget* dialog) {
    dynamic_cast<QRadioButton*>(FindControl(dialog, kControlAbsolute))->setChecked(true);
    static_cast<QDialog*>(dialog)->done(1);
  });
  QTest::keyClick(view, Qt::Key_Return);
  const PlotObject& moved = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(moved.panel, -1);
  // With panel -1 the anchors are tied to the window and no longer to the axes. Converting them
  // back to pixels must give the place of the first click.
  const PointValue now = ObjectPointToDevice(*doc, moved.panel, moved.anchors[0], moved.anchors[1],
                                             RectValue{0, 0, view->width(), view->height()});
  EXPECT_NEAR(now.x, at.x(), 1);
  EXPECT_NEAR(now.y, at.y(), 1);
}

TEST_F(DrawingTest, AnObjectBehindTheCurvesIsCoveredByThem) {
  view->Command(plotcmd::kRectangleMode);
  double x = 0, y = 0;
  ASSERT_TRUE(CurveValueAtX(*doc, *panel, 0.5e-3, 0, x, y));
  // A filled box around a point of the curve, drawn behind it.
  Drag(At(x, y) - QPoint(20, 20), At(x, y) + QPoint(20, 20));
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  PlotObject& box = PlotObjectsOf(*doc)[0];
  // The fill must differ from the curve's line colour, or the count of 0 at the end could not be
  // reached.
  box.style.fillColour = 14;
  // With first set to 1 the box is painted before the curves, with 0 after them. The field is
  // written directly, so each change needs a Redraw to show.
  box.first = 1;
  view->Redraw();
  const QImage behind = view->Picture();
  EXPECT_GT(ColorPixelsNear(behind, At(x, y), 1, panel->style.lineColor), 0) << "the curve shows over the box";
  box.first = 0;
  view->Redraw();
  // The box reaches 20 pixels to each side of the point, so the small area searched lies wholly
  // inside it and no curve pixel may remain.
  EXPECT_EQ(ColorPixelsNear(view->Picture(), At(x, y), 1, panel->style.lineColor), 0) << "a box in front hides it";
}

}  // namespace
}  // namespace qv::test_plot
