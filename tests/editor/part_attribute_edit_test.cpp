// The working copy of the part attribute dialog: rows, names, values, model name checks,
// source waveforms and the parts the step buttons go to.
#include <gtest/gtest.h>

#include "circuit/electrical_types.h"
#include "editor/part_attribute_edit.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

// Checks the editing of a part's attributes on a copy that reaches the placed part only through
// Commit. A test makes a component type, places a part with attributes, opens a PartAttributeEdit
// on it, changes rows by index and compares the copy or the placed part. Rows follow the order in
// which PartWith was given the attributes, so the fixed row numbers in the tests depend on those
// lists. Type returns an owned definition that parts refer to, so each test holds it in a local
// while it works with them. All parts of a test share one document, which is what value choices,
// changes on other parts and steps search.
class PartAttributeEditTest : public ::testing::Test {
 protected:
  test::Drawing d;
  std::unique_ptr<ComponentDefinition> Type(const char* typeName) {
    const int type = FindElectricalTypeByName(typeName);
    EXPECT_GE(type, 0) << typeName;
    return test::Fixture::MakeComponent(type, typeName, nullptr, {{0, 0}, {6, 0}});
  }
  CircuitElement& PartWith(const ComponentDefinition& def, std::initializer_list<std::pair<AttributeKeyRef, const char*>> attrs) {
    CircuitElement& p = d.Part(def, 10, 10);
    for (const auto& [key, value] : attrs) SetAttributeValue(d.doc.circuit, p, key, std::string_view(value));
    return p;
  }
};

TEST_F(PartAttributeEditTest, OkWritesTheCopyBackAndNothingChangesBefore) {
  auto resistor = Type("Resistor");
  CircuitElement& part = PartWith(*resistor, {{kAttrPart, "R1"}, {kAttrValue, "1k"}});
  PartAttributeEdit edit(d.doc, part);
  ASSERT_EQ(edit.RowCount(), 2);
  EXPECT_EQ(edit.RowText(1), "VALUE=1k");
  EXPECT_EQ(edit.FirstSelection(), 1) << "no model needed: the second row";
  edit.ApplyValue(1, "2.2k");
  // Fields set directly on the copy wait for Commit just as attribute values do.
  edit.Copy().showCurrent = 1;
  EXPECT_EQ(GetAttributeValue(&part, kAttrValue), "1k") << "the placed part waits for OK";
  // Commit returns 0 on success and a message id otherwise; the pointer for the offending name may
  // be null.
  EXPECT_EQ(edit.Commit(nullptr), 0);
  EXPECT_EQ(GetAttributeValue(&part, kAttrValue), "2.2k");
  EXPECT_EQ(part.showCurrent, 1);
}

TEST_F(PartAttributeEditTest, ModelNameChecksKeepTheDialogOpen) {
  auto npn = Type("NPN");
  auto resistor = Type("Resistor");
  struct Case {
    const ComponentDefinition* def;
    const char* model;
    MessageId expected;
  };
  const Case cases[] = {
      {npn.get(), "", kMsgNoModelName},  // a transistor needs a model
      {npn.get(), "PI", 10889},          // a reserved symbol of the expressions
      {npn.get(), "N2222A", 0},
      {resistor.get(), "", 0},           // a resistor's model is optional
  };
  for (const Case& c : cases) {
    // Parts of earlier cases stay in the circuit, all named Q1, and Commit doesn't object to the
    // repeated name.
    CircuitElement& part = PartWith(*c.def, {{kAttrPart, "Q1"}, {kAttrModel, c.model}});
    PartAttributeEdit edit(d.doc, part);
    std::string name;
    EXPECT_EQ(edit.Commit(&name), c.expected) << c.model;
    // The name is checked only for the reserved symbol, the case whose message is about a
    // particular name.
    if (c.expected == 10889) {
      EXPECT_EQ(name, c.model);
    }
  }
}

TEST_F(PartAttributeEditTest, TypedModelNamesLoseWhatCannotStandInAName) {
  auto npn = Type("NPN");
  CircuitElement& part = PartWith(*npn, {{kAttrPart, "Q1"}, {kAttrModel, "X"}});
  PartAttributeEdit edit(d.doc, part);
  const int row = edit.FirstSelection();
  ASSERT_TRUE(edit.IsModelNameRow(row)) << "a transistor opens on its model";
  // Blanks and parentheses are dropped wherever they stand, while letters keep their case.
  EXPECT_EQ(edit.CorrectValue(row, " 2N 2222(a) "), "2N2222a");
  // Names longer than 48 characters are cut to that length.
  EXPECT_EQ(edit.CorrectValue(row, std::string(60, 'M')).size(), 48u);
}

TEST_F(PartAttributeEditTest, NamesAddDeleteAndDuplicates) {
  auto resistor = Type("Resistor");
  // Gives row 0 PART, row 1 VALUE, row 2 USER1 and row 3 USER2. The next free user name is
  // therefore USER3, which the added row must get.
  CircuitElement& part = PartWith(*resistor, {{kAttrPart, "R1"}, {kAttrValue, "1k"}, {"USER1", ""}, {"USER2", ""}});
  PartAttributeEdit edit(d.doc, part);
  EXPECT_FALSE(edit.CanRename(0)) << "PART";
  EXPECT_FALSE(edit.CanDelete(1)) << "a default attribute of the type";
  EXPECT_TRUE(edit.CanDelete(2));
  const int added = edit.AddUserAttribute();
  EXPECT_EQ(edit.RowText(added), "USER3=");
  // Renaming: blanks trimmed, ',' and '=' dropped; a name taken twice gets a number.
  edit.Rename(added, "  US,ER=1 ");
  // Rename cleans the text but accepts a name already in use, so two rows are called USER1 until
  // MakeNameUnique runs. Code that renames a row needs both calls, in this order.
  EXPECT_EQ(edit.RowText(added).substr(0, 6), "USER1=");
  edit.MakeNameUnique(added);
  EXPECT_EQ(edit.RowText(added), "USER11=") << "the second USER1 takes the first free number after its name";
  edit.Delete(added);
  EXPECT_EQ(edit.RowCount(), 4);
}

TEST_F(PartAttributeEditTest, ValueChoicesAndCorrections) {
  auto meter = Type("ANIMATED METER");
  CircuitElement& part = PartWith(*meter, {{kAttrPart, "M1"}, {kAttrAnalogOrDigital, "Analog"}, {"SCALE", "K"}, {"AUTOSCALE", "Off"}});
  PartAttributeEdit edit(d.doc, part);
  // Row numbers follow the attribute list above; row 0 is PART.
  const int digital = 1, scale = 2, autoscale = 3;
  EXPECT_EQ(edit.ValueChoices(digital), (std::vector<std::string>{"Analog", "Digital"}));
  EXPECT_EQ(edit.ValueChoices(scale).size(), 10u);
  EXPECT_EQ(edit.CorrectValue(digital, "digital"), "Digital");
  // Text that matches no choice isn't kept; it falls back to Analog, here both the first choice
  // and the stored value.
  EXPECT_EQ(edit.CorrectValue(digital, "nonsense"), "Analog");
  // Setting this row also rewrites two others: SCALE goes from K to None and AUTOSCALE from Off to
  // On. The scale choices have to be read before this step, because what a row offers depends on
  // the mode held in the copy.
  edit.ApplyValue(digital, "Digital");
  EXPECT_EQ(GetAttributeValue(&edit.Copy(), "SCALE"), "None");
  EXPECT_EQ(GetAttributeValue(&edit.Copy(), "AUTOSCALE"), "On");
  EXPECT_TRUE(edit.ValueChoices(autoscale).empty()) << "a digital meter has no scale";
  // Other attributes offer the values the same type uses elsewhere.
  auto resistor = Type("Resistor");
  PartWith(*resistor, {{kAttrPart, "R1"}, {kAttrValue, "1k"}});
  PartWith(*resistor, {{kAttrPart, "R2"}, {kAttrValue, "2k"}});
  CircuitElement& r3 = PartWith(*resistor, {{kAttrPart, "R3"}, {kAttrValue, "1k"}});
  PartAttributeEdit other(d.doc, r3);
  // R1 and R3 both hold 1k, yet it is offered once.
  EXPECT_EQ(other.ValueChoices(1), (std::vector<std::string>{"1k", "2k"}));
}

TEST_F(PartAttributeEditTest, ChangeOffersThePartsWithAnotherValueAndSetsTheChosenOnes) {
  auto resistor = Type("Resistor");
  CircuitElement& r1 = PartWith(*resistor, {{kAttrPart, "R1"}, {kAttrValue, "1k"}});
  CircuitElement& r2 = PartWith(*resistor, {{kAttrPart, "R2"}, {kAttrValue, "2k"}});
  CircuitElement& r3 = PartWith(*resistor, {{kAttrPart, "R3"}, {kAttrValue, "3k"}});
  PartWith(*resistor, {{kAttrPart, "R4"}, {kAttrValue, "1k"}});
  PartAttributeEdit edit(d.doc, r1);
  std::vector<std::string> texts;
  // Parts and texts run in parallel, so an index chosen in the list of texts also picks the part:
  // 0 is R2, 1 is R3.
  const std::vector<CircuitElement*> parts = edit.PartsToChange(1, &texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"R2 2k", "R3 3k"})) << "R4 holds the value already";
  EXPECT_TRUE(edit.PartsToChange(0, nullptr).empty()) << "never PART";
  // Unlike ApplyValue, this writes to the placed parts at once: R3 reads 1k below although Commit
  // is never called.
  edit.ChangeOnParts(1, {parts[1]});
  EXPECT_EQ(GetAttributeValue(&r2, kAttrValue), "2k") << "left out of the choice";
  EXPECT_EQ(GetAttributeValue(&r3, kAttrValue), "1k");
  // The expanded editor's text: one line, except for sources.
  EXPECT_EQ(edit.ExpandedValue("  1k\r\n+2k\n "), "1k +2k");
  auto vsource = Type("VSpice");
  CircuitElement& v1 = PartWith(*vsource, {{kAttrPart, "V1"}, {kAttrValue, "DC 1"}});
  PartAttributeEdit sourceEdit(d.doc, v1);
  // A source keeps its line breaks.
  EXPECT_EQ(sourceEdit.ExpandedValue("PWL 0,0\n1u,1"), "PWL 0,0\n1u,1");
}

TEST_F(PartAttributeEditTest, SourcePagesSplitBuildAndRemember) {
  auto vsource = Type("VSpice");
  CircuitElement& part = PartWith(*vsource, {{kAttrPart, "V1"}, {kAttrValue, "DC 0 AC 1 0 Pulse 0 5 100n 10n 10n 400n 1u"}});
  PartAttributeEdit edit(d.doc, part);
  ASSERT_TRUE(edit.IsSource());
  SourcePageFields page = edit.SourcePage();
  EXPECT_EQ(page.tab, kSourceTabPulse);
  // The keyword is recognised in any case. Parameters count from the first value after it, so 0 is
  // "0", 1 is "5", and 2 to 6 are the times 100n to 1u.
  EXPECT_EQ(page.parameters[1], "5");
  // Clearing TD to PER drops them; the keyword is written in upper case.
  for (int i = 2; i < 7; ++i) page.parameters[static_cast<std::size_t>(i)].clear();
  // Rebuilds the whole value in the copy: the DC and AC part is kept and the emptied parameters
  // leave no gaps.
  edit.CommitSourcePage(page);
  EXPECT_EQ(GetAttributeValue(&edit.Copy(), kAttrValue), "DC 0 AC 1 0 PULSE 0 5");
  // Pulse to Sin and back: the Pulse text comes back from its saved copy.
  SourcePageFields sin = edit.EnterSourceTab(2, page);
  EXPECT_EQ(sin.tab, 2);
  EXPECT_EQ(GetAttributeValue(&edit.Copy(), kAttrValue), "DC 0 AC 1 0 SIN 0 1 1meg 0 0 0");
  SourcePageFields back = edit.EnterSourceTab(kSourceTabPulse, sin);
  EXPECT_EQ(back.tab, kSourceTabPulse);
  EXPECT_EQ(GetAttributeValue(&edit.Copy(), kAttrValue), "DC 0 AC 1 0 PULSE 0 5");
  // Row numbers held by the dialog therefore stay valid after switching tabs.
  EXPECT_EQ(edit.RowCount(), 2) << "the saved pages are hidden from the list";
  // A preset of a current source is in milliamperes.
  auto isource = Type("ISpice");
  CircuitElement& current = PartWith(*isource, {{kAttrPart, "I1"}, {kAttrValue, ""}});
  PartAttributeEdit currentEdit(d.doc, current);
  // The part starts with an empty value, so the preset has to supply the DC and AC part as well as
  // the pulse; its 5 is written as 5m.
  currentEdit.ApplySourcePreset(kSourceTabPulse, 1);
  EXPECT_EQ(GetAttributeValue(&currentEdit.Copy(), kAttrValue), "DC 0 AC 1 0 PULSE 0 5m 100n 20n 20n 400n 1u");
}

TEST_F(PartAttributeEditTest, StepsWrapWithinAndAcrossTypes) {
  auto resistor = Type("Resistor");
  auto npn = Type("NPN");
  // The parts are placed as R1, Q1, R2, so a step within the type has to pass over the transistor
  // in between.
  CircuitElement& r1 = PartWith(*resistor, {{kAttrPart, "R1"}});
  CircuitElement& q1 = PartWith(*npn, {{kAttrPart, "Q1"}});
  CircuitElement& r2 = PartWith(*resistor, {{kAttrPart, "R2"}});
  CircuitModel& c = d.doc.circuit;
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, r1, PartStep::kNext), &r2);
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, r2, PartStep::kNext), &r1) << "wraps to the first";
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, r1, PartStep::kPrior), &r2) << "wraps to the last";
  // With no other part to go to the result is the starting part, not null.
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, q1, PartStep::kNext), &q1) << "alone of its type";
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, r1, PartStep::kNextType), &q1);
  // A step to another type lands on its first part: R1, not R2.
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, q1, PartStep::kPriorType), &r1);
  // Only two types are in use and the unused ones are passed over, so stepping back from the
  // resistors ends at the same part as stepping forward.
  EXPECT_EQ(PartAttributeEdit::FindNextPart(c, r1, PartStep::kPriorType), &q1) << "wraps through the top type";
}

}  // namespace
}  // namespace qv
