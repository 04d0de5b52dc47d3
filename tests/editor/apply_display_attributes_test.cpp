// Apply Display Attributes: a selected part's attribute places, flags, fonts and display
// options go to the parts of its component (places only in the same rotation unless All
// Rotations), a selected wire gives only its colour to the other wires, and the
// description names the part and the component in the plural.
#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "editor/apply_display_attributes.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

class ApplyDisplayTest : public ::testing::Test {
 protected:
  CircuitElement& Resistor(const char* name, int x, int rotation) {
    CircuitElement& r = d.Part(*d.lib.resistor, x, 10, rotation);
    SetAttributeValue(d.doc.circuit, r, kAttrPart, std::string_view(name));
    SetAttributeValue(d.doc.circuit, r, kAttrValue, std::string_view("1k"));
    return r;
  }
  test::Drawing d;
};

TEST_F(ApplyDisplayTest, PartsOfTheComponentTakeThePlacesInTheirRotation) {
  CircuitElement& source = Resistor("R1", 10, 0);
  CircuitElement& same = Resistor("R2", 20, 0);
  CircuitElement& turned = Resistor("R3", 30, 1);
  AttributeRecord* value = FindAttribute(&source, kAttrValue);
  value->offsetX = 12;
  value->offsetY = -7;
  value->displayFlags |= kAttrShowValue;
  value->font.height = 18;
  source.showCurrent = 1;
  same.showCurrent = 0;
  EXPECT_EQ(ApplyDisplayDescription(source), "Apply Display Properties of R1 to all Test Resistors");
  ApplyDisplayAttributes(d.doc, source, DisplayAttributeChoices{});
  const AttributeRecord* copied = FindAttribute(&same, kAttrValue);
  EXPECT_EQ(copied->offsetX, 12);
  EXPECT_EQ(copied->offsetY, -7);
  EXPECT_TRUE(copied->displayFlags & kAttrShowValue);
  EXPECT_EQ(copied->font.height, 18);
  EXPECT_EQ(same.showCurrent, 1);
  const AttributeRecord* kept = FindAttribute(&turned, kAttrValue);
  EXPECT_EQ(kept->offsetX, 0) << "another rotation keeps its place";
  EXPECT_EQ(kept->font.height, 18) << "but takes the font";
  DisplayAttributeChoices all;
  all.allRotations = true;
  ApplyDisplayAttributes(d.doc, source, all);
  EXPECT_EQ(FindAttribute(&turned, kAttrValue)->offsetX, 12);
}

TEST_F(ApplyDisplayTest, AWireGivesOnlyItsColour) {
  CircuitElement& w1 = d.Wire(0, 0, 10, 0);
  CircuitElement& w2 = d.Wire(0, 5, 10, 5);
  w1.style.colour = 9;
  w1.style.flags = 1;  // selected
  w2.style.colour = 2;
  DisplayAttributeChoices none{false, false, true, false};
  EXPECT_EQ(ApplyDisplayDescription(w1), "Apply Display Properties of Selected Wire to all Wires");
  ApplyDisplayAttributes(d.doc, w1, none);
  EXPECT_EQ(w2.style.colour, 9);
  EXPECT_EQ(w2.style.flags, 0) << "the selection stays with the selected wire";
}

}  // namespace
}  // namespace qv
