// Resistors, capacitors and inductors built from their parts: the dialect rules that find
// the model word, the VALUE syntax with TC= and IC=, and values given by expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "devices/passive_records.h"
#include "netlist/builders/build_passive.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/builders/passive_value.h"
#include "tests/netlist/builder_fixture.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

constexpr int kR = 2, kL = 3, kC = 4;

class PassiveBuilderTest : public test::BuilderFixture {
 protected:
  // The case tables rest on these two names: RMOD and CMOD exist, and words such as NOPE or 10K
  // name no model.
  void SetUp() override {
    BuilderFixture::SetUp();
    Model(".MODEL RMOD RES(R=2)");
    Model(".MODEL CMOD CAP(C=1)");
  }
};

// One part before and after ResolvePassiveModel. An empty modelIn means the part is given no
// model. The dialect is both input and result, since an ambiguous one can be settled by the part's
// own text.
struct ModelWordCase {
  int type;
  int dialect;
  const char* value;
  const char* modelIn;
  const char* model;     // MODEL afterwards
  const char* newValue;  // VALUE afterwards
  int message;           // reported id, 0 none
  int dialectAfter;
};

// Spice3 takes the model as the word after the value, so RMOD 10K looks for a model named 10K and
// fails with 10834. The ambiguous dialect finds RMOD at either end; 10K RMOD also settles it as
// Spice3, as does a capacitor with no value, which gets 0. A value left alone by this split ends
// in a blank, while the PSpice and Spice2G rows leave VALUE as it was.
const ModelWordCase kModelWordCases[] = {
    {kR, kDialectSpice3, "10K RMOD", "", "RMOD", "10K ", 0, kDialectSpice3},
    {kR, kDialectHSpice, "{RV} RMOD TC=1m", "", "RMOD", "{RV} TC=1m", 0, kDialectHSpice},
    {kR, kDialectAmbiguous, "RMOD 10K", "", "RMOD", "10K ", 0, kDialectAmbiguous},
    {kR, kDialectAmbiguous, "10K RMOD", "", "RMOD", "10K ", 0, kDialectSpice3},
    {kR, kDialectAmbiguous, "10K", "", "", "10K ", 0, kDialectAmbiguous},
    {kC, kDialectSpice3, "", "", "", "0 ", 0, kDialectSpice3},
    {kC, kDialectAmbiguous, "", "", "", "0 ", 0, kDialectSpice3},
    {kR, kDialectSpice3, "RVAL TC=1m", "", "", "RVAL TC=1m", 0, kDialectSpice3},
    {kR, kDialectSpice3, "5", "", "", "5 ", 0, kDialectSpice3},
    // A model word that names no model: the value order of the dialect decides.
    {kR, kDialectSpice3, "10K NOPE", "", "NOPE", "10K ", 10834, kDialectSpice3},
    {kR, kDialectSpice3, "RMOD 10K", "", "10K", "RMOD ", 10834, kDialectSpice3},
    // The model-first dialects take MODEL as the element statement wrote it.
    {kR, kDialectPSpice, "10K", "RMOD", "RMOD", "10K", 0, kDialectPSpice},
    {kR, kDialectPSpice, "10K", "NOPE", "NOPE", "10K", 10834, kDialectPSpice},
    {kC, kDialectSpice2G, "1U", "CMOD", "CMOD", "1U", 0, kDialectSpice2G},
    {kR, kSpiceFormatNone, "1K", "", "", "1K", 0, kSpiceFormatNone},
};

TEST_F(PassiveBuilderTest, ModelWordFollowsTheDialect) {
  for (const ModelWordCase& c : kModelWordCases) {
    SCOPED_TRACE(std::string(c.value) + " / dialect " + std::to_string(c.dialect));
    ui_.messages.clear();
    CircuitElement& part = AddPart(c.type, "X", {1, 0}, c.value, c.modelIn);
    part.spiceFormat = c.dialect;
    MessageId error = kMsgOk;
    const int row = ResolvePassiveModel(part, error);
    EXPECT_EQ(Attribute(part, kAttrModel), c.model);
    EXPECT_EQ(Attribute(part, kAttrValue), c.newValue);
    EXPECT_EQ(part.spiceFormat, c.dialectAfter);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(error, c.message ? kMsgAlreadyReported : kMsgOk);
    // A row is found only when there is a model word and it names a model: 10K alone leaves the
    // result negative without a message, NOPE with one.
    EXPECT_EQ(row >= 0, c.message == 0 && *c.model != 0);
    // A part given no model keeps no MODEL attribute (a large netlist would hold one per part).
    if (!*c.modelIn && !*c.model) {
      EXPECT_EQ(FindAttribute(&part, AttributeKeyRef(kAttrModel)), nullptr);
    }
  }
}

TEST_F(PassiveBuilderTest, ResistorTakesNodesModelAndValue) {
  CircuitElement& part = AddPart(kR, "R1", {3, 5}, "10K RMOD");
  part.spiceFormat = kDialectSpice3;
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  Resistor* r = First<Resistor>(DeviceKind::Resistor);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->p, 3);
  EXPECT_EQ(r->m, 5);
  // RMOD has R=2, yet the value stays 10e3 and is not doubled to 20e3; at this stage the model is
  // only linked through the header.
  EXPECT_DOUBLE_EQ(r->v.value, 10e3);
  EXPECT_EQ(r->noise, 1);
  ASSERT_NE(r->header.model, nullptr);
  EXPECT_EQ(r->header.model->scopedName.value_or(""), "RMOD");
  EXPECT_EQ(r->header.part, &part);
  EXPECT_EQ(part.device, &r->header);
  EXPECT_TRUE(part.nameRegistered);
  EXPECT_DOUBLE_EQ(r->header.powerLimit, 0.1);
  EXPECT_FALSE(r->v.tc1Given);
  EXPECT_TRUE(IsNotGiven(r->v.tc1));
}

struct PassiveValueCase {
  int type;
  const char* value;
  int message;
  double number;
  double tc1, tc2;  // NaN: not given
  double initial;   // NaN: not given
};
// NaN is unequal even to itself, so an omitted number has to be tested with std::isnan and not by
// comparison.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A resistor with IC= or a capacitor with TC= is refused with 10847, like the unknown word FOO. A
// missing equals sign gives 11901, a number too many 11903, and a missing value 15040, both for an
// empty text and after TC=. In 1K TC=0.001,1E-6 the number before the comma becomes tc1 and the
// one after it tc2.
const PassiveValueCase kPassiveValueCases[] = {
    {kR, "1K TC=0.001,1E-6", 0, 1e3, 1e-3, 1e-6, kNone},
    {kR, "2.2K TC = 2m", 0, 2.2e3, 2e-3, kNone, kNone},
    {kR, "1K tc=1m, 2m", 0, 1e3, 1e-3, 2e-3, kNone},
    {kR, "1K TC 0.001", 11901, 0, kNone, kNone, kNone},
    {kR, "1K FOO", 10847, 0, kNone, kNone, kNone},
    {kR, "1K TC=1m,2m X", 10847, 0, kNone, kNone, kNone},
    {kR, "1K IC=1", 10847, 0, kNone, kNone, kNone},
    {kR, "1K ,3", 11903, 0, kNone, kNone, kNone},
    {kR, "", 15040, 0, kNone, kNone, kNone},
    {kR, "1K TC=", 15040, 0, kNone, kNone, kNone},
    {kC, "1u IC=2", 0, 1e-6, kNone, kNone, 2.0},
    {kC, "1u IC 2", 11901, 0, kNone, kNone, kNone},
    {kC, "1u TC=1", 10847, 0, kNone, kNone, kNone},
    {kC, "1u IC=2 3", 11903, 0, kNone, kNone, kNone},
    {kL, "1m IC=5m", 0, 1e-3, kNone, kNone, 5e-3},
    {kL, "10u", 0, 1e-5, kNone, kNone, kNone},
};

TEST_F(PassiveBuilderTest, ValueTextWithTemperatureCoefficientsAndInitialConditions) {
  for (const PassiveValueCase& c : kPassiveValueCases) {
    SCOPED_TRACE(c.value);
    // Build works on the whole circuit and First returns one record of its kind, so a row must
    // start without the parts and records of the row before.
    FreeSimulationData();
    circuit_.elements.clear();
    ui_.messages.clear();
    AddPart(c.type, "P1", {1, 0}, c.value);
    const MessageId result = Build();
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(result, c.message ? kMsgAlreadyReported : kMsgOk);
    if (c.message) continue;
    const PassiveValue* v = nullptr;
    // Stays NaN unless the record's own flag says an initial value was given, which lets one
    // comparison below serve all three kinds.
    double initial = kNone;
    if (c.type == kR) {
      Resistor* r = First<Resistor>(DeviceKind::Resistor);
      v = &r->v;
    } else if (c.type == kC) {
      Capacitor* cap = First<Capacitor>(DeviceKind::Capacitor);
      v = &cap->v;
      if (cap->initialVoltageGiven) initial = cap->initialVoltage;
    } else {
      Inductor* l = First<Inductor>(DeviceKind::Inductor);
      v = &l->v;
      if (l->initialCurrentGiven) initial = l->initialCurrent;
    }
    EXPECT_DOUBLE_EQ(v->value, c.number);
    EXPECT_EQ(v->ValueExpression().text, nullptr);
    EXPECT_EQ(v->tc1Given != 0, !std::isnan(c.tc1));
    if (v->tc1Given) {
      EXPECT_DOUBLE_EQ(v->tc1, c.tc1);
    }
    EXPECT_EQ(v->tc2Given != 0, !std::isnan(c.tc2));
    if (v->tc2Given) {
      EXPECT_DOUBLE_EQ(v->tc2, c.tc2);
    }
    EXPECT_EQ(std::isnan(initial), std::isnan(c.initial));
    if (!std::isnan(c.initial)) {
      EXPECT_DOUBLE_EQ(initial, c.initial);
    }
  }
}

// The values pass through two stages. Build keeps the expression text, and
// CompileDeviceExpressions then works it out: {RV*2} is 500*2 = 1000 and becomes a plain number,
// while {1u+TIME} depends on time and stays an expression for the run.
TEST_F(PassiveBuilderTest, ExpressionValuesBecomeNumbersOrRunTimeExpressions) {
  Param(".PARAM RV 500");
  AddPart(kR, "R1", {1, 0}, "{RV*2}");
  AddPart(kC, "C1", {1, 0}, "{1u+TIME}");
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  Resistor* r = First<Resistor>(DeviceKind::Resistor);
  Capacitor* c = First<Capacitor>(DeviceKind::Capacitor);
  ASSERT_NE(r->v.ValueExpression().text, nullptr);
  ASSERT_EQ(CompileDeviceExpressions(document_), kMsgOk) << LastText();
  // A constant needs no evaluation in the loads.
  EXPECT_DOUBLE_EQ(r->v.value, 1000.0);
  EXPECT_DOUBLE_EQ(r->v.workingValue, 1000.0);
  EXPECT_EQ(r->v.ValueExpression().tokenCount, 0);
  EXPECT_EQ(r->v.ValueExpression().expression, nullptr);
  EXPECT_GT(c->v.ValueExpression().tokenCount, 1);
  EXPECT_NE(c->v.ValueExpression().expression, nullptr);
  // The flag is kept per device kind, so one time-dependent capacitor sets it for the kind and
  // leaves resistors at 0.
  EXPECT_EQ(DeviceExpressionFlags().changesDuringRun[static_cast<int>(DeviceKind::Capacitor)], 1);
  EXPECT_EQ(DeviceExpressionFlags().changesDuringRun[static_cast<int>(DeviceKind::Resistor)], 0);
  // Only the expression left for the run joins the run's list; compiling again replaces
  // the list (and the freed expression) instead of adding to it.
  EXPECT_EQ(CompiledDeviceExpressions(), std::vector<CompiledExpression*>{c->v.ValueExpression().expression});
  ASSERT_EQ(CompileDeviceExpressions(document_), kMsgOk) << LastText();
  EXPECT_EQ(CompiledDeviceExpressions(), std::vector<CompiledExpression*>{c->v.ValueExpression().expression});
}

// The faulty text gets through Build, because expressions are compiled only in the second step. R6
// comes first so that an error source naming simply the first part would be noticed.
TEST_F(PassiveBuilderTest, AnExpressionThatDoesNotCompileNamesThePart) {
  AddPart(kR, "R6", {1, 0}, "1K");
  CircuitElement& bad = AddPart(kR, "R7", {1, 0}, "{2*+}");
  ASSERT_EQ(Build(), kMsgOk);
  EXPECT_EQ(CompileDeviceExpressions(document_), kMsgAlreadyReported);
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(Compile().g_errorSource.part, &bad);
}

TEST_F(PassiveBuilderTest, FrequencyExpressionOnlyInAnAcAnalysis) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    FreeSimulationData();
    circuit_.elements.clear();
    // Has to be set before Build, which decides from it whether the FREQ text is taken over: kind
    // 1 gets a freqRecord, kind 0 leaves it null.
    CurrentAnalysis().g_analysisKind = kind;
    CircuitElement& part = AddPart(kR, "R1", {1, 0}, "1K");
    SetAttribute(part, AttributeIdFromName("FREQ"), "{1K+F}");
    ASSERT_EQ(Build(), kMsgOk) << LastText();
    Resistor* r = First<Resistor>(DeviceKind::Resistor);
    EXPECT_EQ(r->v.HasFreq(), kind == 1);
    EXPECT_EQ(r->v.FreqExpression().text != nullptr, kind == 1);
    EXPECT_EQ(r->v.freqRecord != nullptr, kind == 1);
  }
}

TEST_F(PassiveBuilderTest, StoredNominalValuesAreTheBuiltValues) {
  AddPart(kR, "R1", {1, 0}, "1K");
  AddPart(kC, "C1", {1, 0}, "2u");
  AddPart(kL, "L1", {1, 0}, "3m");
  ASSERT_EQ(Build(), kMsgOk);
  First<Resistor>(DeviceKind::Resistor)->v.workingValue = 5;  // as a stepped run leaves it
  // The nominal value comes from the built value and not from the working one, or it would be 5
  // here; the working value is put back to 1e3 as well.
  ASSERT_EQ(StorePassiveNominalValues(document_), kMsgOk);
  EXPECT_DOUBLE_EQ(First<Resistor>(DeviceKind::Resistor)->v.nominalValue, 1e3);
  EXPECT_DOUBLE_EQ(First<Resistor>(DeviceKind::Resistor)->v.workingValue, 1e3);
  EXPECT_DOUBLE_EQ(First<Capacitor>(DeviceKind::Capacitor)->v.nominalValue, 2e-6);
  EXPECT_DOUBLE_EQ(First<Inductor>(DeviceKind::Inductor)->v.nominalValue, 3e-3);
  // Ordinals start at 1 and count within the kind: L1 is the third part added but the first
  // inductor.
  EXPECT_EQ(First<Inductor>(DeviceKind::Inductor)->ordinal, 1);
  EXPECT_EQ(First<Capacitor>(DeviceKind::Capacitor)->stateNumber, 1);
}

}  // namespace
}  // namespace qv
