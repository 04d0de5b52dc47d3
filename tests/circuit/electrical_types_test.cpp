/*
 * Checks the table of electrical types, the pin names and counts that follow from a type, and the
 * operations on definitions and placed parts that build on them. A type number is a row index of
 * ElectricalTypeTable; a ComponentDefinition stores it in type and, where the pin count varies,
 * the sizes in data1 and data2. PinNamer and GetPinName turn these into names, and the geometry
 * tests go on to a CircuitElement that points to its definition. The table's partCount is writable
 * and shared between tests, so a test that sets it must clear it again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "circuit/shape_primitives.h"
#include "tests/circuit/circuit_fixture.h"

namespace qv {
namespace {

struct RowCase {
  int row;
  const char* typeName;
  const char* prefix;
  // -1 where the row fixes no count, as for type 60, whose count follows from data1.
  int pinCount;
  int modelType;
  int deviceList;
  int kind;
  int pinKinds;
  unsigned flags;
  unsigned deviceKinds;
  int helpContext;
};

// A sample of rows, written out from the type list by hand.
const RowCase kRows[] = {
    {0, "NULL", " ", 0, -1, -1, 0, 0, 0, 0, 0},
    {1, "Battery", "V", 2, -1, 27, 0, 0, 0, 0x28000, 6001},
    {2, "Resistor", "R", 2, 14, 0, 0, 0, 0x1000000, 0x8001, 6002},
    {6, "NPN", "Q", 3, 2, 6, 0, 0, 0, 0x10, 6006},
    {9, "NMOS", "M", 4, 3, 7, 0, 0, 0, 0x20, 6009},
    {12, "Switch", "SW", 4, -1, 19, 0, 0, 0, 0, 6012},
    {14, "Short", " ", 2, -1, -1, 0, 0, 0, 0, 0},
    {22, "Macro", "X", -1, -1, -1, 2, 2, 0, 0, 6022},
    {36, "NPN4", "Q", 4, 2, 6, 0, 0, 0, 0x10, 6006},
    {38, "PNP4", "Q", 4, 38, 6, 0, 0, 0, 0x10, 6007},
    {49, "Subckt", "X", -1, -1, -1, 2, 2, 0, 0, 6049},
    {54, "N", "N", 4, 19, -1, 1, 2, 0x1000, 0, 6054},
    {56, "ADC", "U", -1, 20, -1, 1, 2, 0x2020, 0, 6056},
    {60, "AND", "U", -1, 22, -1, 1, 1, 0x142001, 0, 6058},
    {68, "ANDA", "U", 0, 0, -1, 1, 1, 0x10004100, 0, 6058},
    {79, "INV3", "U", 3, 23, -1, 1, 1, 0x191000, 0, 6078},
    {94, "JKFF", "U", 7, 24, -1, 1, 1, 0x2100, 0, 6094},
    {113, "", "U", -1, 28, -1, 1, 1, 0x2c400c, 0, 6113},
    {114, "", "U", -1, 29, -1, 1, 1, 0x2c400c, 0, 6114},
    {115, "S", "S", 4, 10, 24, 0, 0, 0, 0x1004000, 6115},
    {123, "K", "K", 0, 8, 22, 0, 0, 0x1000000, 0, 6123},
    {126, "", "U", 0, -1, -1, 2, 1, 0, 0, 0},
    {135, "SAMPLE_AND_HOLD", "S", 2, -1, 37, 0, 0, 0, 0xc000, 6132},
    {136, "N_PORT", "X", -1, -1, 12, 0, 0, 0, 0, 6144},
    {140, "ANIMATED TRAFFIC LIGHT", "Light", 3, -1, -1, 0, 0, 0, 0x80000, 6137},
    {146, "Timer", "Timer", 4, -1, -1, 0, 0, 0, 0, 6143},
    {147, "IGBT", "Z", 3, 43, 51, 0, 0, 0, 0x2000000, 6145},
};

TEST(ElectricalTypeTableTest, SampleRowsMatchTheTypeList) {
  for (const RowCase& c : kRows) {
    const ElectricalTypeEntry& e = ElectricalTypeTable[c.row];
    SCOPED_TRACE(c.row);
    EXPECT_STREQ(e.typeName, c.typeName);
    EXPECT_STREQ(e.prefix, c.prefix);
    EXPECT_EQ(e.pinCount, c.pinCount);
    EXPECT_EQ(e.modelType, c.modelType);
    EXPECT_EQ(e.deviceList, c.deviceList);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.pinKinds, c.pinKinds);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.deviceKinds, c.deviceKinds);
    EXPECT_EQ(e.helpContext, c.helpContext);
    EXPECT_EQ(e.partCount, 0);
  }
}

TEST(ElectricalTypeTableTest, DefaultAttributesAndHelp) {
  const ElectricalTypeEntry& resistor = ElectricalTypeTable[2];
  // Slot n of defaultAttributes belongs to slot n of attributeHelp, so the two arrays must be kept
  // in step.
  EXPECT_EQ(resistor.defaultAttributes[0], kAttrValue);
  EXPECT_EQ(resistor.defaultAttributes[1], AttributeIdFromName("FREQ"));
  EXPECT_EQ(resistor.defaultAttributes[2], kAttrModel);
  EXPECT_EQ(resistor.attributeHelp[0], 19040);
  EXPECT_EQ(resistor.attributeHelp[2], 19002);
  const ElectricalTypeEntry& gate = ElectricalTypeTable[60];
  EXPECT_EQ(gate.defaultAttributes[0], 0);
  EXPECT_EQ(gate.defaultAttributes[1], kAttrTimingModel);
  EXPECT_EQ(gate.defaultAttributes[6], AttributeIdFromName("GROUND NODE"));
  EXPECT_EQ(gate.attributeHelp[1], 19021);
  EXPECT_EQ(gate.attributeHelp[6], 19026);
  const ElectricalTypeEntry& meter = ElectricalTypeTable[142];
  EXPECT_EQ(meter.defaultAttributes[0], 0);
  EXPECT_EQ(meter.defaultAttributes[1], AttributeIdFromName("LOW"));
  EXPECT_EQ(meter.defaultAttributes[7], AttributeIdFromName("INPUT_RESISTANCE"));
  EXPECT_EQ(meter.attributeHelp[7], 19229);
  EXPECT_TRUE(IsDefaultAttributeOfType(49, AttributeIdFromName("PARAMS:")));
  EXPECT_FALSE(IsDefaultAttributeOfType(49, kAttrModel));
  // Id 0 marks an empty slot: row 60 has a 0 in slot 0, and still 0 must not count as one of its
  // attributes.
  EXPECT_FALSE(IsDefaultAttributeOfType(60, 0));
  // Every slot holds a predefined id or nothing.
  for (const ElectricalTypeEntry& e : ElectricalTypeTable)
    for (int id : e.defaultAttributes) EXPECT_TRUE(id == 0 || GetAttributeKeyName(id));
}

TEST(ElectricalTypeTableTest, FindByName) {
  // Case is ignored and the first matching row wins: the empty name stands in rows 113, 114 and
  // 126 and gives 113. S_PORT is accepted as a second name of row 136, and an unknown name gives
  // -1.
  struct Case {
    const char* name;
    int row;
  } cases[] = {{"Resistor", 2}, {"RESISTOR", 2}, {"s_port", 136}, {"S_PORT", 136},
               {"n_port", 136}, {"", 113},       {"Nothing", -1}, {"nand3a", 89},
               {"IGBT", 147}};
  for (const Case& c : cases) EXPECT_EQ(FindElectricalTypeByName(c.name), c.row) << c.name;
}

TEST(ElectricalTypeTableTest, ModelAttributeAndPartCounts) {
  EXPECT_EQ(ModelAttributeOfType(2), kAttrModel);
  EXPECT_EQ(ModelAttributeOfType(60), kAttrTimingModel);
  // Rows 22, 49 and 1 share a modelType of -1, yet give a file, a name and no attribute, so the
  // answer can't be derived from modelType alone.
  EXPECT_EQ(ModelAttributeOfType(22), kAttrFile);
  EXPECT_EQ(ModelAttributeOfType(49), kAttrName);
  EXPECT_EQ(ModelAttributeOfType(1), 0);
  ElectricalTypeTable[2].partCount = 3;
  ClearElectricalTypePartCounts();
  EXPECT_EQ(ElectricalTypeTable[2].partCount, 0);
}

struct PinNameCase {
  int type;
  int data1, data2;
  int pinCount;  // expected
  std::vector<std::string> names;
};

TEST(PinNamesTest, NamesByRule) {
  // Some counts traced: type 60 with data1 = 3 has three inputs and Out, so 4; type 80 with 2 adds
  // Enable and Out to its inputs, so 4; type 136 with 2 has two pins for each port, so 4. Type 117
  // lists its outputs from the highest number down, and a single ADC output is named Out without a
  // number.
  const PinNameCase cases[] = {
      {2, 0, 0, 2, {"Plus", "Minus"}},
      {6, 0, 0, 3, {"Collector", "Base", "Emitter"}},
      {18, 0, 0, 1, {"PinA"}},
      {20, 0, 0, 2, {"PinA", "PinB"}},
      {60, 3, 0, 4, {"In0", "In1", "In2", "Out"}},
      {64, 0, 0, 3, {"In1", "In2", "Out"}},
      {80, 2, 0, 4, {"In0", "In1", "Enable", "Out"}},
      {58, 0, 0, 2, {"In", "Out"}},
      {101, 2, 2, 4, {"In0", "In1", "Out0", "Out1"}},
      {117, 0, 4, 4, {"Out3", "Out2", "Out1", "Out0"}},
      {56, 1, 0, 7, {"In", "Ref", "Gnd", "Convert", "Status", "Over-range", "Out"}},
      {57, 2, 0, 5, {"Out", "Ref", "Gnd", "In1", "In0"}},
      {136, 2, 0, 4, {"1P", "1M", "2P", "2M"}},
      {94, 0, 0, 7, {"PREB", "CLRB", "CLKB", "J", "K", "Q", "QB"}},
  };
  for (const PinNameCase& c : cases) {
    ComponentDefinition d;
    d.type = c.type;
    d.data1 = static_cast<std::int16_t>(c.data1);
    d.data2 = static_cast<std::int16_t>(c.data2);
    EXPECT_EQ(GetComponentPinCount(d), c.pinCount) << c.type;
    PinNamer namer(d);
    for (int n = 0; n < c.pinCount; ++n) EXPECT_EQ(namer.Name(n), c.names[n]) << c.type << " " << n;
  }
}

TEST(PinNamesTest, AdcPinCountsAndHighestOutputFirst) {
  ComponentDefinition adc;
  adc.type = 56;
  adc.data1 = 8;
  // Six fixed pins come before the data outputs, so data1 = 8 gives 6 + 8 = 14, with Out7 at index
  // 6 and Out0 at index 13.
  EXPECT_EQ(GetComponentPinCount(adc), 14);
  EXPECT_EQ(GetPinName(adc, 6), "Out7");
  EXPECT_EQ(GetPinName(adc, 13), "Out0");
  // Sizes 0 and 33 give -1 instead of a count, so a caller must test the result before it sizes a
  // list with it.
  for (int bad : {0, 33}) {
    adc.data1 = static_cast<std::int16_t>(bad);
    EXPECT_EQ(GetComponentPinCount(adc), -1);
  }
}

// A name must not depend on which pins of which component were asked for before.
TEST(PinNamesTest, NamesDoNotDependOnEarlierCalls) {
  ComponentDefinition andGate;
  andGate.type = 60;
  andGate.data1 = 3;
  ComponentDefinition buf;
  buf.type = 58;
  EXPECT_EQ(GetPinName(buf, 0), "In");  // leaves the old counters in another state
  // The last pin is asked for before the one ahead of it, so a name can't rest on counters left by
  // the previous call.
  EXPECT_EQ(GetPinName(andGate, 3), "Out");
  EXPECT_EQ(GetPinName(andGate, 2), "In2");
  ComponentDefinition and3;
  and3.type = 80;
  and3.data1 = 2;
  EXPECT_EQ(GetPinName(and3, 3), "Out");
  EXPECT_EQ(GetPinName(and3, 2), "Enable");
  PinNamer namer(and3);
  EXPECT_EQ(namer.Name(3), "Out");
  EXPECT_EQ(namer.Name(1), "In1");  // backwards: the namer starts again
  EXPECT_EQ(namer.Name(2), "Enable");
}

TEST(PinNamesTest, OwnPinsAndMissingStorage) {
  auto macro = test::MakeDefinition(22, "M", {{0, 0, 'a', "IN"}, {4, 0, 'd', "CLK"}});
  EXPECT_EQ(GetPinName(*macro, 1), "CLK");
  // The flag decides, not the vector: the pins are still there, but the name falls back to
  // question marks.
  macro->hasPinStorage = false;
  EXPECT_EQ(GetPinName(*macro, 0), "????");
}

TEST(PinNamesTest, FindPinIndexByName) {
  // The lookup is given a type and no definition, so it answers -1 where names depend on data1 or
  // on the definition's own pins (60, 56, 22). It also gives -1 for PinA of type 18, although
  // PinNamer uses that name for the pin.
  struct Case {
    int type;
    const char* name;
    int index;
  } cases[] = {{2, "minus", 1}, {6, "EMITTER", 2}, {9, "Body", 3}, {6, "Body", -1},
               {18, "PinA", -1}, {60, "In0", -1},  {22, "IN", -1}, {56, "Ref", -1},
               {15, "B-", 3},    {127, "g", 6},    {68, "In", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindPinIndexByName(c.type, c.name), c.index) << c.name;
}

TEST(PinNamesTest, SamePinNamesInAnyOrder) {
  auto a = test::MakeDefinition(22, "A", {{0, 0, 'a', "X"}, {1, 0, 'a', "Y"}});
  auto b = test::MakeDefinition(49, "B", {{0, 0, 'a', "y"}, {1, 0, 'a', "x"}});
  // Both counts are 2, but a repeated x can't stand in for Y.
  auto c = test::MakeDefinition(49, "C", {{0, 0, 'a', "x"}, {1, 0, 'a', "x"}});
  EXPECT_TRUE(HaveSamePinNames(*a, *b));
  EXPECT_FALSE(HaveSamePinNames(*a, *c));
}

TEST(ComponentDefinitionTest, CompareIgnoresMemoCostAndMask) {
  ShapeRecord shape{"RES", {}, {}, false, {}};
  auto a = test::MakeDefinition(2, "R", {{0, 0}, {4, 0}});
  auto b = test::MakeDefinition(2, "R", {{0, 0}, {4, 0}});
  a->shape = b->shape = &shape;
  a->shapeName = b->shapeName = "RES";
  b->memo = "other";
  b->cost = 3;
  b->mask = 0x1000;
  EXPECT_EQ(CompareComponentDefinitions(*a, *b), 0);
  b->pins[1].x = 5;
  EXPECT_EQ(CompareComponentDefinitions(*a, *b), 1);
  // The pin is put back first, so that x2 is the sole difference between the two pin lists.
  b->pins[1].x = 4;
  b->pins[1].x2 = 9;  // the second point is not compared
  EXPECT_EQ(CompareComponentDefinitions(*a, *b), 0);
  // The shape pointer counts by itself: the shape names still agree, yet the definitions differ.
  b->shape = nullptr;
  EXPECT_EQ(CompareComponentDefinitions(*a, *b), 1);
}

TEST(ComponentDefinitionTest, LabelAndInit) {
  ComponentDefinition d;
  d.name = "R";
  d.memo = "Resistor";
  EXPECT_EQ(FormatComponentLabel(&d), "R:Resistor");
  d.memo.clear();
  EXPECT_EQ(FormatComponentLabel(&d), "R");
  d.type = 148;
  EXPECT_EQ(FormatComponentLabel(&d), "");
  EXPECT_EQ(FormatComponentLabel(nullptr), "");
  d.scratch2 = 5;
  d.groupId = 3;
  InitComponentDefinition(d);
  EXPECT_EQ(d.groupId, -1);
  // Init leaves scratch2 as it was, unlike groupId and name, so code that needs it cleared must do
  // that itself.
  EXPECT_EQ(d.scratch2, 5);
  EXPECT_TRUE(d.name.empty());
}

TEST(PinGeometryTest, DigitalPinKinds) {
  auto macro = test::MakeDefinition(22, "M", {{0, 0, 'a', "A"}, {1, 0, 'D', "B"}});
  auto n = test::MakeDefinition(54, "N", {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  auto adc = test::MakeDefinition(56, "ADC", {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  auto led = test::MakeDefinition(125, "LED", {{0, 0}});
  auto res = test::MakeDefinition(2, "R", {{0, 0}, {1, 0}});
  auto gate = test::MakeDefinition(58, "BUF", {{0, 0}, {1, 0}});
  CircuitElement part;
  // For a macro the pin's own letter decides, and a capital D counts as digital. Types 54 and 56
  // split by position: ADC pin 2 (Gnd) is still analog, while pin 3 (Convert) is the first digital
  // one.
  struct Case {
    const ComponentDefinition* d;
    int pin;
    int expected;
  } cases[] = {{macro.get(), 0, 0}, {macro.get(), 1, 1}, {n.get(), 3, 1}, {n.get(), 0, 0},
               {adc.get(), 2, 0},   {adc.get(), 3, 1},   {led.get(), 0, 1}, {res.get(), 1, 0},
               {gate.get(), 1, 1}};
  for (const Case& c : cases) {
    part.definition = c.d;
    EXPECT_EQ(IsDigitalPin(part, c.pin), c.expected) << c.d->name << c.pin;
  }
  auto sevenSegment = test::MakeDefinition(127, "7SEG", {{0, 0}});
  part.definition = sevenSegment.get();
  EXPECT_EQ(IsDigitalPin(part, 0), 1);
}

TEST(PinGeometryTest, PinPositionsAndNameLists) {
  test::Schematic s;
  test::FixtureLibrary lib;
  CircuitElement& r = s.Part(*lib.resistor, "R12", 10, 20, 1);
  // Rotation 1 is a quarter turn from (x, y) to (-y, x): pin 1 at (4, 0) becomes (0, 4), and with
  // the part at (10, 20) that is (10, 24). Rotation 6 is two quarter turns plus the mirror bit 4:
  // (4, 0) becomes (-4, 0), the mirror negates a y of 0, and the pin lands on (6, 20).
  EXPECT_EQ(GetPinPosition(&r, 1), (GridPoint{10, 24}));
  r.rotation = 6;  // half turn, mirrored
  EXPECT_EQ(GetPinPosition(&r, 1), (GridPoint{6, 20}));
  EXPECT_EQ(GetPinPosition(nullptr, 0), (GridPoint{0, 0}));
  // A blank list matches any part. Otherwise a whole word must equal the name, ignoring case, so
  // R1 doesn't match R12.
  struct Case {
    const char* list;
    bool matches;
  } cases[] = {{"", true}, {"   ", true}, {"R1 R12", true}, {"r12", true}, {"R1", false},
               {"R123", false}};
  for (const Case& c : cases) EXPECT_EQ(PartInNameList(c.list, r), c.matches) << c.list;
  CircuitElement& r2 = s.Part(*lib.resistor, "r12", 0, 0);
  CircuitElement& unnamed = s.Part(*lib.resistor, "", 0, 0);
  EXPECT_TRUE(PartNamesMatch(r, r2));
  // Two empty names are no match, even when both belong to the same part.
  EXPECT_FALSE(PartNamesMatch(unnamed, unnamed));
  EXPECT_TRUE(AllocPinNodesForType(r));
  EXPECT_EQ(r.PinCount(), 2);
  CircuitElement& g = s.Part(*lib.ground, "", 0, 0);
  // A ground succeeds with an empty node list: having no pin nodes isn't a failure.
  EXPECT_TRUE(AllocPinNodesForType(g));
  EXPECT_EQ(g.PinCount(), 0);
}

}  // namespace
}  // namespace qv
