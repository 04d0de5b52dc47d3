/*
 * Builds plain ComponentDefinition values and checks how pin kinds, positions, order, path pairs
 * and template copies come out, with no library or registry state involved. A definition is sized
 * with SetDefinitionPinCount before its pins are filled by index. The kind that SetDefinitionPin
 * stores can differ from the one passed in, because the definition's type decides which kinds it
 * keeps, so the type is set first.
 */
#include <gtest/gtest.h>

#include "circuit/electrical_types.h"
#include "core/text_utils.h"
#include "libedit/component_pins.h"

namespace qv {
namespace {

// Each character of kinds becomes one pin, named by that character and its index: "oie" gives o0,
// i1 and e2. The name therefore still tells a pin's first position after a sort.
ComponentDefinition WithPins(int type, const std::string& kinds) {
  ComponentDefinition d;
  d.type = type;
  SetDefinitionPinCount(d, static_cast<int>(kinds.size()));
  for (std::size_t i = 0; i < kinds.size(); ++i)
    SetDefinitionPin(d, static_cast<int>(i), kinds[i], std::string(1, kinds[i]) + std::to_string(i), "");
  return d;
}

TEST(ComponentPinsTest, KindsAreCheckedByType) {
  struct Case {
    int type;
    char kind;
    const char* text;
    char stored;
  } cases[] = {
      {kTypeMacro, 'd', "", 'd'},       {kTypeMacro, '?', "", 'a'},       {kTypeSubckt, '?', "", '?'},
      {kTypeSubckt, 'd', "VDD", 'D'},   {kTypeSubckt, 'x', "", 'a'},      {kTypeLogicExp, 'o', "", 'o'},
      {kTypeLogicExp, 'e', "", 'i'},    {kTypePinDelay, 'r', "", 'r'},    {kTypeConstraint, 'o', "", 'i'},
      {kTypeResistor, 'z', "", 'z'},
  };
  for (const Case& c : cases) {
    ComponentDefinition d;
    d.type = c.type;
    SetDefinitionPinCount(d, 1);
    SetDefinitionPin(d, 0, c.kind, "P", c.text);
    EXPECT_EQ(d.pins[0].kind, c.stored) << c.type << " " << c.kind;
    EXPECT_EQ(d.pins[0].hasAttachedText, *c.text != 0 && (c.type == kTypeMacro || c.type == kTypeSubckt));
  }
}

TEST(ComponentPinsTest, NewPinsStandInAColumnAndOldOnesKeepTheirPlace) {
  ComponentDefinition d;
  d.type = kTypeSubckt;
  ASSERT_EQ(SetDefinitionPinCount(d, 3), kMsgOk);
  EXPECT_EQ(d.pins[2].y, 4);
  d.pins[0].x = 7;
  SetDefinitionPinCount(d, 5);
  EXPECT_EQ(d.pins[0].x, 7);
  EXPECT_EQ(d.pins[4].x, 0);
  EXPECT_EQ(d.pins[4].y, 0);
  // The pin edited to x 7 is the one removed, so x 0 at index 0 shows that the later pins moved
  // down.
  RemoveDefinitionPin(d, 0);
  EXPECT_EQ(d.PinCount(), 4);
  EXPECT_EQ(d.pins[0].x, 0);
}

TEST(ComponentPinsTest, PinDelayPinsGroupByKindStably) {
  ComponentDefinition d = WithPins(kTypePinDelay, "oieriro");
  SortPinsByKind(d);
  std::string order;
  for (const ComponentPin& p : d.pins) order += p.name + " ";
  EXPECT_EQ(order, "i1 i4 r3 r5 e2 o0 o6 ");
  CountInputsOutputs(d);
  EXPECT_EQ(d.data1, 2);
  EXPECT_EQ(d.data2, 2);
  // Path k is input k and output k; outputs follow inputs, "r" and "e" pins.
  int in = 0, out = 0;
  GetPathPinPair(d, 1, in, out);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 1 + 2 + 1 + 2);  // after 2 "r", 1 "e" and 2 inputs
  // Index 6 is the second output itself and gives the same pair as input 1, so either end of a
  // path can be passed.
  GetPathPinPair(d, 6, in, out);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 6);
}

TEST(ComponentPinsTest, TemplateKeepsNameAndGroupAndDropsInUse) {
  ComponentDefinition templ = WithPins(kTypeSubckt, "aa");
  templ.name = "T";
  templ.groupId = 4;
  templ.mask = kMaskInUse | kMaskShowPart;
  templ.shapeName = "Block 2";
  ComponentDefinition d;
  d.name = "Mine";
  d.groupId = 9;
  CopyTemplate(d, templ);
  EXPECT_EQ(d.name, "Mine");
  EXPECT_EQ(d.groupId, 9);
  EXPECT_EQ(d.shapeName, "Block 2");
  EXPECT_EQ(d.mask, kMaskShowPart);
  ASSERT_EQ(d.PinCount(), templ.PinCount());
  // WithPins named this pin "a1"; the comparison ignores case.
  EXPECT_TRUE(EqualNoCase(GetPinName(d, 1), "A1")) << GetPinName(d, 1);
}

}  // namespace
}  // namespace qv
