// Texts kept clear of a drawing: generated parts' attribute texts moved off symbols, wires
// and each other, and a label placed on a side of a part its name does not take.
#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/element_geometry.h"
#include "editor/text_placement.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

AttributeRecord& Shown(test::Drawing& d, CircuitElement& part, int key, const std::string& value, int dx, int dy) {
  AttributeRecord* a = SetAttributeValue(d.doc.circuit, part, key, std::string_view(value));
  a->displayFlags = kAttrShowValue;
  a->offsetX = dx;
  a->offsetY = dy;
  return *a;
}

// Every shown text of the parts on page 0, measured.
std::vector<GridRect> TextRects(CCirDoc& doc, const TextMeasure& measure) {
  std::vector<GridRect> rects;
  for (CircuitElement& e : doc.circuit.elements)
    for (const AttributeRecord& a : e.attributes)
      if (a.displayFlags & kAttrShowValue) rects.push_back(MeasureAttributeText(e, a, measure));
  return rects;
}

bool Overlap(const GridRect& a, const GridRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(EstimatedTextMeasure, SizesFromTheFontHeightAlone) {
  const TextMeasure measure = EstimatedTextMeasure();
  EXPECT_EQ(measure(FontSpec{-10, 0, 0, 0}, "R12").width, 21);
  EXPECT_EQ(measure(FontSpec{-10, 0, 0, 0}, "R12").height, 12);
  EXPECT_EQ(measure(FontSpec{0, 0, 0, 0}, "").width, 0);
  EXPECT_EQ(measure(FontSpec{0, 0, 0, 0}, "x").height, 16);  // 13 when the font names none
}

// Two resistors side by side whose names were put on each other's symbol and on each
// other (as a template laid next to another does): afterwards no text overlaps a symbol
// or another text, and a text that was clear stays where it was.
TEST(SpreadAttributeTexts, GeneratedTextsLeaveSymbolsAndEachOther) {
  test::Drawing d;
  CircuitElement& r1 = d.Part(*d.lib.resistor, 10, 10);
  CircuitElement& r2 = d.Part(*d.lib.resistor, 16, 10);
  Shown(d, r1, kAttrPart, "R1", 50, -4);        // over R2's body
  Shown(d, r2, kAttrPart, "R2", 2, -4);          // over its own body, where R1's name is
  AttributeRecord& clear = Shown(d, r1, kAttrValue, "1K", 16, -30);  // well above: clear
  d.Text("VP", 11, 12);                          // a label under R1
  Shown(d, r1, kAttrModel, "RM1", 16, 12);       // over the label
  const TextMeasure measure = EstimatedTextMeasure();
  const int moved = SpreadAttributeTexts(d.doc.circuit, 0, {&r1, &r2}, measure);
  EXPECT_EQ(moved, 3);
  EXPECT_EQ(clear.offsetX, 16);
  EXPECT_EQ(clear.offsetY, -30);
  const std::vector<GridRect> texts = TextRects(d.doc, measure);
  const GridRect label = GridTextRect(d.doc.circuit.gridTexts.front(), measure);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_FALSE(Overlap(texts[i], ComputeElementBounds(r1))) << i;
    EXPECT_FALSE(Overlap(texts[i], ComputeElementBounds(r2))) << i;
    EXPECT_FALSE(Overlap(texts[i], label)) << i;
    for (std::size_t j = i + 1; j < texts.size(); ++j) EXPECT_FALSE(Overlap(texts[i], texts[j])) << i << " " << j;
  }
  // Texts stay near their parts (within the search rings around the symbol).
  for (const GridRect& t : texts) EXPECT_LT(std::abs(t.top - 80), 80);
}

// A label beside a horizontal part goes below it unless its name stands there, then
// above; beside a vertical part to the right, else to the left.
TEST(PlaceBesidePart, TakesTheSideTheNameLeavesFree) {
  test::Drawing d;
  const CircuitElement& flat = d.Part(*d.lib.resistor, 10, 10);
  const GridRect body = ComputeElementBounds(flat);
  const GridPoint below = PlaceBesidePart(flat, 30, 12, {});
  EXPECT_GT(below.y, body.bottom);
  const GridRect nameBelow{body.left, body.bottom, body.right, body.bottom + 20};
  const GridPoint above = PlaceBesidePart(flat, 30, 12, {nameBelow});
  EXPECT_LT(above.y + 12, body.top + 1);
  const CircuitElement& upright = d.Part(*d.lib.resistor, 30, 10, 1);
  const GridRect side = ComputeElementBounds(upright);
  const GridPoint right = PlaceBesidePart(upright, 30, 12, {});
  EXPECT_GT(right.x, side.right);
  const GridPoint left = PlaceBesidePart(upright, 30, 12, {GridRect{side.right, side.top, side.right + 40, side.bottom}});
  EXPECT_LT(left.x + 30, side.left + 1);
}

}  // namespace
}  // namespace qv
