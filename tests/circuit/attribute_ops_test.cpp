/*
 * Checks how attributes (name and value records on circuit elements) are named, stored, looked up,
 * copied, removed, laid out and turned into display text, and how element state and selection are
 * read. The fixture supplies a schematic document with one part, and a test typically adds
 * attributes through the document, calls one operation and reads the records back. Checks that
 * need no document, such as whole-word replacement, the name table and display text, run as plain
 * tests. Program-wide settings are shared state, so the fixture resets them before and after each
 * of its tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/circuit_settings.h"
#include "circuit/selection_ops.h"
#include "core/key_writers.h"  // the file layer and the circuit model share FontSpec
#include "core/state_registry.h"
#include "tests/circuit/circuit_fixture.h"

namespace qv {
namespace {

// The document owns its elements, and part is a borrowed pointer to the first one. Tests keep
// using part after adding more elements, so an element must not move when the document grows.
class Attributes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests change global settings, such as the attribute line spacing, and a leftover value would
    // alter the next test's results.
    ResetAllState();
    doc.windowKind = kWindowKindSchematic;
    // The second page lets a test place an element off the current page.
    doc.pages.resize(2);
    part = doc.NewElement();
  }
  void TearDown() override { ResetAllState(); }
  CircuitModel doc;
  CircuitElement* part = nullptr;
};

// Lookup by name relies on an id being its own row index. Id 0 means no predefined name, so valid
// ids start at 1.
TEST(AttributeNameTableTest, IdsAreTheRowIndexAndNamesCompareWithoutCase) {
  for (int id = 1; id <= kAttributeNameCount; ++id) {
    EXPECT_EQ(AttributeNameTable[id].id, id);
    EXPECT_EQ(AttributeIdFromName(AttributeNameTable[id].name), id);
  }
  // Surrounding spaces belong to a name: " ISDTOA " is 32, while "ISDTOA" without them is unknown
  // and gives 0. Only letter case is ignored.
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"part", 1},           {"Value", 2},         {"TIMING model", 6},
               {"PARAMS:", 29},       {" ISDTOA ", 32},     {"ISDTOA", 0},
               {"BIDIRECTIONAL", 92}, {" SLIDERORGVALUE2", 93}, {"Param:Gain", 0},
               {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(AttributeIdFromName(c.name), c.id) << c.name;
  EXPECT_STREQ(GetAttributeKeyName(61), "STATE");
  EXPECT_EQ(GetAttributeKeyName(0), nullptr);
  // 93 is the last id, so 94 must give null and not read past the table.
  EXPECT_EQ(GetAttributeKeyName(94), nullptr);
}

// Each new attribute goes one line spacing below the one before: 0, 12, 24. The records a and b
// are read after later additions, so an attribute must keep its address as others are added.
TEST_F(Attributes, NewAttributesStackDownwards) {
  CircuitGlobals().g_attributeLineSpacing = 12;
  AttributeRecord* a = doc.NewAttribute(*part);
  // Cleared after the first addition, so the later check proves that adding an attribute sets the
  // flag again.
  part->attributesChanged = 0;
  AttributeRecord* b = doc.NewAttribute(*part);
  AttributeRecord* c = doc.NewAttribute(*part);
  EXPECT_EQ(a->offsetX, 0);
  EXPECT_EQ(a->offsetY, 0);
  EXPECT_EQ(b->offsetY, 12);
  EXPECT_EQ(c->offsetY, 24);
  EXPECT_EQ(part->attributesChanged, 1);
  EXPECT_EQ(a->font, doc.attributeFont);
  EXPECT_EQ(doc.NewAttributeDefaultStyle(*part)->font, CircuitGlobals().defaultAttributeFont);
}

// A key is held either as an id with an empty text, or as id 0 with the text. Setting one form
// must clear the other, or a renamed attribute would keep its old name. A predefined name reads
// back in the table's spelling ("value" gives "VALUE"), a custom one as it was typed.
TEST_F(Attributes, PredefinedNamesAreStoredAsIds) {
  AttributeRecord* a = doc.NewAttribute(*part);
  ASSERT_EQ(SetAttributeNodeKey(*a, "value"), kMsgOk);
  EXPECT_EQ(a->keyId, 2);
  EXPECT_TRUE(a->keyName.empty());
  EXPECT_STREQ(GetAttributeKeyName(*a), "VALUE");
  ASSERT_EQ(SetAttributeNodeKey(*a, "Param:Gain"), kMsgOk);
  EXPECT_EQ(a->keyId, 0);
  EXPECT_STREQ(GetAttributeKeyName(*a), "Param:Gain");
  EXPECT_TRUE(IsParamAttribute(*a));
  ASSERT_EQ(SetAttributeNodeKey(*a, 0), kMsgOk);
  EXPECT_EQ(GetAttributeKeyName(*a), nullptr);
}

TEST_F(Attributes, FindAndSetValues) {
  SetAttributeValue(doc, *part, kAttrPart, std::string_view("R1"));
  SetAttributeValue(doc, *part, "Param:Gain", std::string_view("10"));
  // An attribute without a key must not be returned for an empty name or id 0, though its own key
  // is just that.
  AttributeRecord* unnamed = doc.NewAttribute(*part);
  unnamed->value = "stray";
  EXPECT_EQ(FindAttribute(part, "part"), &part->attributes.front());
  EXPECT_EQ(GetAttributeValue(part, "PARAM:GAIN"), "10");
  EXPECT_EQ(FindAttribute(part, ""), nullptr);
  EXPECT_EQ(FindAttribute(part, 0), nullptr);
  EXPECT_EQ(GetAttributeValue(part, kAttrModel), "");
  EXPECT_EQ(GetAttributeValue(nullptr, kAttrPart), "");
  // A second set changes the value in place; without a text it only ensures the key.
  AttributeRecord* again = SetAttributeValue(doc, *part, "PART", std::string_view("R7"));
  EXPECT_EQ(again, &part->attributes.front());
  EXPECT_EQ(again->value, "R7");
  EXPECT_EQ(SetAttributeValue(doc, *part, "PART", std::nullopt)->value, "R7");
  // Still the part name, Param:Gain and the unnamed one. Setting a key that exists adds no record,
  // while the missing model key below adds the fourth.
  EXPECT_EQ(part->attributes.size(), 3u);
  EXPECT_EQ(SetAttributeValue(doc, *part, kAttrModel, std::nullopt)->value, "");
  EXPECT_EQ(part->attributes.size(), 4u);
}

TEST_F(Attributes, CopyPartAttributesTakesKeysValuesAndLayout) {
  ComponentDefinition def;
  part->definition = &def;
  AttributeRecord* a = SetAttributeValue(doc, *part, kAttrValue, std::string_view("1k"));
  a->displayFlags = kAttrShowValue;
  a->offsetX = 7;
  a->font.height = 33;
  SetAttributeValue(doc, *part, "Param:X", std::string_view("5"));
  CircuitElement* target = doc.NewElement();
  // The copy replaces the target's attributes and does not merge them: this one is gone
  // afterwards, leaving the two from the source.
  SetAttributeValue(doc, *target, kAttrModel, std::string_view("old"));
  ASSERT_EQ(CopyPartAttributes(doc, *target, *part), kMsgOk);
  EXPECT_EQ(target->definition, &def);
  ASSERT_EQ(target->attributes.size(), 2u);
  const AttributeRecord& copy = target->attributes.front();
  EXPECT_EQ(copy.keyId, kAttrValue);
  EXPECT_EQ(copy.value, "1k");
  EXPECT_EQ(copy.offsetX, 7);
  EXPECT_EQ(copy.font.height, 33);
  EXPECT_EQ(copy.displayFlags, kAttrShowValue);
  EXPECT_EQ(target->attributes.back().keyName.str(), "Param:X");
}

// One temporary bit is enough for removal, whatever other display bits are set. The wire keeps its
// temporary attribute because the call acts on parts alone.
TEST_F(Attributes, RemoveFlaggedAttributesOnlyOnParts) {
  doc.NewAttribute(*part)->displayFlags = kAttrTemporary | kAttrShowValue;
  doc.NewAttribute(*part)->displayFlags = kAttrShowValue;
  CircuitElement* wire = doc.NewElement();
  wire->kind = kElementWire;
  doc.NewAttribute(*wire)->displayFlags = kAttrTemporary;
  RemoveFlaggedAttributes(*part);
  RemoveFlaggedAttributes(*wire);
  EXPECT_EQ(part->attributes.size(), 1u);
  EXPECT_EQ(wire->attributes.size(), 1u);
}

TEST(ReplaceWholeWordTest, Cases) {
  // A match needs a word boundary on both sides: R11 and xR1 stay, while brackets, "+", "." and
  // "=" end a word. Case is ignored, and an empty name changes nothing.
  struct Case {
    const char* text;
    const char* name;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"R1+R11 (R1)", "R1", "R10", "R10+R11 (R10)"},
      {"xR1", "R1", "R10", "xR1"},
      {"r1", "R1", "R1R1", "R1R1"},  // the inserted text is not scanned again
      {"a.b=c", "b", "zz", "a.zz=c"},
      {"abc", "", "x", "abc"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceWholeWord(text, nullptr, c.name, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(ReplaceWholeWordTest, MaskedPositionsNeverMatchAndTheMaskStaysInStep) {
  std::string text = "R1 \"R1\" R1";
  // Blanks mark the four characters of the quoted "R1" as protected. Each replacement adds one
  // character to text and mask alike, so both grow from 10 to 12; otherwise the last R1 would be
  // tested against the wrong mask positions.
  std::string mask = "xxx    xxx";
  ReplaceWholeWord(text, &mask, "R1", "R22");
  EXPECT_EQ(text, "R22 \"R1\" R22");
  EXPECT_EQ(mask.size(), text.size());
}

TEST(DisplayTextTest, NameValueCombinations) {
  AttributeRecord a;
  a.keyId = kAttrPart;
  struct Case {
    unsigned flags;
    const char* value;
    const char* expected;
  } cases[] = {
      {kAttrShowName | kAttrShowValue, "", "PART="},
      {kAttrShowName | kAttrShowValue, "R1", "PART=R1"},
      {kAttrShowName, "R1", "PART"},
      {kAttrShowValue, "R1", "R1"},
      {0, "R1", ""},
  };
  for (const Case& c : cases) {
    a.value = c.value;
    EXPECT_EQ(GetAttributeDisplayText(a, c.flags, false), c.expected);
  }
  AttributeRecord p;
  p.keyName = "Param:Gain";
  p.value = "3";
  // The last argument asks for the "Param:" prefix to be dropped from the name.
  EXPECT_EQ(GetAttributeDisplayText(p, kAttrShowName | kAttrShowValue, true), "Gain=3");
  EXPECT_EQ(GetAttributeDisplayText(p, kAttrShowName | kAttrShowValue, false), "Param:Gain=3");
  p.keyName = "PARAM:Gain";  // dropped only in its exact spelling
  EXPECT_EQ(GetAttributeDisplayText(p, kAttrShowName, true), "PARAM:Gain");
  AttributeRecord none;
  none.value = "v";
  // Without a key there is no name to show, so the "=" goes too.
  EXPECT_EQ(GetAttributeDisplayText(none, kAttrShowName | kAttrShowValue, false), "v");
}

TEST_F(Attributes, TextPositionFollowsOrientationAndStaysOnThePage) {
  ComponentDefinition def;
  def.labelOffset[0] = 3;
  def.labelOffset[2] = 5;
  part->definition = &def;
  part->x1 = 100;
  part->y1 = 100;
  AttributeRecord* a = SetAttributeValue(doc, *part, kAttrPart, std::string_view("R1"));
  // A fixed measure, 6 wide per character and 10 high, makes "R1" 12 by 10 without a real font.
  const TextMeasure measure = [](const FontSpec&, std::string_view t) {
    return TextExtent{static_cast<int>(t.size()) * 6, 10};
  };
  // Even orientations use labelOffset[0] and the running position p, odd ones labelOffset[2] and
  // q. Text on the left subtracts its width, text above its height: orientation 2 gives -3 - 12 =
  // -15 and -(20 + 10) = -30.
  struct Case {
    int orientation;
    GridPoint expected;
  } cases[] = {{0, {3, 20}}, {1, {5, 40}},  {2, {-15, -30}}, {3, {-17, -50}},
               {4, {3, -30}}, {5, {5, -50}}, {6, {-15, 20}},  {7, {-17, 40}}};
  for (const Case& c : cases) {
    int p = 20, q = 40;
    EXPECT_EQ(GetAttributeTextRect(*part, measure, *a, c.orientation, p, q), c.expected)
        << c.orientation;
    // Both positions advance by the text height whichever one was used, so the next attribute
    // lands on the following line in every orientation.
    EXPECT_EQ(p, 30);
    EXPECT_EQ(q, 50);
  }
  part->x1 = 1;
  part->y1 = 2;
  int p = 20, q = 40;
  // Unlimited, this would be {-15, -30} again. The part is only 1 and 2 grid steps from the page
  // edge, at 8 units a step, so the offset stops at {-8, -16}.
  EXPECT_EQ(GetAttributeTextRect(*part, measure, *a, 2, p, q), (GridPoint{-8, -16}));
  a->displayFlags = kAttrShowName;
  a->keyId = 0;
  p = 20;
  // Only the name is to be shown and there is none, so the empty text takes no line and p stays at
  // 20.
  EXPECT_EQ(GetAttributeTextRect(*part, measure, *a, 0, p, q), (GridPoint{0, 0}));
  EXPECT_EQ(p, 20);
}

TEST_F(Attributes, StatePredicates) {
  EXPECT_FALSE(IsSwitchClosed(nullptr));
  // A missing part or a missing state counts as 1.
  EXPECT_EQ(GetPartBinaryState(nullptr), 1);
  EXPECT_EQ(GetPartBinaryState(part), 1);
  SetAttributeValue(doc, *part, kAttrState, std::string_view("closed"));
  SetAttributeValue(doc, *part, kAttrAmpsOrVolts, std::string_view("Amps"));
  SetAttributeValue(doc, *part, kAttrAnalogOrDigital, std::string_view("digital"));
  SetAttributeValue(doc, *part, kAttrOnState, std::string_view("low"));
  EXPECT_TRUE(IsSwitchClosed(part));
  EXPECT_FALSE(IsSwitchUp(part));
  EXPECT_TRUE(IsAmpsMode(part));
  EXPECT_TRUE(IsDigitalMode(part));
  SetAttributeValue(doc, *part, kAttrState, std::string_view("0"));
  EXPECT_EQ(GetPartBinaryState(part), 0);
  SetAttributeValue(doc, *part, kAttrState, std::string_view("2"));
  EXPECT_EQ(GetPartBinaryState(part), 1);
  // The getter also writes: the invalid "2" was replaced by "1" in the attribute itself.
  EXPECT_EQ(GetAttributeValue(part, kAttrState), "1");
}

// Without a state the switch is open and gives Roff. Of the two contacts, UP connects contact 0
// and other states contact 1; the connected one gives Ron.
TEST_F(Attributes, SwitchResistancesByState) {
  SetAttributeValue(doc, *part, kAttrRon, std::string_view("1"));
  SetAttributeValue(doc, *part, kAttrRoff, std::string_view("1e6"));
  MessageId status = kMsgOk;
  EXPECT_EQ(GetSwitchStateResistance(*part, status), 1e6);
  SetAttributeValue(doc, *part, kAttrState, std::string_view("CLOSED"));
  EXPECT_EQ(GetSwitchStateResistance(*part, status), 1);
  EXPECT_EQ(GetSwitchContactResistance(*part, status, 0), 1e6);
  EXPECT_EQ(GetSwitchContactResistance(*part, status, 1), 1);
  SetAttributeValue(doc, *part, kAttrState, std::string_view("UP"));
  EXPECT_EQ(GetSwitchContactResistance(*part, status, 0), 1);
  EXPECT_EQ(GetSwitchContactResistance(*part, status, 1), 1e6);
  EXPECT_EQ(status, kMsgOk);
  SetAttributeValue(doc, *part, kAttrRon, std::string_view("fast"));
  GetSwitchContactResistance(*part, status, 0);
  EXPECT_NE(status, kMsgOk);
  // Contact 1 would read the valid Roff here, so the 0 comes from the earlier error alone. Callers
  // can chain calls and check status once at the end.
  EXPECT_EQ(GetSwitchContactResistance(*part, status, 1), 0);  // status already set
}

TEST_F(Attributes, FactoriesSetTheirDefaults) {
  // Not a schematic, so its elements get colour 0 and no current display, unlike those of the
  // fixture's document.
  CircuitModel plain;
  CircuitElement* e = plain.NewElement();
  EXPECT_EQ(e->origin, 1);
  EXPECT_EQ(e->boundsStale, 1);
  EXPECT_EQ(e->style.fillPattern, kFillPatternNone);
  EXPECT_EQ(e->style.colour, 0);
  EXPECT_EQ(e->spiceFormat, 19606);
  EXPECT_EQ(e->showCurrent, 0);
  doc.currentPage = 1;
  CircuitElement* s = doc.NewElement();
  EXPECT_EQ(s->page, 1);
  EXPECT_EQ(s->style.colour, kDefaultColour);
  EXPECT_EQ(s->style.weight, 1);
  EXPECT_EQ(s->showPower, 1);
  GridTextRecord* t = doc.NewGridText();
  EXPECT_EQ(t->nodeNumber, -1);
  EXPECT_EQ(t->style.fillPattern, kFillPatternNone);
  EXPECT_EQ(t->page, 1);
  CircuitModel textOnly;
  textOnly.windowKind = kWindowKindSchematic;
  textOnly.pages.emplace_back().type = kPageText;
  // The only page holds text, so the element belongs to no page.
  EXPECT_EQ(textOnly.NewElement()->page, -1);
}

// A text names a node only if it is not empty, is not marked as plain text by kGridTextFlag, and
// contains no space or expression.
TEST_F(Attributes, GridTextNodeFlag) {
  struct Case {
    const char* text;
    std::uint8_t flags;
    bool named;
  } cases[] = {{"OUT", 0, true},    {"OUT", kGridTextFlag, false}, {"", 0, false},
               {"=2*3", 0, false},  {"two words", 0, false},      {"A+B", 0, false}};
  for (const Case& c : cases) {
    GridTextRecord t;
    t.text = c.text;
    t.flags = c.flags;
    UpdateGridTextNodeFlag(t);
    EXPECT_EQ((t.flags & kGridTextNodeName) != 0, c.named) << c.text;
  }
}

TEST_F(Attributes, SelectionCountsAndCorners) {
  doc.currentPage = 0;
  part->x1 = 10;
  part->y1 = 20;
  CircuitElement* other = doc.NewElement();
  other->page = 1;
  GridTextRecord* t = doc.NewGridText();
  t->x = 5;
  t->y = 30;
  // With nothing selected the result is the large starting value of the minimum search, which
  // callers must not take for a position.
  EXPECT_EQ(GetSelectionTopLeft(doc), (GridPoint{30000, 30000}));
  EXPECT_TRUE(SetSelection(doc, kSelectElements | kSelectGridTexts, true));
  EXPECT_FALSE(other->style.IsSelected());  // not on the current page
  SelectedItem last;
  EXPECT_EQ(CountSelected(doc, kSelectElements | kSelectGridTexts, &last), 2);
  EXPECT_EQ(last.gridText, t);
  // Each coordinate is the minimum on its own: x from the text at (5, 30), y from the part at (10,
  // 20). No item need lie at that corner.
  EXPECT_EQ(GetSelectionTopLeft(doc), (GridPoint{5, 20}));
  // Selecting is limited to the current page, but clearing must reach all pages, or a hidden
  // element would stay selected.
  other->style.flags |= kStyleSelected;
  EXPECT_TRUE(SetSelection(doc, kSelectElements | kSelectGridTexts, false));
  EXPECT_FALSE(other->style.IsSelected());
  // The result tells whether anything changed, and by now nothing is selected.
  EXPECT_FALSE(SetSelection(doc, kSelectElements, false));
}

}  // namespace
}  // namespace qv
