// Editing plot objects without a window: undo steps that swap the whole list (and the
// ranges of a Scale step), the object clipboard between windows, handles of each kind of
// object, a measure's end put on another curve, and polygons ended with too few points.
#include <gtest/gtest.h>

#include "circuit/cir_doc.h"
#include "plot/plot_labels.h"
#include "plot/plot_object_edit.h"
#include "plot/plot_scales.h"
#include "plot/value_mapping.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

const RectValue kEditDraw{0, 0, 800, 600};

class ObjectEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two curves in one plot group: y = i and y = 2 i.
    c.AddPanel(1, 0, 10, 0, 20);
    c.AddPanel(1, 0, 10, 0, 20);
    c.Begin();
    c.Branch(11, [](int panel, int i) {
      return std::pair<double, double>{static_cast<double>(i), panel == 1 ? 2.0 * i : static_cast<double>(i)};
    });
    c.Layout();
    for (int i = 0; i < c.doc.PanelCount(); ++i) c.doc.Panel(i).alias = 100 + i;
  }
  PointValue Device(int panel, double x, double y) {
    const PlotPanel& p = c.doc.Panel(panel);
    return PointValue{ValueToPixel(p, kAxisX, x), ValueToPixel(p, kAxisY, y)};
  }
  PlotObject& Box(int panel, double x1, double y1, double x2, double y2) {
    const PointValue a = Device(panel, x1, y1), b = Device(panel, x2, y2);
    return AddPlotObject(c.doc, 0, kPlotObjectRectangle, panel, RectValue{a.x, a.y, b.x, b.y}, kEditDraw);
  }
  std::vector<PlotObject>& Objects() { return PlotObjectsOf(c.doc); }
  StoredCurves c;
  test::FixedTextMeasure text;
};

TEST_F(ObjectEditTest, UndoAndRedoSwapTheWholeListStepByStep) {
  SaveObjectUndo(c.doc, "Add Rectangle");
  Box(0, 1, 1, 3, 3);
  SaveObjectUndo(c.doc, "Add Rectangle");
  Box(0, 5, 5, 7, 7);
  SaveObjectUndo(c.doc, "Change Color");
  Objects()[0].style.colour = 9;
  EXPECT_EQ(ObjectUndoLabel(c.doc, false), "Change Color");
  ASSERT_TRUE(UndoObjectEdit(c.doc));
  EXPECT_EQ(Objects()[0].style.colour, 4);
  ASSERT_TRUE(UndoObjectEdit(c.doc));
  EXPECT_EQ(Objects().size(), 1u);
  EXPECT_EQ(ObjectUndoLabel(c.doc, true), "Add Rectangle");
  ASSERT_TRUE(RedoObjectEdit(c.doc));
  ASSERT_TRUE(RedoObjectEdit(c.doc));
  EXPECT_EQ(Objects().size(), 2u);
  EXPECT_EQ(Objects()[0].style.colour, 9);
  EXPECT_FALSE(RedoObjectEdit(c.doc));
  // A new edit drops what could be redone.
  ASSERT_TRUE(UndoObjectEdit(c.doc));
  SaveObjectUndo(c.doc, "Delete");
  EXPECT_TRUE(ObjectUndoLabel(c.doc, true).empty());
}

TEST_F(ObjectEditTest, AScaleStepPutsEveryPanelsRangesBack) {
  SaveScaleUndo(c.doc);
  ZoomGroup(c.doc, true);
  const double zoomedLow = c.doc.Panel(1).low[kAxisX];
  ASSERT_NE(zoomedLow, 0.0);
  ASSERT_TRUE(UndoObjectEdit(c.doc));
  EXPECT_EQ(c.doc.Panel(0).low[kAxisX], 0.0);
  EXPECT_EQ(c.doc.Panel(1).high[kAxisY], 20.0);
  EXPECT_EQ(c.doc.Panel(1).span[kAxisY], 20.0) << "the span follows the range";
  ASSERT_TRUE(RedoObjectEdit(c.doc));
  EXPECT_EQ(c.doc.Panel(1).low[kAxisX], zoomedLow);
}

TEST_F(ObjectEditTest, PastedObjectsFindTheirCurveByAliasOrAreLeftOut) {
  Box(1, 1, 2, 3, 4).style.flags = kPlotObjectSelected;
  AddPlotObject(c.doc, 0, kPlotObjectLine, -1, RectValue{10, 10, 50, 50}, kEditDraw).style.flags = kPlotObjectSelected;
  ASSERT_EQ(CopySelectedObjects(c.doc), 2);
  // Another window whose second curve is gone and whose first has the alias of that curve.
  StoredCurves other;
  other.AddPanel(1, 0, 10, 0, 20);
  other.Begin();
  other.Layout();
  other.doc.Panel(0).alias = 101;
  ASSERT_EQ(PasteObjects(other.doc), 2);
  const std::vector<PlotObject>& pasted = PlotObjectsOf(other.doc);
  EXPECT_EQ(pasted[0].panel, 0) << "the curve of the same alias";
  EXPECT_EQ(pasted[0].anchors[1], PlotObjectClipboard()[0].anchors[1]) << "the same values";
  EXPECT_EQ(pasted[1].panel, -1) << "tied to the window";
  EXPECT_TRUE(pasted[0].style.flags & kPlotObjectSelected);
  other.doc.Panel(0).alias = 7;
  PlotObjectsOf(other.doc).clear();
  EXPECT_EQ(PasteObjects(other.doc), 1) << "no curve of that alias: only the window's object";
  // Cut removes the selection as one undo step.
  EXPECT_EQ(CutSelectedObjects(c.doc), 2);
  EXPECT_TRUE(Objects().empty());
  ASSERT_TRUE(UndoObjectEdit(c.doc));
  EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(ObjectEditTest, HandlesOfBoxesLinesTextsAndPolygons) {
  PlotObject& box = Box(0, 2, 4, 6, 12);
  EXPECT_EQ(ObjectHandles(c.doc, box, kEditDraw, text).size(), 4u);
  // The corner handle of (x2, y1) moves only those two coordinates.
  const double x1 = box.anchors[0], y2 = box.anchors[3];
  const PointValue to = Device(0, 8, 16);
  MoveObjectHandle(c.doc, box, 1, to, kEditDraw, text);
  EXPECT_EQ(box.anchors[0], x1);
  EXPECT_NEAR(box.anchors[1], 16.0, 0.05);
  EXPECT_NEAR(box.anchors[2], 8.0, 0.05);
  EXPECT_EQ(box.anchors[3], y2);
  EXPECT_EQ(ObjectHandleAt(c.doc, box, PointValue{to.x + 3, to.y - 3}, kEditDraw, text), 1);
  EXPECT_EQ(ObjectHandleAt(c.doc, box, PointValue{to.x + 6, to.y}, kEditDraw, text), -1);
  PlotObject line = box;
  line.type = kPlotObjectLine;
  EXPECT_EQ(ObjectHandles(c.doc, line, kEditDraw, text).size(), 2u);
  PlotObject label = box;
  label.type = kPlotObjectText;
  EXPECT_TRUE(ObjectHandles(c.doc, label, kEditDraw, text).empty()) << "a text is moved, not sized";
  // A closed polygon: one handle per corner; moving the first moves its closing copy.
  PlotObject poly;
  poly.type = kPlotObjectPoly;
  poly.panel = poly.panel2 = 0;
  poly.points = {{1, 0, 1, 0}, {5, 0, 1, 0}, {3, 0, 8, 0}, {1, 0, 1, 0}};
  EXPECT_EQ(ObjectHandles(c.doc, poly, kEditDraw, text).size(), 3u);
  MoveObjectHandle(c.doc, poly, 0, Device(0, 2, 2), kEditDraw, text);
  EXPECT_EQ(poly.points.back(), poly.points.front());
  EXPECT_NEAR(poly.points[0].x, 2.0, 0.05);
}

TEST_F(ObjectEditTest, AMeasureEndSnapsToTheCurveWhenItsHandleMoves) {
  const PointValue a = Device(0, 2, 2), b = Device(0, 8, 8);
  PlotObject& m = AddPlotObject(c.doc, 0, kPlotObjectMeasureH, 0, RectValue{a.x, a.y, b.x, b.y}, kEditDraw);
  // The second end dragged near (5, 5.4) lands on the stored point (5, 5).
  MoveObjectHandle(c.doc, m, 1, Device(0, 5, 5.4), kEditDraw, text);
  EXPECT_EQ(m.anchors[2], 5.0);
  EXPECT_EQ(m.anchors[3], 5.0);
  EXPECT_EQ(m.anchors[0], 2.0) << "the other end stays";
}

TEST_F(ObjectEditTest, AMeasureEndPutOnAnotherCurveTakesItsStoredPoint) {
  // A vertical measure keeps the X of its ends, a horizontal one their Y: the moved end
  // takes the stored point of the other curve (y = 2 i) there.
  struct Case {
    int type, end;
    double x1, y1, x2, y2;  // the ends on the first curve
    double wantX, wantY;    // the moved end on the second
    const char* text;       // the distance shown afterwards
  };
  const Case cases[] = {{kPlotObjectMeasureV, 0, 3, 3, 7, 7, 3, 6, "1"},
                        {kPlotObjectMeasureV, 1, 3, 3, 7, 7, 7, 14, "11"},
                        {kPlotObjectMeasureH, 1, 2, 2, 8, 8, 4, 8, "2"}};
  for (const Case& k : cases) {
    const PointValue a = Device(0, k.x1, k.y1), b = Device(0, k.x2, k.y2);
    PlotObject m = AddPlotObject(c.doc, 0, k.type, 0, RectValue{a.x, a.y, b.x, b.y}, kEditDraw);
    const int axis = k.type == kPlotObjectMeasureV ? kAxisX : kAxisY;
    const int line = ObjectValueToDevice(c.doc, 0, m.measure, axis, kEditDraw);
    m.text = "stale";
    MoveMeasureEndToCurve(c.doc, m, k.end, 1, kEditDraw);
    const int at = k.end == 0 ? 0 : 2;
    EXPECT_EQ(m.anchors[at], k.wantX) << k.type << " " << k.end;
    EXPECT_EQ(m.anchors[at + 1], k.wantY) << k.type << " " << k.end;
    EXPECT_EQ(k.end == 0 ? m.panel : m.panel2, 1);
    EXPECT_EQ(k.end == 0 ? m.alias : m.alias2, 101);
    EXPECT_EQ(k.end == 0 ? m.panel2 : m.panel, 0) << "the other end stays";
    EXPECT_EQ(m.text, "") << "a fixed text no longer tells the value";
    EXPECT_EQ(MeasureValueText(c.doc, m), c.doc.Panel(m.panel).FormatAxisValue(k.type == kPlotObjectMeasureV ? kAxisY : kAxisX, std::stod(k.text)));
    EXPECT_EQ(ObjectValueToDevice(c.doc, m.panel, m.measure, axis, kEditDraw), line)
        << "the measure line stays on the screen";
  }
  // A measure tied to the window has no curves to choose from.
  PlotObject loose;
  loose.type = kPlotObjectMeasureV;
  loose.anchors[0] = 1234;
  MoveMeasureEndToCurve(c.doc, loose, 0, 1, kEditDraw);
  EXPECT_EQ(loose.panel, -1);
  EXPECT_EQ(loose.anchors[0], 1234);
}

TEST_F(ObjectEditTest, APolygonOfOnePointLeavesNothing) {
  const std::size_t index = Objects().size();
  BeginPolyObject(c.doc, 0, Device(0, 1, 1), kEditDraw);
  EXPECT_EQ(ObjectUndoLabel(c.doc, false), "Add Poly");
  EXPECT_FALSE(FinishPolyObject(c.doc, index));
  EXPECT_TRUE(Objects().empty());
  EXPECT_TRUE(ObjectUndoLabel(c.doc, false).empty()) << "and no undo step";
  // Two clicks on one spot and a third elsewhere: the repeat is dropped, the figure closed.
  PlotObject& poly = BeginPolyObject(c.doc, 0, Device(0, 1, 1), kEditDraw);
  AddPolyPoint(c.doc, poly, Device(0, 1, 1), kEditDraw);
  AddPolyPoint(c.doc, poly, Device(0, 6, 9), kEditDraw);
  MoveLastPolyPoint(c.doc, poly, Device(0, 9, 2), kEditDraw);
  ASSERT_TRUE(FinishPolyObject(c.doc, 0));
  ASSERT_EQ(Objects()[0].points.size(), 3u);
  EXPECT_EQ(Objects()[0].points[2], Objects()[0].points[0]);
}

TEST_F(ObjectEditTest, ChangeObjectIsOneStepAndStylesTheNextObject) {
  CCirDoc circuit;
  c.doc.circuit = &circuit;
  Box(0, 1, 1, 3, 3).style.flags |= kPlotObjectSelected;
  PlotObject edited = Objects()[0];
  EXPECT_FALSE(ChangeObject(c.doc, 0, edited)) << "nothing differs";
  EXPECT_TRUE(c.doc.objectHistory.undo.empty());
  edited.style.flags = 0;
  EXPECT_FALSE(ChangeObject(c.doc, 0, edited)) << "the selection is not an edit";
  edited.style.colour = 9;
  edited.style.fillColour = 11;
  edited.style.fillPattern = 4;
  edited.style.weight = 3;
  ASSERT_TRUE(ChangeObject(c.doc, 0, edited));
  EXPECT_EQ(ObjectUndoLabel(c.doc, false), "Change Object");
  EXPECT_TRUE(Objects()[0].style.flags & kPlotObjectSelected) << "still selected";
  EXPECT_EQ(Objects()[0].style.fillPattern, 4);
  const DrawStyle& defaults = circuit.styles.defaultObject;
  EXPECT_EQ(defaults.color, 9);
  EXPECT_EQ(defaults.fillColor, 11);
  EXPECT_EQ(defaults.fillPattern, 4);
  EXPECT_EQ(defaults.width, 3);
  EXPECT_TRUE(circuit.IsDirty());
  EXPECT_EQ(Box(0, 4, 4, 6, 6).style.fillColour, 11) << "the next box is drawn alike";
  // A line gives its border but not its (absent) fill to the defaults.
  const PointValue a = Device(0, 1, 5), b = Device(0, 4, 8);
  AddPlotObject(c.doc, 0, kPlotObjectLine, 0, RectValue{a.x, a.y, b.x, b.y}, kEditDraw);
  PlotObject line = Objects().back();
  const std::uint8_t drawnIn = line.style.colour;
  line.style.colour = 2;
  line.style.fillColour = 5;
  ASSERT_TRUE(ChangeObject(c.doc, Objects().size() - 1, line));
  EXPECT_EQ(defaults.color, 2);
  EXPECT_EQ(defaults.fillColor, 11);
  ASSERT_TRUE(UndoObjectEdit(c.doc));
  EXPECT_EQ(Objects().back().style.colour, drawnIn) << "undone";
  // A tag gives its text's font and colour to the next measures and tags.
  AddPlotObject(c.doc, 0, kPlotObjectTag, 0, RectValue{a.x, a.y, b.x, b.y}, kEditDraw);
  PlotObject tag = Objects().back();
  tag.font.colour = 9;
  tag.font.height = 14;
  ASSERT_TRUE(ChangeObject(c.doc, Objects().size() - 1, tag));
  EXPECT_EQ(circuit.styles.defaultObjectFont, tag.font);
  c.doc.circuit = nullptr;
}

}  // namespace
}  // namespace qv
