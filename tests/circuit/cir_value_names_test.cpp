// The small converters of the circuit file: names of methods and kinds, the older option
// word, MIN/MAX fields and the older object type bits.
#include <gtest/gtest.h>

#include "circuit/cir_value_names.h"
#include "core/state_registry.h"

namespace qv {
namespace {

// The flag outranks the number: with true, method 0 is "None", with false the same 0 is "Auto". A
// number without a name gives an empty string, not null, and EXPECT_STREQ tells the two apart.
TEST(CircuitValueNames, NamesAndTheirDefaults) {
  EXPECT_STREQ(GetSweepMethodName(true, 0), "None");
  EXPECT_STREQ(GetSweepMethodName(false, 0), "Auto");
  EXPECT_STREQ(GetSweepMethodName(false, 3), "List");
  EXPECT_STREQ(GetSweepMethodName(false, 7), "");
  // A name that is not known falls back to 1, so it can't be mistaken for "linear", which is 0.
  EXPECT_EQ(TemperatureTypeFromName("Unknown"), 1);
  EXPECT_EQ(TemperatureTypeFromName("linear"), 0);
  // Stepping kinds are bit values, and one name may cover several bits: 0x0C is 0x08 and 0x04
  // together. A value without a name gives "", and in the other direction an unknown name gives 0,
  // no bit at all.
  EXPECT_EQ(SteppingKindName(0x0C), "Model");
  EXPECT_EQ(SteppingKindName(0x40), "");
  EXPECT_EQ(SteppingKindFromName("variable"), 0x80u);
  EXPECT_EQ(SteppingKindFromName("x"), 0u);
}

// Packs the options of each of the 4 * 3 * 3 * 3 = 108 combinations into one older word and
// unpacks it with the same kind. The kind has to match on both sides, since it is an input of both
// calls.
TEST(CircuitValueNames, OptionWordRoundTrips) {
  for (int kind = 0; kind < 4; ++kind)
    for (int state = 0; state < 3; ++state)
      for (int run = 0; run < 3; ++run)
        for (int sweep = 1; sweep <= 3; ++sweep) {
          AnalysisKindOptions in;
          // 0x41 has to come back unchanged from each combination, which shows that the packed
          // fields don't leak into the option bits.
          in.optionWord = 0x41;
          in.stateVariables = state;
          in.runOption = run;
          in.acSweepType = sweep;
          AnalysisKindOptions out;
          DecodeOldOptionWord(out, kind, EncodeOldOptionWord(in, kind));
          EXPECT_EQ(out.stateVariables, state);
          EXPECT_EQ(out.runOption, run);
          EXPECT_EQ(out.optionWord, 0x41);
          // The sweep type is required to survive for kind 1 alone; for the other kinds the test
          // leaves its value open.
          if (kind == 1) {
            EXPECT_EQ(out.acSweepType, sweep);
          }
        }
}

TEST(CircuitValueNames, MinMaxFields) {
  struct Case {
    const char* text;
    int mode;
    double value;
  };
  // The keywords are upper case: "min" is read as a number without digits and gives mode 0, value
  // 0. In "2.5k,x" the k multiplies by 1000 and the comma ends the field, hence 2500.
  const Case cases[] = {{"MIN,1", 1, 0}, {"MAX", 2, 0}, {"min", 0, 0}, {"2.5k,x", 0, 2500}};
  for (const Case& c : cases) {
    std::string_view cursor = c.text;
    // No case expects -1, so a field that the parser leaves unset fails the check.
    int mode = -1;
    double value = -1;
    ParseMinMaxField(mode, value, cursor);
    EXPECT_EQ(mode, c.mode) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
  // Modes 1 and 2 print their keyword and drop the number; the 5 does not appear.
  EXPECT_EQ(FormatMinMaxField(1, 5), "MIN");
  EXPECT_EQ(FormatMinMaxField(2, 5), "MAX");
}

TEST(CircuitValueNames, OldBits) {
  // The same pattern 2 becomes 7 beside a 1 and stays 2 beside a 2, so both arguments decide the
  // result.
  EXPECT_EQ(OldGridPatternRemap(1, 2), 7);
  EXPECT_EQ(OldGridPatternRemap(2, 2), 2);
  // 0x3001 loses 0x3000 and gains 0x100, which leaves 0x101. Type 14 below keeps 0x3000 and gains
  // 0x300, and a type outside the table, such as 99, changes nothing.
  EXPECT_EQ(OldObjectTypeBits(0x3001, 1), 0x101u);    // line: the point bits go
  EXPECT_EQ(OldObjectTypeBits(0x3001, 14), 0x3301u);  // brackets are rectangles
  EXPECT_EQ(OldObjectTypeBits(0x3001, 99), 0x3001u);
  // Type 3 falls back to 0 for both sweeps while the second variable is "none".
  DcSweepTypes dc{3, 3, "none"};
  FixOldDcSweepTypes(dc);
  EXPECT_EQ(dc.sweep1Type, 0);
  EXPECT_EQ(dc.sweep2Type, 0);
  dc.variable2Name = "V1";
  // Works on the result of the first call: sweep2Type is 0 by now, and with a named second
  // variable it is raised to 1.
  FixOldDcSweepTypes(dc);
  EXPECT_EQ(dc.sweep2Type, 1);
}

}  // namespace
}  // namespace qv

// The circuit side of the upgrade after reading an older file.
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/component_definition.h"
#include "circuit/cir_upgrade.h"

namespace qv {
namespace {

// Versions are packed with the major number in the upper 16 bits and the minor number in the
// lower: 0x80001 is 8.01, 0x70000 is 7.00. The colour fix works at 8.01 too, while the pattern fix
// depends on the version.
TEST(CircuitUpgradeTest, ObjectStylesAndSliderAttributes) {
  // A Line without border colour gets colour 4; a filled Rectangle keeps none.
  ObjectStyle line{1, 0, kDefaultColour, kDefaultColour, kFillPatternNone, 0};
  FixObjectStyleAfterRead(1, line, 0x80001);
  EXPECT_EQ(line.colour, 4);
  ObjectStyle filled{1, 0, kDefaultColour, 7, kFillPatternNone, 0};
  FixObjectStyleAfterRead(3, filled, 0x80001);
  EXPECT_EQ(filled.colour, kDefaultColour);
  // A 7.00 Rectangle of weight 1 with the pattern Dot takes Dot6; 8.01 keeps Dot.
  ObjectStyle old{1, 2, 3, kDefaultColour, kFillPatternNone, 0};
  FixObjectStyleAfterRead(3, old, 0x70000);
  EXPECT_EQ(old.linePattern, 7);
  ObjectStyle current{1, 2, 3, kDefaultColour, kFillPatternNone, 0};
  FixObjectStyleAfterRead(3, current, 0x80001);
  EXPECT_EQ(current.linePattern, 2);

  // Parts of files up to 8.00 lose SLIDER_MIN and SLIDER_MAX; 8.01 keeps them.
  for (std::int32_t version : {0x80000, 0x80001}) {
    CCirDoc doc;
    CircuitElement& part = doc.circuit.elements.emplace_back();
    part.kind = kElementPart;
    // OTHER shows that attributes are removed by name: one of three is left at 8.00, and all three
    // at 8.01.
    for (const char* name : {"SLIDER_MIN", "SLIDER_MAX", "OTHER"}) {
      AttributeRecord& a = part.attributes.emplace_back();
      a.keyName = name;
      a.value = "1";
    }
    // 44 is a marker that would be lost if the upgrade set the placement anew.
    doc.placementInAnalysis.length = 44;
    UpgradeCircuitAfterRead(doc, version);
    EXPECT_EQ(part.attributes.size(), version == 0x80000 ? 1u : 3u) << version;
    EXPECT_EQ(doc.placementInAnalysis.length, 44);  // 8.00 and later keep the placements
  }
}

// The upgrade tells the two parts apart by the type of their definition, 135 and 123. Both
// definitions are declared before the loop because the elements hold plain pointers to them.
// 0x50014 is 5.20, as 0x14 is 20.
TEST(CircuitUpgradeTest, OldPartAttributesOfFilesUpTo520) {
  ComponentDefinition sampleAndHold, coupling;
  sampleAndHold.type = 135;
  coupling.type = 123;
  for (std::int32_t version : {0x50014, 0x60000}) {
    CCirDoc doc;
    CircuitElement& sh = doc.circuit.elements.emplace_back();
    sh.kind = kElementPart;
    sh.definition = &sampleAndHold;
    AttributeRecord& expr = sh.attributes.emplace_back();
    expr.keyName = "EXPR";
    expr.value = "v(in)*2";
    // sh is used again after this second element is added, so the element container must keep
    // references valid while it grows.
    CircuitElement& k = doc.circuit.elements.emplace_back();
    k.kind = kElementPart;
    k.definition = &coupling;
    for (const char* name : {"Size", "COUPLING"}) {
      AttributeRecord& a = k.attributes.emplace_back();
      a.keyName = name;
      a.value = "1";
    }
    UpgradeCircuitAfterRead(doc, version);
    if (version == 0x50014) {
      // 5.20: EXPR is the input expression now; K loses Size.
      EXPECT_EQ(GetAttributeValue(&sh, 38), "v(in)*2");
      EXPECT_EQ(FindAttribute(&sh, "EXPR"), nullptr);
      EXPECT_EQ(FindAttribute(&k, "Size"), nullptr);
      EXPECT_NE(FindAttribute(&k, "COUPLING"), nullptr);
    } else {
      // The same attributes in a 6.00 file stay as they are: EXPR is not moved to attribute 38,
      // and Size is kept.
      EXPECT_EQ(GetAttributeValue(&sh, 38), "");
      EXPECT_NE(FindAttribute(&k, "Size"), nullptr);
    }
  }
}

}  // namespace
}  // namespace qv
