// The value texts of SPICE sources: DC, AC magnitude and phase, the transient functions
// with their parameter counts, PWL items, tolerances, field-text mode and silent reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/source_records.h"
#include "netlist/builders/source_value.h"
#include "tests/netlist/builder_fixture.h"

namespace qv {
namespace {

// Parses value texts directly into a fresh source, with a V1 part as the element the text belongs
// to. Messages land in the fixture's recording ui_, where the tests read them back.
class SourceValueTest : public test::BuilderFixture {
 protected:
  SpiceSource* NewSource() {
    MessageId error = kMsgOk;
    SpiceSource* s = NewVoltageSource(1, 0, kSpiceVoltageSourceType, 0.0, error);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_NE(s, nullptr);
    return s;
  }
  MessageId Parse(SpiceSource* s, const std::string& text, bool report = true) {
    // The null third argument selects evaluation into the source; passing a SourceFieldTexts there
    // selects splitting into texts instead.
    return ParseSourceValue(s, report, nullptr, part_, text);
  }
  void SetUp() override {
    // The base set-up has to come first, since AddPart works on the circuit that the base fixture
    // provides.
    BuilderFixture::SetUp();
    part_ = &AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, "");
  }
  CircuitElement* part_ = nullptr;
};

struct ValueCase {
  const char* text;
  int form;
  double dc, acMagnitude, acPhase;
  std::vector<double> parameters;  // the function's, in order
};

// The rows show what the reader accepts: key words in either case and order, a leading bare number
// as the DC value, functions with or without parentheses, and scale letters such as 1K for 1e3.
// What a text leaves out is expected as 0.
const ValueCase kValueCases[] = {
    {"DC 5 AC 1 0", kFormDc, 5, 1, 0, {}},
    {"5 AC 1 90", kFormDc, 5, 1, 90, {}},
    {"ac 2 dc -3", kFormDc, -3, 2, 0, {}},
    {"AC 1", kFormDc, 0, 1, 0, {}},
    {"", kFormDc, 0, 0, 0, {}},
    {"PULSE(0 5 1n 1n 1n 10n 20n)", kFormPulse, 0, 0, 0, {0, 5, 1e-9, 1e-9, 1e-9, 10e-9, 20e-9}},
    {"DC 1 PULSE 0 5 1N", kFormPulse, 1, 0, 0, {0, 5, 1e-9}},
    {"SIN(0 1 1K) AC 2 45", kFormSin, 0, 2, 45, {0, 1, 1e3}},
    {"SINE 0 1 1k", kFormSin, 0, 0, 0, {0, 1, 1e3}},
    {"EXP(0 1 2n 30n 60n 40n)", kFormExp, 0, 0, 0, {0, 1, 2e-9, 30e-9, 60e-9, 40e-9}},
    {"SFFM(0 1 10K 5 1K)", kFormSffm, 0, 0, 0, {0, 1, 10e3, 5, 1e3}},
    {"NOISE(1)", kFormNoise, 0, 0, 0, {1}},
    {"GAUSSIAN(0 1 1 1)", kFormGaussian, 0, 0, 0, {0, 1, 1, 1}},
    {"DC {2*3}", kFormDc, 6, 0, 0, {}},
};

TEST_F(SourceValueTest, ValuesAndFunctionsGoToTheirParameters) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(c.text);
    SpiceSource* s = NewSource();
    ASSERT_EQ(Parse(s, c.text), kMsgOk) << LastText();
    EXPECT_EQ(s->form, c.form);
    EXPECT_DOUBLE_EQ(s->parameters[kParamDc], c.dc);
    EXPECT_DOUBLE_EQ(s->parameters[kParamAcMagnitude], c.acMagnitude);
    EXPECT_DOUBLE_EQ(s->parameters[kParamAcPhase], c.acPhase);
    EXPECT_DOUBLE_EQ(s->value, c.dc);
    // Holds the index of the last function parameter given, so three PULSE values give 2 and a
    // source without a function gives -1.
    EXPECT_EQ(s->lastParameter, static_cast<int>(c.parameters.size()) - 1);
    // Function parameters fill the array from slot 0, apart from the DC slot: "DC 1 PULSE 0 5 1N"
    // leaves 0 in slot 0 and 1 in the DC slot.
    for (std::size_t i = 0; i < c.parameters.size(); ++i) EXPECT_DOUBLE_EQ(s->parameters[i], c.parameters[i]) << i;
    for (int i = 0; i < kSourceParameterCount; ++i) EXPECT_EQ(s->nominalParameters[i], s->parameters[i]);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SourceValueTest, BracedValuesAreComputedInThePartsScope) {
  Param(".PARAM VCC 5");
  // Empties the element list before V2 is added, so that First returns the source built from V2.
  circuit_.elements.clear();
  AddPart(kSpiceVoltageSourceType, "V2", {1, 0}, "DC {VCC/2} SIN(0 {VCC} 1K)");
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  SpiceSource* s = First<SpiceSource>(DeviceKind::SpiceSource);
  EXPECT_DOUBLE_EQ(s->parameters[kParamDc], 2.5);
  EXPECT_DOUBLE_EQ(s->parameters[1], 5.0);
}

struct ErrorCase {
  const char* text;
  int message;
  const char* subject;  // a text the message must show, or null
};

// Pairs of similar rows mark the limits. PULSE takes seven values, so the eighth, 30n, is the one
// named; an empty REPEAT block is refused with or without points before it; LOT in front of the
// first value has nothing to belong to.
const ErrorCase kErrorCases[] = {
    {"5 6", 10839, nullptr},
    {"DC 1 DC 2", 10839, nullptr},
    {"DC", 11901, "DC"},
    {"1 AC", 11901, "AC"},
    {"PULSE(0 5 1n 1n 1n 10n 20n 30n)", 11903, "30n"},
    {"SIN(0)", 10622, "SIN"},
    {"EXP(0 1 X)", 11903, "X"},
    {"FOO 1", 11903, "FOO"},
    {"SIN(0 1) PULSE(0 1)", 11903, "PULSE"},
    {"GAUSSIAN(0 1 0 1)", 10634, nullptr},
    {"STIMULUS S1", 10623, nullptr},
    {"PWL 0 0 1m 5 REPEAT FOR 2 ENDREPEAT", 10632, nullptr},
    {"PWL REPEAT FOR 2 ENDREPEAT", 10632, nullptr},
    {"PWL 0 0 ENDREPEAT", 10626, nullptr},
    {"PWL REPEAT FOR 2 0 0 1 1", 10627, nullptr},
    {"PWL TIME_SCALE_FACTOR 0 0 0 1 1", 10633, nullptr},
    {"PWL TIME_SCALE_FACTOR", 10629, nullptr},
    {"PWL VALUE_SCALE_FACTOR", 10630, nullptr},
    {"PWL REPEAT 2 0 0 ENDREPEAT", 10625, nullptr},
    {"PWL REPEAT FOR X 0 0 ENDREPEAT", 10624, nullptr},
    {"PWL X 1", 10635, "X"},
    {"PWL 0", 10621, nullptr},
    {"PWL 0 Y", 10621, nullptr},
    {"PWL FILE wave.txt", 10628, nullptr},
    {"DC 5 DEV", 11901, "DEV"},
    {"DC 5 LOT/12 1", 11863, "Lot"},
    {"LOT 5% DC 5", 11852, "LOT"},
    {"DC 5 DEV/1/GAUSSX 1", 11903, "GAUSSX"},
};

TEST_F(SourceValueTest, BadValueTextsGiveTheirMessages) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.text);
    ui_.messages.clear();
    SpiceSource* s = NewSource();
    EXPECT_EQ(Parse(s, c.text), kMsgAlreadyReported);
    // Stops here if no message came, since the checks below read the last one.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), c.message);
    // Every failure stops the compile, so it is shown as an error.
    EXPECT_EQ(ui_.messages.back().kind, "Error");
    if (c.subject) {
      EXPECT_NE(LastText().find(c.subject), std::string::npos) << LastText();
    }
    // Silent reading gives the same result and shows nothing.
    ui_.messages.clear();
    // The result is kMsgAlreadyReported even though nothing was shown, so a caller that reads
    // silently must not take that code as proof of a message.
    EXPECT_EQ(Parse(NewSource(), c.text, false), kMsgAlreadyReported);
    EXPECT_TRUE(ui_.messages.empty());
  }
}

// A tolerance group outside 0 to 9 is shown in a row of its own.
TEST_F(SourceValueTest, ToleranceGroupOutOfRangeShowsTheGroup) {
  EXPECT_EQ(Parse(NewSource(), "DC 5 DEV/12 1"), kMsgAlreadyReported);
  ASSERT_FALSE(ui_.messages.empty());
  const MessageRecord& m = ui_.messages.back();
  EXPECT_EQ(m.formatted, "<Dev #> must be in range of 0 to 9.");
  bool shown = false;
  for (int i = 0; i < m.rowCount; ++i) shown = shown || (m.rows[i].label == "Dev #:" && m.rows[i].value == "12");
  EXPECT_TRUE(shown) << m.text;
}

TEST_F(SourceValueTest, PwlItemsWithRepeatBlocks) {
  SpiceSource* s = NewSource();
  ASSERT_EQ(Parse(s, "PWL 0 0 1m 5 REPEAT FOR 3 2m 0 3m 5 ENDREPEAT"), kMsgOk) << LastText();
  EXPECT_EQ(s->form, kFormPwl);
  // Two points, the REPEAT mark, two points and the ENDREPEAT mark make six tokens; block marks
  // are tokens in the same list as points.
  ASSERT_EQ(s->tokenCount, 6);
  const int kinds[] = {kPwlPoint, kPwlPoint, kPwlRepeat, kPwlPoint, kPwlPoint, kPwlEndRepeat};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->tokens[i].kind, kinds[i]) << i;
  EXPECT_EQ(s->tokens[2].count, 3);
  // A REPEAT token has no time of its own; its timeOffset repeats the count as a double.
  EXPECT_DOUBLE_EQ(s->tokens[2].timeOffset, 3.0);
  EXPECT_DOUBLE_EQ(s->tokens[1].timeOffset, 1e-3);
  EXPECT_DOUBLE_EQ(s->tokens[1].value, 5.0);
  EXPECT_DOUBLE_EQ(s->tokens[4].timeOffset, 3e-3);
  // This is the deepest nesting reached, not the depth at the end of the text, which would be 0
  // for closed blocks.
  EXPECT_EQ(s->repeatDepth, 1);
  EXPECT_DOUBLE_EQ(s->timeScale, 1.0);
  EXPECT_DOUBLE_EQ(s->valueScale, 1.0);
}

TEST_F(SourceValueTest, PwlSettingsAndBracedValues) {
  SpiceSource* s = NewSource();
  ASSERT_EQ(Parse(s, "PWL TIME_SCALE_FACTOR=2 VALUE_SCALE_FACTOR=3 NOBRKPNTS TRIGGER {V(1)>2} "
                     "REPEAT FOREVER (0,0) (1m,{1+TIME}) REPEAT FOR 2 (2m, 1) ENDREPEAT ENDREPEAT"),
            kMsgOk)
      << LastText();
  EXPECT_DOUBLE_EQ(s->timeScale, 2.0);
  EXPECT_DOUBLE_EQ(s->valueScale, 3.0);
  EXPECT_EQ(s->noBreakpoints, 1);
  ASSERT_NE(s->trigger.text, nullptr);
  EXPECT_STREQ(s->trigger.text, "{V(1)>2}");
  // The settings are not tokens. The seven are two REPEAT marks, three points and two ENDREPEAT
  // marks.
  ASSERT_EQ(s->tokenCount, 7);
  // FOREVER is stored as a count of -1.
  EXPECT_EQ(s->tokens[0].count, -1);
  // A plain number leaves the expression text null, while a braced value is kept as text with its
  // braces; the null tells the two kinds of point apart.
  EXPECT_EQ(s->tokens[1].valueExpression.text, nullptr);
  ASSERT_NE(s->tokens[2].valueExpression.text, nullptr);
  EXPECT_STREQ(s->tokens[2].valueExpression.text, "{1+TIME}");
  EXPECT_EQ(s->repeatDepth, 2);
}

TEST_F(SourceValueTest, TolerancesFollowTheValueTheyBelongTo) {
  SpiceSource* s = NewSource();
  ASSERT_EQ(Parse(s, "DC 5 DEV 10% AC 2 LOT/3/GAUSS 0.5 SIN(0 1 DEV/1 1m 1K)"), kMsgOk) << LastText();
  const SourceTolerance& dc = s->tolerances[kParamDc];
  EXPECT_TRUE(dc.devGiven);
  // Tolerances are stored as absolute amounts: 10% of 5 is 0.5. The LOT value below has no percent
  // sign, so its 0.5 is kept as written and not scaled by the 2 before it.
  EXPECT_DOUBLE_EQ(dc.dev, 0.5);
  // 255 means that no group was given; it cannot clash with a real group, which lies in 0 to 9.
  EXPECT_EQ(dc.devGroup, 255);
  const SourceTolerance& ac = s->tolerances[kParamAcMagnitude];
  EXPECT_TRUE(ac.lotGiven);
  EXPECT_DOUBLE_EQ(ac.lot, 0.5);
  EXPECT_EQ(ac.lotGroup, 3);
  EXPECT_EQ(ac.lotDistribution, 1);
  const SourceTolerance& amplitude = s->tolerances[1];
  EXPECT_TRUE(amplitude.devGiven);
  EXPECT_EQ(amplitude.devGroup, 1);
  EXPECT_DOUBLE_EQ(amplitude.dev, 1e-3);
  // The DEV words and their 1m take no parameter slot, so 1K is still the third SIN value.
  EXPECT_DOUBLE_EQ(s->parameters[2], 1e3);
}

TEST_F(SourceValueTest, FieldTextModeSplitsWithoutEvaluating) {
  SourceFieldTexts fields;
  ASSERT_EQ(ParseSourceValue(nullptr, true, &fields, part_, "DC {A} AC 1 90 SIN(0 {B} 1K)"), kMsgOk);
  EXPECT_EQ(fields.functionKind, kFormSin);
  // Slots 0 to 2 hold DC, AC magnitude and AC phase, and the function's texts follow from slot 3.
  // The list needs at least kSourceFieldCount entries, because the loop indexes it up to that
  // number. {A} and {B} come back unevaluated.
  const std::vector<std::string> expected = {"{A}", "1", "90", "0", "{B}", "1K", "", "", "", ""};
  for (int i = 0; i < kSourceFieldCount; ++i) EXPECT_EQ(fields.fields[i], expected[i]) << i;

  SourceFieldTexts pwl;
  ASSERT_EQ(ParseSourceValue(nullptr, true, &pwl, part_, "1 PWL  0 0 1m {X} "), kMsgOk);
  EXPECT_EQ(pwl.functionKind, kFormPwl);
  EXPECT_EQ(pwl.fields[0], "1");
  // PWL has no fixed number of values, so its whole text goes into slot 3 as one piece, without
  // the blanks around it.
  EXPECT_EQ(pwl.fields[3], "0 0 1m {X}");
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace qv
