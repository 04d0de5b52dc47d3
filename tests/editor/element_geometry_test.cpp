// Element bounds, hit tests under a point, text rectangles and the extent of a page.
#include <gtest/gtest.h>

#include "editor/element_geometry.h"
#include "editor/graphic_objects.h"
#include "editor/text_layout.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;

// The part stands at grid (10,5), which is (80,40) in fine units at 8 to a grid step. Unturned,
// the shape's rectangle is added to that point: 80 to 80 + 48 across, 40 - 4 to 40 + 4 down.
// Rotation 1 points the long side down, 2 to the left, 3 up. The shape is symmetric about its pin
// axis, so a flip across that axis would not show in these boxes.
TEST(ElementBounds, PartsTurnWithTheirOrientation) {
  Drawing d;
  // The shape's rectangle (0,-4)-(48,4) and its pins at 0 and 48 fine units.
  struct Case {
    int rotation;
    GridRect bounds;
  };
  const Case cases[] = {
      {0, {80, 36, 128, 44}},  {1, {76, 40, 84, 88}},  {2, {32, 36, 80, 44}},
      {3, {76, -8, 84, 40}},   {4, {80, 36, 128, 44}}, {6, {32, 36, 80, 44}},
  };
  for (const Case& c : cases) {
    CircuitElement& part = d.Part(*d.lib.resistor, 10, 5, c.rotation);
    EXPECT_EQ(GetElementBounds(part), c.bounds) << "rotation " << c.rotation;
    const GridRect& b = GetElementBounds(part);
    if (c.rotation == 1) {
      EXPECT_EQ(b.Width(), 8) << "a quarter turn swaps width and height";
    }
  }
}

TEST(ElementBounds, CachedUntilMarkedStale) {
  Drawing d;
  CircuitElement& part = d.Part(*d.lib.resistor, 10, 5);
  // A copy, so the comparison below still has the old box if the cached one is rewritten.
  const GridRect first = GetElementBounds(part);
  part.x1 = 20;
  EXPECT_EQ(GetElementBounds(part), first) << "not recomputed while fresh";
  // Writing x1 directly leaves the cached box as it was, so code that moves an element has to mark
  // it stale. The left side then becomes 20 * 8 = 160.
  MarkElementStale(part);
  EXPECT_EQ(GetElementBounds(part).left, 160);
}

TEST(ElementBounds, PartWithoutShapeWiresAndThinRectangles) {
  Drawing d;
  // The part stands at (24,32) fine. Without a shape its box is 100 wide to the right of that
  // point and 20 high above it.
  EXPECT_EQ(GetElementBounds(d.Part(*d.lib.ground, 3, 4)), (GridRect{24, 12, 124, 32}));
  CircuitElement& wide = d.Wire(1, 1, 9, 1);
  // Half the weight goes on all four sides, the ends included: 8 - 2 = 6, 72 + 2 = 74, 8 + 2 = 10.
  wide.style.weight = 4;
  EXPECT_EQ(GetElementBounds(wide), (GridRect{6, 6, 74, 10}));
  // Narrower than 4: 2 more on the left or top, 3 on the right or bottom.
  CircuitElement& thin = d.Wire(1, 1, 9, 1);
  // Half of 1 is 0 in integers, which leaves no height, so the minimum widening applies: 8 - 2 = 6
  // and 8 + 3 = 11. The length stays 8 to 72.
  thin.style.weight = 1;
  EXPECT_EQ(GetElementBounds(thin), (GridRect{8, 6, 72, 11}));
  CircuitElement& vertical = d.Wire(2, 0, 2, 5);
  EXPECT_EQ(GetElementBounds(vertical), (GridRect{14, 0, 19, 40}));
}

TEST(HitTest, WiresAndLines) {
  Drawing d;
  CircuitElement& h = d.Wire(0, 2, 10, 2);  // y = 16 fine
  // The bounds of this wire run from y = 14 to 19, yet y = 13 still hits: the hit test reaches
  // slightly past the bounds.
  h.style.weight = 1;
  struct Case {
    GridPoint p;
    bool hit;
  };
  // A horizontal wire of width 1 is hit within its widened rectangle.
  for (const Case& c : {Case{{40, 16}, true}, Case{{40, 15}, true}, Case{{40, 17}, true}, Case{{40, 13}, true},
                        Case{{40, 12}, false}, Case{{40, 21}, false}})
    EXPECT_EQ(HitTestElement(h, c.p), c.hit) << c.p.x << "," << c.p.y;
  // A diagonal one near its line: the squares of half-size width / 2 + 2 around the
  // stepped points (right and bottom edges excluded).
  CircuitElement& diagonal = d.Wire(0, 0, 10, 10);
  // The half-size is 2 / 2 + 2 = 3. The square around (40,40) covers 37 to 42, so (42,38) is
  // inside, while (43,37) lies outside it and outside the squares of the neighbouring points.
  diagonal.style.weight = 2;
  for (const Case& c : {Case{{40, 40}, true}, Case{{42, 38}, true}, Case{{38, 42}, true}, Case{{43, 37}, false},
                        Case{{37, 43}, false}, Case{{40, 46}, false}, Case{{34, 40}, false}})
    EXPECT_EQ(HitTestElement(diagonal, c.p), c.hit) << c.p.x << "," << c.p.y;
}

// The reach c is width / 2 + 2 in integers, giving 2 for width 1 and 5 for width 6. Each line
// starts at (0,0). At the end point (20,20) with c = 2 the square covers 18 to 21, so (21,21) hits
// and (22,22) misses.
TEST(HitTest, LineHitTestAtTheWidth) {
  struct Case {
    GridPoint p;
    int x2, y2, width;
    bool hit;
  };
  const Case cases[] = {
      // Across a 45-degree line of width 1 (c = 2): one unit off each way hits, three miss.
      {{11, 9}, 20, 20, 1, true}, {{9, 11}, 20, 20, 1, true}, {{13, 7}, 20, 20, 1, false}, {{7, 13}, 20, 20, 1, false},
      // A shallow line at x = 30 (y = 15 on the line).
      {{30, 15}, 60, 30, 1, true}, {{30, 13}, 60, 30, 1, true}, {{30, 17}, 60, 30, 1, true},
      {{30, 18}, 60, 30, 1, false}, {{30, 11}, 60, 30, 1, false},
      // Wider lines reach farther: width 6 gives c = 5.
      {{30, 19}, 60, 30, 6, true}, {{30, 24}, 60, 30, 6, false},
      // Beyond the end points.
      {{21, 21}, 20, 20, 1, true}, {{22, 22}, 20, 20, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineHitTest(c.p, 0, 0, c.x2, c.y2, c.width), c.hit) << c.p.x << "," << c.p.y << " w" << c.width;
}

TEST(HitTest, HollowRectanglesAndFilledDiamonds) {
  Drawing d;
  CircuitElement& box = d.Graphic(kObjectRectangle, 0, 0, 10, 10);
  box.style.weight = 1;
  // The default colour as a fill means no fill, so the inside takes no hits.
  box.style.fillColour = kDefaultColour;
  EXPECT_TRUE(HitTestElement(box, {2, 40}));    // on the left side
  EXPECT_FALSE(HitTestElement(box, {40, 40}));  // inside, away from the sides
  box.style.fillColour = 3;
  box.boundsStale = 1;
  EXPECT_TRUE(HitTestElement(box, {40, 40}));
  CircuitElement& diamond = d.Graphic(kObjectDiamond, 0, 0, 10, 10);
  diamond.style.weight = 1;
  diamond.style.fillColour = 4;
  EXPECT_TRUE(HitTestElement(diamond, {40, 40}));
  // The diamond's corners lie 40 units from its centre (40,40). This point is 34 + 34 = 68 away
  // counted along both axes, well outside.
  EXPECT_FALSE(HitTestElement(diamond, {6, 6}));  // a corner of the box, outside the diamond
  // Nothing is marked stale here, yet the next result changes: the diamond's fill is read at each
  // hit test.
  diamond.style.fillColour = kDefaultColour;
  EXPECT_FALSE(HitTestElement(diamond, {40, 40}));
  EXPECT_TRUE(HitTestElement(diamond, {40, 1}));   // its top corner
}

TEST(Texts, GridTextsAndFlags) {
  Drawing d;
  GridTextRecord& plain = d.Text("OUT", 4, 3);
  // At this font height the fixed measure gives 6 units a character and 12 a line, so the text at
  // (32,24) ends at 32 + 3 * 6 = 50 and 24 + 12 = 36.
  plain.font.height = 10;
  EXPECT_EQ(GridTextRect(plain, test::FixedTextMeasure()), (GridRect{32, 24, 50, 36}));
  GridTextRecord& flag = d.Text("OUT", 4, 3);
  flag.font.height = 10;
  flag.flags = kGridTextFlag;
  const GridRect f = GridTextRect(flag, test::FixedTextMeasure());
  EXPECT_EQ(f, (GridRect{26, 18, 57, 43})) << "the flag's box: 6 on the left and top, 7 on the right and bottom";
  GridTextRecord& formula = d.Text("=2*3", 1, 1);
  // With a result, the leading "=" is dropped and the result is appended after another "=".
  // Without one, the text shows as it was typed.
  formula.resultText = "6";
  EXPECT_EQ(GridTextDisplayText(formula), "2*3=6");
  formula.resultText.clear();
  EXPECT_EQ(GridTextDisplayText(formula), "=2*3");
  // The widest line sets the width, 3 * 6 = 18, and the two lines make the height 24.
  GridTextRecord& lines = d.Text("A\r\nBCD", 0, 0);
  lines.font.height = 10;
  EXPECT_EQ(GridTextRect(lines, test::FixedTextMeasure()), (GridRect{0, 0, 18, 24}));
}

TEST(Texts, LinesAndTurnedBlocks) {
  // A CR LF pair is one break and a lone CR is another. A break at the very end adds no line, and
  // an empty text still counts as one.
  EXPECT_EQ(SplitTextLines("a\r\nb\rc").size(), 3u);
  EXPECT_EQ(SplitTextLines("a\nb\n").size(), 2u);
  EXPECT_EQ(SplitTextLines("").size(), 1u);
  EXPECT_EQ(RotatedTextRect({10, 10}, 30, 12, 0), (GridRect{10, 10, 40, 22}));
  // The anchor (10,10) stays a corner of the block while the block swings around it. Turned left,
  // the 30 units of length run up from y = 10 to -20.
  EXPECT_EQ(RotatedTextRect({10, 10}, 30, 12, kTextTurnLeft), (GridRect{10, -20, 22, 10}));
  EXPECT_EQ(RotatedTextRect({10, 10}, 30, 12, kTextTurnRight), (GridRect{-2, 10, 10, 40}));
  EXPECT_EQ(RotatedTextRect({10, 10}, 30, 12, kTextUpsideDown), (GridRect{-20, -2, 10, 10}));
}

TEST(ObjectsExtent, EmptyPagesAndTexts) {
  Drawing d;
  AttributeTextCache cache;
  const ObjectsExtent none = GetObjectsExtent(d.doc.circuit, 0, 0, test::FixedTextMeasure(), cache);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.world, GridRect{});
  CircuitElement& part = d.Part(*d.lib.resistor, 10, 5);
  AttributeRecord& name = *d.doc.circuit.NewAttribute(part);
  SetAttributeNodeKeyValue(&name, kAttrPart, "R1");
  name.displayFlags = kAttrShowValue;
  name.offsetX = 0;
  // Offsets are in fine units from the part's own point: 40 - 20 = 20 is the top of the name.
  name.offsetY = -20;
  name.font.height = 10;
  d.Text("IN", 30, 2).font.height = 10;
  const ObjectsExtent extent = GetObjectsExtent(d.doc.circuit, 0, 0, test::FixedTextMeasure(), cache);
  ASSERT_TRUE(extent.found);
  // The part (80,36)-(128,44), its name at (80,20)-(92,32), the text (240,16)-(252,28).
  EXPECT_EQ(extent.fine, (GridRect{80, 16, 252, 44}));
  // The world extent is the fine one divided by 8 and rounded outwards: 252 / 8 = 31.5 becomes 32,
  // and 44 / 8 = 5.5 becomes 6.
  EXPECT_EQ(extent.world, (GridRect{10, 2, 32, 6}));
  EXPECT_FALSE(GetObjectsExtent(d.doc.circuit, 0, kExtentSelectedOnly, test::FixedTextMeasure(), cache).found);
  EXPECT_TRUE(UpdatePageExtent(d.doc.circuit, 0, test::FixedTextMeasure(), cache));
  // The result tells whether the stored extent changed, so a second call on the same drawing
  // returns false.
  EXPECT_FALSE(UpdatePageExtent(d.doc.circuit, 0, test::FixedTextMeasure(), cache));
  EXPECT_EQ(d.doc.circuit.pages[0].extent, extent.world);
}

TEST(ObjectsExtent, AttributeTextsRemeasuredAfterAChange) {
  Drawing d;
  AttributeTextCache cache;
  CircuitElement& part = d.Part(*d.lib.resistor, 0, 0);
  AttributeRecord& value = *d.doc.circuit.NewAttribute(part);
  SetAttributeNodeKeyValue(&value, kAttrValue, "1K");
  value.displayFlags = kAttrShowValue;
  value.font.height = 10;
  EXPECT_EQ(cache.Texts(part, test::FixedTextMeasure()).front().rect.right, 12);
  SetAttributeValue(d.doc.circuit, part, kAttrValue, "100K");
  // The same cache is asked again, so the new value must replace the stored measurement: 4
  // characters make 24 where 2 made 12.
  EXPECT_EQ(cache.Texts(part, test::FixedTextMeasure()).front().rect.right, 24);
  EXPECT_EQ(cache.Texts(part, test::FixedTextMeasure()).front().text, "100K");
}

}  // namespace
}  // namespace qv
