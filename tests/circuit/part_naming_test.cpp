/*
 * Covers how a new part gets its name and its first attributes. NextPartName draws numbers from
 * counters kept in the model and moves them on, so the order of calls matters; RecountPartNames
 * sets those counters again from the parts present. AssignPartName stores such a name in the part.
 * CollectInheritedValues looks through parts already placed, and AddDefaultAttributes fills in
 * what a type needs from passed values, the definition and fixed defaults.
 */
#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "circuit/part_naming.h"
#include "core/state_registry.h"
#include "tests/circuit/circuit_fixture.h"

namespace qv {
namespace {

using test::MakeDefinition;
using test::Schematic;

class PartNaming : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  test::FixtureLibrary lib;
};

TEST_F(PartNaming, NamesByPrefix) {
  Schematic s;
  auto tie = MakeDefinition(kTypeTie, "Tie", {{0, 0}});
  // The rows share one model and depend on their order. One-letter prefixes count by letter, while
  // longer ones share counter 26, hence SW1, Switch2, Part3. A tie takes the current number, at
  // least 1, without using it up: type 15 still gets T1 after two ties, and T2 only on its second
  // turn.
  struct Case {
    int type;
    const char* expected;
    int counter;
  } cases[] = {{2, "R1", 'R' - 'A'},   {2, "R2", 'R' - 'A'},     {12, "SW1", 26},
               {137, "Switch2", 26},   {14, "Part3", 26},        {6, "Q1", 'Q' - 'A'},
               {kTypeTie, "T1", 'T' - 'A'}, {kTypeTie, "T1", 'T' - 'A'}, {15, "T1", 'T' - 'A'},
               {kTypeTie, "T1", 'T' - 'A'}, {15, "T2", 'T' - 'A'}};
  for (const Case& c : cases) {
    // Starts at -1 because 0 is a valid counter index, that of the letter A.
    int used = -1;
    EXPECT_EQ(NextPartName(s.model, c.type, &used), c.expected) << c.type;
    EXPECT_EQ(used, c.counter);
  }
}

TEST_F(PartNaming, RecountFindsTheHighestNumbers) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  s.Part(*lib.resistor, "r7", 0, 0);
  s.Part(*lib.resistor, "RLOAD", 0, 0);
  s.Part(*lib.npn, "9Q", 0, 0);
  auto sw = MakeDefinition(137, "SPST", {{0, 0}, {1, 0}});
  s.Part(*sw, "Switch4", 0, 0);
  // "r7" counts despite its case and gives R8. RLOAD has no number and "9Q" does not begin with
  // the prefix, so neither raises a counter.
  RecountPartNames(s.model);
  EXPECT_EQ(NextPartName(s.model, 2), "R8");
  EXPECT_EQ(NextPartName(s.model, 6), "Q1");
  EXPECT_EQ(NextPartName(s.model, 137), "Switch5");
  auto tie = MakeDefinition(kTypeTie, "Tie", {{0, 0}});
  s.Part(*tie, "T9", 0, 0);
  s.Part(*tie, "T3", 0, 0);
  RecountPartNames(s.model);
  EXPECT_EQ(NextPartName(s.model, kTypeTie), "T3");  // Tie names follow the last one counted
}

TEST_F(PartNaming, AssignPartNameShowsTheValue) {
  Schematic s;
  CircuitElement& r = s.Part(*lib.resistor, "", 0, 0);
  // The returned pointer is the record inside the part's own list, placed at the front.
  AttributeRecord* name = AssignPartName(s.model, r);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->value, "R1");
  EXPECT_EQ(name->displayFlags, kAttrShowValue);
  EXPECT_EQ(&r.attributes.front(), name);
}

TEST_F(PartNaming, InheritanceFromPartsInTheCircuit) {
  Schematic s;
  auto npn2 = MakeDefinition(6, "2N2222", {{0, 0}, {1, 0}, {2, 0}});
  CircuitElement& q1 = s.Part(*lib.npn, "Q1", 0, 0);
  SetAttributeValue(s.model, q1, kAttrModel, std::string_view("Q2N3904"));
  CircuitElement& q2 = s.Part(*npn2, "Q2", 0, 0);
  SetAttributeValue(s.model, q2, kAttrModel, std::string_view("Q2N2222"));
  CircuitElement& r1 = s.Part(*lib.resistor, "R1", 0, 0);
  SetAttributeValue(s.model, r1, kAttrValue, std::string_view("1k"));
  CircuitElement& r2 = s.Part(*lib.resistor, "R2", 0, 0);
  SetAttributeValue(s.model, r2, kAttrValue, std::string_view("2k"));
  r2.showPinMarkers = 1;
  SetAttributeValue(s.model, r2, "POWER NODE", std::string_view("VDD"));

  CircuitElement& newQ = s.Part(*lib.npn, "Q3", 0, 0);
  // The model comes from Q2, although Q1 is the same component as the new part, because the later
  // part wins. The power node comes from R2, so it crosses part types, but R2's value does not.
  // The ground node and I/O model were set nowhere and fall back to defaults.
  const InheritedPartValues q = CollectInheritedValues(s.model, newQ);
  EXPECT_EQ(q.model, "Q2N2222");  // the last part of the same model type
  EXPECT_EQ(q.value, "");
  EXPECT_EQ(q.powerNode, "VDD");
  EXPECT_EQ(q.groundNode, "$G_DGND");
  EXPECT_EQ(q.ioModel, "IO_STD");
  CircuitElement& newR = s.Part(*lib.resistor, "R3", 0, 0);
  const InheritedPartValues r = CollectInheritedValues(s.model, newR);
  EXPECT_EQ(r.value, "2k");  // the last part of the same component
  EXPECT_EQ(r.showPinMarkers, 1);
}

TEST_F(PartNaming, DefaultAttributesOfTypes) {
  Schematic s;
  auto andGate = MakeDefinition(60, "74LS08", {{0, 0}, {1, 0}, {2, 0}});
  andGate->mask = kMaskShowModel;
  CircuitElement& u1 = s.Part(*andGate, "U1", 0, 0);
  // Only the timing model is passed; the I/O model, the supply nodes and MNTYMXDLY must come from
  // the defaults.
  ASSERT_EQ(AddDefaultAttributes(s.model, u1, "", "", "", "DLY_TTL", "", andGate.get(), 0), kMsgOk);
  EXPECT_EQ(GetAttributeValue(&u1, kAttrTimingModel), "DLY_TTL");
  EXPECT_EQ(FindAttribute(&u1, kAttrTimingModel)->displayFlags, kAttrShowValue);
  EXPECT_EQ(GetAttributeValue(&u1, kAttrIoModel), "IO_STD");
  EXPECT_EQ(GetAttributeValue(&u1, "POWER NODE"), "$G_DPWR");
  EXPECT_EQ(GetAttributeValue(&u1, "GROUND NODE"), "$G_DGND");
  EXPECT_EQ(GetAttributeValue(&u1, "MNTYMXDLY"), "0");
  // The part name stays first after the defaults are added.
  EXPECT_EQ(u1.attributes.front().keyId, kAttrPart);

  auto meter = MakeDefinition(142, "METER", {{0, 0}, {1, 0}});
  CircuitElement& m = s.Part(*meter, "Meter1", 0, 0);
  // This variant takes no values and no definition, so what the meter gets depends on its type
  // alone.
  ASSERT_EQ(AddDefaultAttributesPlain(s.model, m, 0), kMsgOk);
  EXPECT_EQ(GetAttributeValue(&m, "HIGH"), "10");
  EXPECT_EQ(GetAttributeValue(&m, "LOW"), "0");
  EXPECT_EQ(GetAttributeValue(&m, "SCALE"), "None");
  EXPECT_EQ(GetAttributeValue(&m, "AMPS OR VOLTS"), "Volts");
  EXPECT_EQ(m.style.colour, 56);

  auto macro = MakeDefinition(22, "AMP", {});
  CircuitElement& x = s.Part(*macro, "X1", 0, 0);
  ASSERT_EQ(AddDefaultAttributes(s.model, x, "", "", "", "", "", macro.get(), 0), kMsgOk);
  // With nothing passed in, the file attribute takes the definition's name.
  EXPECT_EQ(GetAttributeValue(&x, kAttrFile), "AMP");

  auto res = MakeDefinition(2, "RES", {{0, 0}, {4, 0}});
  res->mask = kMaskShowValue;
  // The number is stored as attribute text, 0.25 becoming "0.25".
  res->cost = 0.25;
  CircuitElement& r = s.Part(*res, "R1", 0, 0);
  ASSERT_EQ(AddDefaultAttributes(s.model, r, "", "", "4.7k", "", "", res.get(), 0), kMsgOk);
  EXPECT_EQ(GetAttributeValue(&r, kAttrValue), "4.7k");
  EXPECT_EQ(FindAttribute(&r, kAttrValue)->displayFlags, kAttrShowValue);
  EXPECT_EQ(GetAttributeValue(&r, "FREQ"), "");
  EXPECT_EQ(GetAttributeValue(&r, "COST"), "0.25");
  // Only the presence of the attribute is checked, not its value.
  EXPECT_NE(FindAttribute(&r, "POWER"), nullptr);

  CircuitElement& g = s.Part(*lib.ground, "", 0, 0);
  // Emptied first, so that anything found afterwards would have been added by the call.
  g.attributes.clear();
  ASSERT_EQ(AddDefaultAttributesPlain(s.model, g, 0), kMsgOk);
  EXPECT_TRUE(g.attributes.empty());
}

}  // namespace
}  // namespace qv
