// Change Attribute on many parts: the types and names offered, Add that leaves an
// existing value alone, Delete, Change, the show flags and the display items, one undo
// step.
#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "editor/change_attribute.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

// Exercises Change Attribute without its dialog: the queries that tell which part types and names
// can be chosen, and ApplyChangeAttribute, which carries out one action on a given list of parts.
// The drawing belongs to the fixture and is new for each test; the tests keep references to its
// parts and read attributes and flags straight from them. The calls in the second test build on
// one another, so their order matters: the TOL that Add gives r1 is what Delete takes away at the
// end.
class ChangeAttributeTest : public ::testing::Test {
 protected:
  CircuitElement& Resistor(const char* name, const char* value, int x) {
    CircuitElement& r = d.Part(*d.lib.resistor, x, 10);
    SetAttributeValue(d.doc.circuit, r, kAttrPart, std::string_view(name));
    SetAttributeValue(d.doc.circuit, r, kAttrValue, std::string_view(value));
    return r;
  }
  test::Drawing d;
};

TEST_F(ChangeAttributeTest, TypesAndNamesOffered) {
  CircuitElement& r1 = Resistor("R1", "1k", 10);
  SetAttributeValue(d.doc.circuit, r1, AttributeKeyRef("TOL"), std::string_view("5%"));
  d.Part(*d.lib.ground, 40, 10);
  // Type 2 is the fixture's resistor; the ground has type 18.
  EXPECT_EQ(ChangeAttributeTypes(d.doc), (std::vector<int>{2})) << "a ground is not simulated: not offered";
  const std::vector<CircuitElement*> parts = PartsOfTypes(d.doc, {2});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(ChangeAttributeNames(parts, kChangeDelete), (std::vector<std::string>{"TOL"}))
      << "neither PART nor the type's default attributes";
  // VALUE can be changed though not deleted. PART is left out here too: one value given to many
  // parts would give them all the same name.
  EXPECT_EQ(ChangeAttributeNames(parts, kChangeValue), (std::vector<std::string>{"VALUE", "TOL"}));
  EXPECT_EQ(ChangeAttributeNames(parts, kChangeShowName), (std::vector<std::string>{"PART", "VALUE", "TOL"}));
  // Add has no list to offer, since its attribute name is passed as text of its own.
  EXPECT_TRUE(ChangeAttributeNames(parts, kChangeAdd).empty());
  // These are display items such as "Pin Names" and "Current", not attributes, yet an empty part
  // list still offers none.
  EXPECT_EQ(ChangeAttributeNames(parts, kChangeShowItem).size(), 6u);
  EXPECT_TRUE(ChangeAttributeNames({}, kChangeShowItem).empty());
}

TEST_F(ChangeAttributeTest, ActionsChangeTheChosenPartsOnly) {
  CircuitElement& r1 = Resistor("R1", "1k", 10);
  CircuitElement& r2 = Resistor("R2", "2k", 20);
  SetAttributeValue(d.doc.circuit, r2, AttributeKeyRef("TOL"), std::string_view("1%"));
  // Add takes its name from the fifth argument and leaves the list empty; the other actions do the
  // reverse.
  ApplyChangeAttribute(d.doc, {&r1, &r2}, kChangeAdd, {}, "TOL", "10%");
  EXPECT_EQ(GetAttributeValue(&r1, "TOL"), "10%");
  EXPECT_EQ(GetAttributeValue(&r2, "TOL"), "1%") << "Add leaves an attribute the part has";
  ApplyChangeAttribute(d.doc, {&r2}, kChangeValue, {"VALUE"}, "", "4k7");
  EXPECT_EQ(GetAttributeValue(&r2, kAttrValue), "4k7");
  EXPECT_EQ(GetAttributeValue(&r1, kAttrValue), "1k");
  // The lower-case name must find VALUE: names are matched without regard to case.
  ApplyChangeAttribute(d.doc, {&r1, &r2}, kChangeShowName, {"value"}, "", "");
  EXPECT_TRUE(FindAttribute(&r1, kAttrValue)->displayFlags & kAttrShowName);
  ApplyChangeAttribute(d.doc, {&r1}, kChangeHideName, {"VALUE"}, "", "");
  EXPECT_FALSE(FindAttribute(&r1, kAttrValue)->displayFlags & kAttrShowName);
  r1.showPower = 0;
  ApplyChangeAttribute(d.doc, {&r1}, kChangeShowItem, {"Pin Names", "Current"}, "", "");
  // The two items are stored differently: pin names as a bit of styleFlags, the current in a field
  // of its own.
  EXPECT_TRUE(r1.styleFlags & kPartShowPinText);
  EXPECT_EQ(r1.showCurrent, 1);
  EXPECT_EQ(r1.showPower, 0) << "an item not chosen stays";
  ApplyChangeAttribute(d.doc, {&r1}, kChangeHideItem, {"Current"}, "", "");
  EXPECT_EQ(r1.showCurrent, 0);
  ApplyChangeAttribute(d.doc, {&r1, &r2}, kChangeDelete, {"TOL"}, "", "");
  // A null result means the attribute itself is gone, not merely emptied.
  EXPECT_EQ(FindAttribute(&r1, "TOL"), nullptr);
  EXPECT_EQ(FindAttribute(&r2, "TOL"), nullptr);
}

}  // namespace
}  // namespace qv
