// Graphic and text objects over plots: styles of new objects, window and panel anchoring,
// polygon points at the plot's edges, hit bands, snapping to curve points, moving,
// deleting and recolouring, and texts that show an expression's value.
#include <gtest/gtest.h>

#include "plot/plot_labels.h"
#include "plot/plot_objects.h"
#include "plot/value_mapping.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

const RectValue kDraw{0, 0, 800, 600};

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two curves in one plot group and a third in another: y = i and y = 2 i.
    c.AddPanel(1, 0, 10, 0, 20);
    c.AddPanel(1, 0, 10, 0, 20);
    c.AddPanel(2, 0, 10, 0, 20);
    c.Begin();
    c.Branch(11, [](int panel, int i) {
      return std::pair<double, double>{static_cast<double>(i), panel == 1 ? 2.0 * i : static_cast<double>(i)};
    });
    c.Layout();
    PlotObjectsOf(c.doc).reserve(16);  // the tests hold references to the objects they add
  }
  PointValue Device(int panel, double x, double y) {
    const PlotPanel& p = c.doc.Panel(panel);
    return PointValue{ValueToPixel(p, kAxisX, x), ValueToPixel(p, kAxisY, y)};
  }
  PlotObject& Add(int type, int panel, RectValue device) { return AddPlotObject(c.doc, 0, type, panel, device, kDraw); }
  StoredCurves c;
};

TEST(ObjectStyleTest, NewObjectsAlwaysShowSomething) {
  struct Case {
    int type;
    std::uint8_t colour, fill;
    std::uint8_t wantColour, wantFill;
  } cases[] = {
      {kPlotObjectRectangle, 74, 74, 4, 74},  // a closed figure with neither colour gets a border
      {kPlotObjectRectangle, 74, 9, 74, 9},   // a filled one keeps no border
      {kPlotObjectLine, 74, 9, 4, 74},        // lines are never filled
      {kPlotObjectLine, 2, 74, 2, 74},
      {kPlotObjectText, 74, 74, 74, 74},      // a text keeps the defaults
      {kPlotObjectMeasureH, 3, 5, 3, 74},
      {kPlotObjectPicture, 2, 3, 74, 74},
  };
  for (const Case& k : cases) {
    const ObjectStyle defaults{2, 1, k.colour, k.fill, 3, 0x01};
    const ObjectStyle s = StyleForNewObject(k.type, defaults);
    EXPECT_EQ(s.colour, k.wantColour) << "type " << k.type;
    EXPECT_EQ(s.fillColour, k.wantFill) << "type " << k.type;
    EXPECT_EQ(s.flags, 0) << "a new object is not selected";
  }
}

TEST_F(ObjectTest, AWindowObjectKeepsItsPlaceWhenTheWindowIsResized) {
  PlotObject& o = Add(kPlotObjectRectangle, -1, RectValue{400, 150, 600, 300});
  EXPECT_DOUBLE_EQ(o.anchors[0], 5000.0);
  EXPECT_DOUBLE_EQ(o.anchors[1], 2500.0);
  const test::FixedTextMeasure& text = c.text;
  const RectValue larger = ObjectDeviceRect(c.doc, o, RectValue{0, 0, 1000, 400}, text);
  EXPECT_EQ(larger, (RectValue{500, 100, 750, 200}));
  // A panel past those in use counts as the window too.
  o.panel = o.panel2 = 7;
  EXPECT_EQ(ObjectDeviceRect(c.doc, o, kDraw, text), RectValue{}) << "an object of a missing panel has no rectangle";
}

TEST_F(ObjectTest, PolygonPointsAtMinAndMaxLieOutsideTheDrawing) {
  const PlotObjectPoint minX{0, 1, 0, 2};
  PointValue p = PolyPointToDevice(c.doc, 0, minX, kDraw);
  EXPECT_EQ(p.x, -100);
  EXPECT_EQ(p.y, -100) << "MAX on Y is above the top";
  // An X axis that runs from high to low swaps MIN and MAX.
  c.doc.Panel(0).span[kAxisX] = -10;
  p = PolyPointToDevice(c.doc, 0, minX, kDraw);
  EXPECT_EQ(p.x, kDraw.right + 100);
}

TEST_F(ObjectTest, AThinLineIsHitWithinFourUnits) {
  const PointValue a = Device(0, 2, 10), b = Device(0, 8, 10);
  PlotObject& line = Add(kPlotObjectLine, 0, RectValue{a.x, a.y, b.x, b.y});
  const test::FixedTextMeasure& text = c.text;
  const int mid = (a.x + b.x) / 2;
  EXPECT_TRUE(HitTestObject(c.doc, line, PointValue{mid, a.y + 4}, kDraw, text));
  EXPECT_FALSE(HitTestObject(c.doc, line, PointValue{mid, a.y + 5}, kDraw, text));
  line.style.flags |= kPlotObjectHidden;
  EXPECT_FALSE(HitTestObject(c.doc, line, PointValue{mid, a.y}, kDraw, text)) << "hidden objects are never hit";
  // A selected wide object is hit 2 units outside its bounds, an unselected one is not.
  PlotObject& box = Add(kPlotObjectRectangle, 0, RectValue{100, 100, 200, 200});
  EXPECT_FALSE(HitTestObject(c.doc, box, PointValue{202, 150}, kDraw, text));
  box.style.flags |= kPlotObjectSelected;
  EXPECT_TRUE(HitTestObject(c.doc, box, PointValue{202, 150}, kDraw, text));
  EXPECT_EQ(ObjectAt(c.doc, PointValue{150, 150}, kDraw, text), 1);
}

TEST_F(ObjectTest, TheNearestDataPointIsSearchedInThePlotGroup) {
  NearestDataPoint found;
  // Near the second curve's point (4, 8): found there, not on the first curve.
  PointValue target = Device(1, 4, 8);
  target.x += 1;
  EXPECT_EQ(FindNearestDataPoint(c.doc, 0, false, target, found), 1);
  EXPECT_DOUBLE_EQ(found.x, 4.0);
  EXPECT_DOUBLE_EQ(found.y, 8.0);
  // Only the given panel.
  EXPECT_EQ(FindNearestDataPoint(c.doc, 0, true, target, found), 0);
  EXPECT_EQ(found.panel, 0);
  // The third curve lies in another group: never found from the first.
  FindNearestDataPoint(c.doc, 0, false, Device(2, 9, 9), found);
  EXPECT_NE(found.panel, 2);
  // An exact hit of the first curve ends the search even though the second curve shares the point (0, 0).
  FindNearestDataPoint(c.doc, 0, false, Device(0, 0, 0), found);
  EXPECT_EQ(found.panel, 0);
  EXPECT_EQ(found.point, 0);
}

TEST_F(ObjectTest, AMeasureMadeByTheMouseSnapsBothEndsToCurvePoints) {
  const PointValue a = Device(0, 2, 2), b = Device(1, 6, 12);
  PlotObject& m = Add(kPlotObjectMeasureH, 0, RectValue{a.x + 2, a.y - 1, b.x - 3, b.y + 2});
  EXPECT_EQ(m.anchors[0], 2.0);
  EXPECT_EQ(m.anchors[1], 2.0);
  EXPECT_EQ(m.anchors[2], 6.0);
  EXPECT_EQ(m.anchors[3], 12.0);
  EXPECT_EQ(m.panel, 0);
  EXPECT_EQ(m.panel2, 1);
  EXPECT_EQ(m.alias2, c.doc.Panel(1).alias);
  EXPECT_TRUE(m.styleFlags & kPlotObjectLocked);
  // The measure line sits halfway between the mouse's two Y positions.
  const double middle = PixelToValue(c.doc.Panel(0), kAxisY, (b.y + 2) - ((b.y + 2) - (a.y - 1)) / 2);
  EXPECT_NEAR(m.measure, middle, 1e-12);
  // A tag snaps its point and keeps its text where the mouse let go.
  const PlotObject& tag = Add(kPlotObjectTag, 0, RectValue{a.x + 1, a.y + 1, 500, 100});
  EXPECT_EQ(tag.anchors[0], 2.0);
  EXPECT_NEAR(tag.anchors[2], PixelToValue(c.doc.Panel(0), kAxisX, 500), 1e-12);
}

TEST_F(ObjectTest, MovingSelectedObjectsShiftsThemOnTheScreen) {
  const test::FixedTextMeasure& text = c.text;
  PlotObject& box = Add(kPlotObjectRectangle, 0, RectValue{100, 100, 200, 200});
  Add(kPlotObjectEllipse, -1, RectValue{300, 300, 400, 400});
  const RectValue before = ObjectDeviceRect(c.doc, box, kDraw, text);
  box.style.flags |= kPlotObjectSelected;
  EXPECT_EQ(MoveSelectedObjects(c.doc, 10, -20, kDraw, text), 1);
  const RectValue after = ObjectDeviceRect(c.doc, PlotObjectsOf(c.doc)[0], kDraw, text);
  EXPECT_EQ(after, (RectValue{before.left + 10, before.top - 20, before.right + 10, before.bottom - 20}));
  EXPECT_EQ(ObjectDeviceRect(c.doc, PlotObjectsOf(c.doc)[1], kDraw, text), (RectValue{300, 300, 400, 400}));
  EXPECT_EQ(DeleteSelectedObjects(c.doc), 1);
  ASSERT_EQ(PlotObjectsOf(c.doc).size(), 1u);
  EXPECT_EQ(PlotObjectsOf(c.doc)[0].type, kPlotObjectEllipse);
}

TEST_F(ObjectTest, DeleteObjectsCanKeepTypedOnes) {
  Add(kPlotObjectLine, 0, RectValue{1, 1, 2, 2});
  PlotObjectsOf(c.doc).push_back(PlotObject{});
  EXPECT_TRUE(DeleteObjects(c.doc, true));
  ASSERT_EQ(PlotObjectsOf(c.doc).size(), 1u);
  EXPECT_FALSE(DeleteObjects(c.doc, true));
  EXPECT_TRUE(DeleteObjects(c.doc, false));
  EXPECT_TRUE(PlotObjectsOf(c.doc).empty());
}

TEST_F(ObjectTest, ANewColourReachesATextsFontOnly) {
  PlotObject& text = AddTextObject(c.doc, "note", 1, 1, 0);
  PlotObject& filled = Add(kPlotObjectRectangle, 0, RectValue{1, 1, 5, 5});
  filled.style.fillColour = 9;
  PlotObject& open = Add(kPlotObjectRectangle, 0, RectValue{1, 1, 5, 5});
  const std::uint8_t textBorder = text.style.colour, textFill = text.style.fillColour;
  for (PlotObject* o : {&text, &filled, &open}) o->style.flags |= kPlotObjectSelected;
  EXPECT_EQ(ChangeSelectedObjectsColour(c.doc, 12), 3);
  std::vector<PlotObject>& all = PlotObjectsOf(c.doc);
  EXPECT_EQ(all[0].font.colour, 12);
  EXPECT_EQ(all[0].style.colour, textBorder);
  EXPECT_EQ(all[0].style.fillColour, textFill);
  EXPECT_EQ(all[1].style.colour, 12);
  EXPECT_EQ(all[1].style.fillColour, 12);
  EXPECT_EQ(all[2].style.colour, 12);
  EXPECT_EQ(all[2].style.fillColour, kPlotNoColour) << "an unfilled figure stays unfilled";
}

TEST(ObjectTextTest, ATextBeginningWithEqualsShowsTheExpressionsValue) {
  PlotObject o;
  o.type = kPlotObjectText;
  o.text = "=2*3+1";
  EXPECT_EQ(ObjectDisplayText(o), "7");
  EXPECT_EQ(o.text, "=2*3+1");
  o.text = "plain = text";
  EXPECT_EQ(ObjectDisplayText(o), "plain = text");
}

}  // namespace
}  // namespace qv
