// Opamp power supplies added after the attribute dialog writes back an opamp of the Boyle
// level: batteries of the model's VCC and VEE on a page of their own, names at the
// opamp's supply pins, and the circuit's existing supplies used again.
#include <gtest/gtest.h>

#include "circuit/node_numbering.h"
#include "circuit/pin_geometry.h"
#include "editor/editor_settings.h"
#include "editor/opamp_supplies.h"
#include "editor/page_operations.h"
#include "tests/app/shipped_library_fixture.h"

namespace qv::test {
namespace {

// Checks what supplying an edited opamp does to the circuit, by comparing the returned
// OpampSupplies value with the batteries, name texts and pages found afterwards. A test sets the
// model text, places opamps and calls Supply, which passes the fixture's shared circuit to
// SupplyEditedOpamp. Node numbers are compared only after NumberNodes has run on the finished
// circuit. Text is measured here at 6 units a character and 12 high, so "VC1" is 18 by 12 and no
// result depends on installed fonts.
TextExtent FixedMeasure(const FontSpec&, std::string_view text) { return TextExtent{6 * static_cast<int>(text.size()), 12}; }

class OpampSuppliesTest : public ShippedLibraryTest {
 protected:
  OpampSupplies Supply(CircuitElement& opamp, const char* model) {
    return SupplyEditedOpamp(*circuit, opamp, model, FixedMeasure);
  }
  // The node-name text at the pin of the part; empty when none.
  std::string NameAtPin(const CircuitElement& part, int pin) {
    // The match is on exact grid coordinates, and on the page as well, so a text at the same
    // coordinates of another page does not count.
    const GridPoint at = GetPinPosition(&part, pin);
    for (const GridTextRecord& t : circuit->circuit.gridTexts)
      if (t.page == part.page && t.x == at.x && t.y == at.y) return t.text;
    return {};
  }
  // The node of the name after numbering.
  int NodeOf(const std::string& name) {
    NumberNodes(circuit->circuit);
    for (const GridTextRecord& t : circuit->circuit.gridTexts)
      if (t.text == name) return t.nodeNumber;
    return -1;
  }
  std::vector<const CircuitElement*> Batteries() {
    // Collected afresh on each call in element order, so batteries added since the last call are
    // seen; the tests rely on the positive supply coming first.
    std::vector<const CircuitElement*> found;
    for (const CircuitElement& e : circuit->circuit.elements)
      if (e.kind == kElementPart && e.ElectricalType() == 1) found.push_back(&e);
    return found;
  }
};

TEST_F(OpampSuppliesTest, ABoyleOpampGetsSuppliesOfItsModelOnAPageOfTheirOwn) {
  SetText(".MODEL BOYLE OPA (LEVEL=3 VCC=12 VEE=-9)\r\n");
  CircuitElement& opamp = Part("Opamp", "X1", "BOYLE", {20, 20});
  ASSERT_EQ(Supply(opamp, "BOYLE"), OpampSupplies::kAdded);
  const int page = FindPageByName(*circuit, "Power Supplies");
  ASSERT_GE(page, 0);
  // Stops the test here if the count is wrong, since the lines below index both entries.
  ASSERT_EQ(Batteries().size(), 2u);
  EXPECT_EQ(Batteries()[0]->page, page);
  EXPECT_EQ(GetAttributeValue(Batteries()[0], kAttrValue), "12");
  // The sign stays in the value: this battery also has its plus pin on the supply name and its
  // minus pin at ground, so VE sits at -9 V.
  EXPECT_EQ(GetAttributeValue(Batteries()[1], kAttrValue), "-9");
  EXPECT_EQ(NameAtPin(opamp, kOpampPositiveSupplyPin), "VC");
  EXPECT_EQ(NameAtPin(opamp, kOpampNegativeSupplyPin), "VE");
  // The supply pins are the batteries' plus nodes, their minus pins grounded.
  NumberNodes(circuit->circuit);
  EXPECT_EQ(opamp.pinNodes[kOpampPositiveSupplyPin], Batteries()[0]->pinNodes[0]);
  EXPECT_EQ(opamp.pinNodes[kOpampNegativeSupplyPin], Batteries()[1]->pinNodes[0]);
  EXPECT_EQ(Batteries()[0]->pinNodes[1], 0);
  EXPECT_EQ(Batteries()[1]->pinNodes[1], 0);
}

TEST_F(OpampSuppliesTest, ASecondOpampUsesTheSuppliesThereAre) {
  SetText(".MODEL BOYLE OPA (LEVEL=3)\r\n");
  CircuitElement& first = Part("Opamp", "X1", "BOYLE", {20, 20});
  ASSERT_EQ(Supply(first, "BOYLE"), OpampSupplies::kAdded);
  CircuitElement& second = Part("Opamp", "X2", "BOYLE", {40, 20});
  // kNamed rather than kAdded: the opamp gets its two name texts while the battery count stays at
  // 2.
  EXPECT_EQ(Supply(second, "BOYLE"), OpampSupplies::kNamed);
  EXPECT_EQ(Batteries().size(), 2u);
  EXPECT_EQ(NameAtPin(second, kOpampPositiveSupplyPin), "VC");
  EXPECT_EQ(NameAtPin(second, kOpampNegativeSupplyPin), "VE");
}

TEST_F(OpampSuppliesTest, TakenNamesCountUp) {
  SetText(".MODEL BOYLE OPA (LEVEL=3 VCC=5)\r\n");
  GridTextRecord& taken = *circuit->circuit.NewGridText();
  taken.text = "VC";
  taken.x = 60;
  taken.y = 60;
  CircuitElement& opamp = Part("Opamp", "X1", "BOYLE", {20, 20});
  ASSERT_EQ(Supply(opamp, "BOYLE"), OpampSupplies::kAdded);
  EXPECT_EQ(NameAtPin(opamp, kOpampPositiveSupplyPin), "VC1");
  // VE itself was free, yet it takes the suffix of VC1: the two names count up as a pair.
  EXPECT_EQ(NameAtPin(opamp, kOpampNegativeSupplyPin), "VE1");
}

TEST_F(OpampSuppliesTest, NothingForWiredPinsOtherLevelsOrThePreferenceOff) {
  SetText(".MODEL BOYLE OPA (LEVEL=3)\r\n.MODEL SIMPLE OPA (LEVEL=1)\r\n");
  CircuitElement& simple = Part("Opamp", "X1", "SIMPLE", {20, 20});
  EXPECT_EQ(Supply(simple, "SIMPLE"), OpampSupplies::kNone);
  CircuitElement& wired = Part("Opamp", "X2", "BOYLE", {40, 20});
  CircuitElement& battery = Part("Battery", "V9", "", {0, 0});
  const GridPoint pin = GetPinPosition(&wired, kOpampPositiveSupplyPin);
  // Both ends of the battery are put on the supply pin, so the pin is already connected without
  // any wire.
  battery.x1 = battery.x2 = pin.x;
  battery.y1 = battery.y2 = pin.y;
  // The coordinates were changed directly, so the renumbering is requested by hand.
  circuit->circuit.renumberNeeded = true;
  EXPECT_EQ(Supply(wired, "BOYLE"), OpampSupplies::kNone);
  CircuitElement& free = Part("Opamp", "X3", "BOYLE", {70, 20});
  EditorPrefs().addOpampPowerSupplies = false;
  EXPECT_EQ(Supply(free, "BOYLE"), OpampSupplies::kNone);
  // The preference outlives this test's circuit, so it is switched on again; the EXPECT above does
  // not return on failure, so this line is still reached.
  EditorPrefs().addOpampPowerSupplies = true;
  // A negative index means no such page: none of the three calls left one behind.
  EXPECT_LT(FindPageByName(*circuit, "Power Supplies"), 0);
}

}  // namespace
}  // namespace qv::test
