/*
 * Checks how .MODEL statements become the parameter records that devices work with. A test parses
 * statements into the fixture's document, which adds rows to its model table, and then asks for
 * instances by row. Asking again for the same row can give the same instance, a copy that points
 * back to the first, or a separately built one, depending on the private model option, tolerances,
 * the model family and stepping. The options and the analysis flag are shared program state, reset
 * around each test, while the document and its hooks belong to the fixture.
 */
#include "netlist/models/model_instance.h"

#include <gtest/gtest.h>

#include <string>

#include "netlist/models/model_parameter_text.h"
#include "circuit/circuit_settings.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_state.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class ModelInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // Returns the row of the statement just parsed, taken as the last one in the table. A parse
  // failure is recorded but does not stop the test, since a function that returns a value cannot
  // use ASSERT.
  int Add(const std::string& statement, int scope = 1) {
    ModelSourceLocation source;
    source.scope = scope;
    EXPECT_EQ(ParseModelStatement(doc, statement, source, 0, ""), 0) << statement;
    return static_cast<int>(doc.modelTable.size()) - 1;
  }
  // No type is asked for (-1), so the row decides it. Each call stands for one more device using
  // the model, so the number of calls matters in the sharing tests.
  ModelInstance* Get(int row) { return GetModelInstance(doc, -1, row); }
  // The index is looked up in the instance's own type, which LEVEL may have changed from the one
  // in the statement. The name must exist in that type.
  double Value(const ModelInstance* instance, const char* name) {
    return instance->working.values[static_cast<std::size_t>(FindModelParameter(instance->type, name))];
  }
  bool Given(const ModelInstance* instance, const char* name) {
    return instance->given[static_cast<std::size_t>(FindModelParameter(instance->type, name))] != 0;
  }
  MessageId LastMessage() { return ui.messages.empty() ? 0 : ui.messages.back().messageId; }

  ModelDocument doc;
  test::RecordingUi ui;
};

TEST_F(ModelInstanceTest, ParsedValuesDefaultsAndGivenFlags) {
  int row = Add(".MODEL RX RES (R=2 TC1=1m)");
  ModelInstance* m = Get(row);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type, kModelRes);
  EXPECT_EQ(m->tag, kModelRes + 100);
  EXPECT_EQ(m->row, row);
  EXPECT_EQ(m->scopedName.value_or(""), "RX");
  EXPECT_DOUBLE_EQ(Value(m, "R"), 2);
  EXPECT_DOUBLE_EQ(Value(m, "TC1"), 1e-3);
  EXPECT_DOUBLE_EQ(Value(m, "NM"), 1);
  EXPECT_TRUE(IsNotGiven(Value(m, "T_ABS")));
  EXPECT_TRUE(Given(m, "R"));
  // NM holds its default of 1, yet it is not marked as given: the flag tells a written value from
  // a default that the value alone cannot reveal.
  EXPECT_FALSE(Given(m, "NM"));
  EXPECT_EQ(m->working.values.size(), 9u);
  ASSERT_TRUE(m->nominal);
  // No stepping or other analysis change has touched the working values yet, so they still equal
  // the nominal ones.
  EXPECT_EQ(m->nominal->values, m->working.values);
  EXPECT_EQ(doc.modelTable[static_cast<std::size_t>(row)].used, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ModelInstanceTest, SubTypeRowsSizeTheirArraysBySlotCount) {
  ModelInstance* m = Get(Add(".MODEL MN NMOS (LEVEL=49 VTH0=0.6 TOX=4n)"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type, kModelBsim3N);
  // The working array has six slots more than the nominal one (434 against 428), so the two cannot
  // be compared or copied whole for this type.
  EXPECT_EQ(m->working.values.size(), 434u);
  EXPECT_EQ(m->nominal->values.size(), 428u);
  EXPECT_DOUBLE_EQ(Value(m, "VTH0"), 0.6);
  EXPECT_DOUBLE_EQ(Value(m, "TOX"), 4e-9);
  EXPECT_DOUBLE_EQ(Value(m, "LEVEL"), 49);
  ModelInstance* b4 = Get(Add(".MODEL MP PMOS (LEVEL=14 VERSION=4.5)"));
  ASSERT_NE(b4, nullptr);
  EXPECT_EQ(b4->type, kModelBsim4P);
  // VERSION is a text parameter: it is kept among the texts at its parameter index, and the
  // formatter puts it in quotes.
  EXPECT_EQ(b4->working.texts[25], "4.5");
  EXPECT_EQ(FormatModelValue(b4->working, 25, kModelBsim4P), "\"4.5\"");
}

TEST_F(ModelInstanceTest, AkoInheritsAllButTemperatures) {
  Add(".MODEL QB NPN (BF=50 IS=2e-15 T_ABS=50 T_MEASURED=30)");
  int row = Add(".MODEL Q2 AKO:QB NPN (VAF=100)");
  ModelInstance* m = Get(row);
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(Value(m, "BF"), 50);
  EXPECT_DOUBLE_EQ(Value(m, "IS"), 2e-15);
  EXPECT_DOUBLE_EQ(Value(m, "VAF"), 100);
  // QB sets T_ABS to 50, but Q2 does not take it over; it would have to give a temperature itself.
  EXPECT_TRUE(IsNotGiven(Value(m, "T_ABS")));
  EXPECT_TRUE(IsNotGiven(Value(m, "T_MEASURED")));
  EXPECT_EQ(doc.modelTable[1].akoRow, 0);
  ASSERT_NE(doc.modelTable[1].akoInstance, nullptr);
  // The row keeps the base model's own record. Index 0 is IS, so this is QB's 2e-15.
  EXPECT_DOUBLE_EQ(doc.modelTable[1].akoInstance->working.values[0], 2e-15);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ModelInstanceTest, AkoChainsAndFailures) {
  Add(".MODEL DA AKO:DB D (RS=1)");
  Add(".MODEL DB AKO:DA D (N=2)");
  // DA needs DB and DB needs DA, so the resolution must notice the circle and give up with a
  // message instead of going round for ever.
  EXPECT_EQ(Get(0), nullptr);
  EXPECT_EQ(LastMessage(), 11857);
  int missing = Add(".MODEL DC AKO:NOWHERE D");
  EXPECT_EQ(Get(missing), nullptr);
  EXPECT_EQ(LastMessage(), 11858);
  EXPECT_NE(ui.messages.back().text.find("NOWHERE"), std::string::npos);
  // Failed resolutions leave no instances behind.
  EXPECT_TRUE(doc.instanceLists[kModelDiode].empty());
  // A chain of three resolves from the far end.
  Add(".MODEL D1 D (IS=1e-12 RS=5)");
  Add(".MODEL D2 AKO:D1 D (RS=6)");
  int d3 = Add(".MODEL D3 AKO:D2 D (N=1.5)");
  // Each step lays its own values over those of its base: IS comes from D1, RS=6 from D2 replaces
  // D1's 5, and N is D3's own.
  ModelInstance* m = Get(d3);
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(Value(m, "IS"), 1e-12);
  EXPECT_DOUBLE_EQ(Value(m, "RS"), 6);
  EXPECT_DOUBLE_EQ(Value(m, "N"), 1.5);
}

TEST_F(ModelInstanceTest, SharedInstancesWithoutPrivateModels) {
  // With the option off, devices share one record unless something about the model, such as a
  // tolerance, calls for separate ones.
  Models().optionPrivateAnalog = 0;
  int row = Add(".MODEL QX NPN (BF=80)");
  ModelInstance* a = Get(row);
  ModelInstance* b = Get(row);
  EXPECT_EQ(a, b);
  EXPECT_EQ(doc.instanceLists[kModelNpn].size(), 1u);
  // A DEV tolerance gives every further device a copy of its own.
  int dev = Add(".MODEL QD NPN (BF=80 DEV=10%)");
  ModelInstance* c = Get(dev);
  ModelInstance* d = Get(dev);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(c, d);
  // The copy remembers the instance it came from and uses the same nominal and tolerance records;
  // what it has of its own are its working values.
  EXPECT_EQ(d->sourceInstance, c);
  EXPECT_EQ(d->nominal, c->nominal);
  EXPECT_EQ(d->tolerances, c->tolerances);
  EXPECT_EQ(d->hasTolerances, 1);
  EXPECT_DOUBLE_EQ(Value(d, "BF"), 80);
  EXPECT_EQ(d->given, c->given);
}

TEST_F(ModelInstanceTest, PrivateAnalogGivesCopiesAfterTheFirst) {
  // The option keeps its reset value here, and under it an analog model gives each further device
  // a copy.
  int row = Add(".MODEL QX NPN (BF=80)");
  ModelInstance* a = Get(row);
  ModelInstance* b = Get(row);
  ModelInstance* c = Get(row);
  EXPECT_EQ(a->sourceInstance, nullptr);
  EXPECT_EQ(b->sourceInstance, a);
  // The third instance points at the first, not at the second, so copies never form a chain.
  EXPECT_EQ(c->sourceInstance, a);
  EXPECT_EQ(doc.instanceLists[kModelNpn].size(), 3u);
  // A copy's working values are its own; the nominal values stay shared.
  b->working.values[1] = 10;
  EXPECT_DOUBLE_EQ(Value(a, "BF"), 80);
  EXPECT_DOUBLE_EQ(c->nominal->values[1], 80);
  // Digital models are shared unless PRIVATEDIGITAL is set.
  int gate = Add(".MODEL G1 UGATE (TPLHTY=5n)");
  EXPECT_EQ(Get(gate), Get(gate));
}

// A level 1-3 MOSFET's copy that holds its source's values is dropped: the devices share
// the parsed instance (10 000 transistors of two models keep two records). A copy with a
// value of its own (a stepped one here) or with tolerances stays; other families keep
// their copies.
TEST_F(ModelInstanceTest, MosfetCopiesEqualToTheirSourceAreShared) {
  int row = Add(".MODEL NM NMOS (LEVEL=1 VTO=0.7 KP=110U)");
  ModelInstance* a = Get(row);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Get(row), a);
  EXPECT_EQ(Get(row), a);
  // The instance list must not keep the dropped copies either: three requests leave one entry.
  EXPECT_EQ(doc.instanceLists[kModelNmos].size(), 1u);
  int pmos = Add(".MODEL PM PMOS (LEVEL=3 VTO=-0.8)");
  EXPECT_EQ(Get(pmos), Get(pmos));
  // Stepping that gives the third device's model another KP (every instance handed out is
  // stepped, the first one parsed as well).
  Models().analysisSetup = true;
  // With one stepping row the hook runs once for each instance, so its call number is also the
  // number of the device.
  Models().steppingRowCount = 1;
  int calls = 0;
  doc.hooks.applyStepping = [&](ModelDocument&, ModelInstance& instance, int) {
    if (++calls == 3) instance.working.values[static_cast<std::size_t>(FindModelParameter(kModelNmos, "KP"))] = 2e-4;
  };
  int stepped = Add(".MODEL NS NMOS (LEVEL=1 KP=110U)");
  ModelInstance* first = Get(stepped);
  ModelInstance* second = Get(stepped);
  ModelInstance* third = Get(stepped);
  // The second copy was stepped too, but the hook changed nothing in it, so it still equals the
  // first and is dropped.
  EXPECT_EQ(second, first);
  ASSERT_NE(third, first);
  EXPECT_EQ(third->sourceInstance, first);
  EXPECT_DOUBLE_EQ(Value(third, "KP"), 2e-4);
  EXPECT_DOUBLE_EQ(Value(first, "KP"), 110e-6);
  // Stepping is switched off so that the tolerance alone accounts for the separate instances that
  // follow.
  Models().analysisSetup = false;
  doc.hooks.applyStepping = nullptr;
  // Tolerances keep every copy (Monte Carlo draws them run by run).
  int toleranced = Add(".MODEL NT NMOS (LEVEL=1 KP=110U LOT=10%)");
  ModelInstance* t1 = Get(toleranced);
  EXPECT_NE(Get(toleranced), t1);
  // A BSIM3 transistor and a bipolar one keep their copies.
  int bsim3 = Add(".MODEL N3 NMOS (LEVEL=8)");
  ModelInstance* b1 = Get(bsim3);
  EXPECT_NE(Get(bsim3), b1);
  int npn = Add(".MODEL QX NPN (BF=80)");
  ModelInstance* q1 = Get(npn);
  EXPECT_NE(Get(npn), q1);
}

TEST_F(ModelInstanceTest, TransmissionLinesAreNeverShared) {
  Models().optionPrivateAnalog = 0;
  int row = Add(".MODEL T1 TRN (ZO=50 TD=1n)");
  ModelInstance* a = Get(row);
  ModelInstance* b = Get(row);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // The second line is not a copy of the first: it has no source and has nominal values of its
  // own, even with the private option off.
  EXPECT_EQ(b->sourceInstance, nullptr);
  EXPECT_NE(a->nominal, b->nominal);
  EXPECT_DOUBLE_EQ(Value(b, "ZO"), 50);
}

TEST_F(ModelInstanceTest, DefaultInstancesAndTimingDefaults) {
  // A type with row -1 asks for an instance built from the type's defaults alone, so it has no
  // name and no tolerances.
  ModelInstance* d = GetModelInstanceEx(doc, kModelDiode, -1, false, true);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->row, -1);
  EXPECT_FALSE(d->scopedName.has_value());
  EXPECT_DOUBLE_EQ(Value(d, "IS"), 1e-14);
  EXPECT_FALSE(d->tolerances);
  EXPECT_EQ(GetModelInstance(doc, -1, -1), nullptr);
  // A type number outside the table gives null, as does asking with neither type nor row above.
  EXPECT_EQ(GetModelInstanceEx(doc, 99, -1, false, true), nullptr);
  // Digital timing types start with -1 in every real parameter; UPLD keeps its defaults.
  ModelInstance* gate = GetModelInstanceEx(doc, kModelUgate, -1, false, true);
  for (double v : gate->working.values) EXPECT_EQ(v, -1.0);
  // Filling the same instance from the table gives 0, so the -1 values come from the way a default
  // instance is made, not from the table's defaults.
  FillModelDefaults(*gate, kModelUgate, true);
  for (double v : gate->working.values) EXPECT_EQ(v, 0.0);
  ModelInstance* pld = GetModelInstanceEx(doc, kModelUpld, -1, false, true);
  EXPECT_DOUBLE_EQ(Value(pld, "COMPOFFSET"), 1);
  // Text parameters get copies of their default texts.
  int row = Add(".MODEL MB NMOS (LEVEL=49 VTH0=0.5)");
  // The row still chooses the type, BSIM3 by its LEVEL, but its values are ignored: VTH0 is 0.5 in
  // the statement and not given in the result.
  ModelInstance* forced = GetModelInstanceEx(doc, kModelNmos, row, false, true);
  ASSERT_NE(forced, nullptr);
  EXPECT_EQ(forced->type, kModelBsim3N);
  EXPECT_EQ(forced->row, -1);
  EXPECT_TRUE(IsNotGiven(Value(forced, "VTH0")));
  ModelInstance* io = GetModelInstanceEx(doc, kModelUio, -1, false, true);
  EXPECT_EQ(io->working.texts[4], "AtoDDefault");
  EXPECT_EQ(io->working.texts[20], "DIGIFPWR");
}

TEST_F(ModelInstanceTest, CopyHelpersDuplicateTexts) {
  ModelInstance a, b;
  // Both instances get their arrays first, so the copy below has slots to write into.
  AllocModelParameters(a, kModelUio);
  AllocModelParameters(b, kModelUio);
  EXPECT_EQ(a.working.values.size(), 21u);
  EXPECT_EQ(a.given.size(), 21u);
  FillModelDefaults(a, kModelUio, true);
  a.working.texts[20] = "MYPWR";
  a.working.values[2] = 75;
  CopyInstanceValues(b, a, kModelUio, false);
  EXPECT_EQ(b.working.texts[20], "MYPWR");
  EXPECT_EQ(b.working.values[2], 75);
  // Changing the source after the copy must leave the copy's text alone, which shows that the two
  // do not share it.
  a.working.texts[20] = "OTHER";
  EXPECT_EQ(b.working.texts[20], "MYPWR");
}

TEST_F(ModelInstanceTest, AnalysisSetUpAppliesSteppingMonteCarloAndSweep) {
  int stepping = 0, monteCarlo = 0, sweep = 0;
  doc.hooks.applyStepping = [&](ModelDocument&, ModelInstance&, int) { ++stepping; };
  doc.hooks.applyMonteCarlo = [&](ModelDocument&, ModelInstance&) { ++monteCarlo; };
  doc.hooks.applySweep = [&](ModelDocument&, ModelInstance&) { ++sweep; };
  int plain = Add(".MODEL R1 RES (R=1)");
  int tolerant = Add(".MODEL R2 RES (R=1 LOT=5%)");
  Get(plain);
  // Outside an analysis set-up none of the hooks runs.
  EXPECT_EQ(stepping + monteCarlo + sweep, 0);
  Models().analysisSetup = true;
  Get(plain);
  // One instance brings 20 stepping calls here, where the row count keeps its reset value. Monte
  // Carlo stays at 0 because this model has no tolerance.
  EXPECT_EQ(stepping, 20);
  EXPECT_EQ(monteCarlo, 0);
  EXPECT_EQ(sweep, 1);
  Get(tolerant);
  EXPECT_EQ(stepping, 40);
  EXPECT_EQ(monteCarlo, 1);
  Models().sensitivityDialogOpen = true;
  GetModelInstanceEx(doc, kModelRes, -1, false, true);  // no scoped name: sweep only
  EXPECT_EQ(stepping, 40);
  EXPECT_EQ(sweep, 3);
  Get(plain);
  // With the sensitivity dialog open a named model is stepped once instead of 20 times, so 40
  // becomes 41.
  EXPECT_EQ(stepping, 41);
}

TEST_F(ModelInstanceTest, BinnedModelsPickTheFirstMatchingBin) {
  Add(".MODEL NCH.1 NMOS (LEVEL=49 LMIN=0.5u LMAX=1u WMIN=1u WMAX=10u)");
  Add(".MODEL NCH.2 NMOS (LEVEL=49 LMIN=1u LMAX=2u WMIN=1u WMAX=10u)");
  Add(".MODEL NCH.3 NMOS (LEVEL=49 LMIN=2u LMAX=4u WMIN=1u)");  // incomplete limits
  // The name has no dot and number after it, so it is no bin of NCH although its limits would take
  // in every size asked for below.
  Add(".MODEL NCHX NMOS (LEVEL=49 LMIN=0 LMAX=1 WMIN=0 WMAX=1)");
  Add(".MODEL NCH.4 NMOS (LEVEL=2 LMIN=0 LMAX=1)");
  // The width comes before the length. A length of 1u is the upper limit of the first bin and the
  // lower limit of the second; both fit, and the earlier row wins.
  EXPECT_EQ(FindBinnedModel(doc, kModelNmos, 1, "NCH", 2e-6, 1e-6), 0);
  EXPECT_EQ(FindBinnedModel(doc, kModelNmos, 1, "nch", 2e-6, 1.5e-6), 1);
  // Only NCH.3 covers a length of 3u, and it has no WMAX, so it cannot be chosen.
  EXPECT_EQ(FindBinnedModel(doc, kModelNmos, 1, "NCH", 2e-6, 3e-6), -1);
  EXPECT_EQ(FindBinnedModel(doc, kModelNmos, 1, "NCH", 20e-6, 1e-6), -1);
  EXPECT_EQ(FindBinnedModel(doc, kModelPmos, 1, "NCH", 2e-6, 1e-6), -1);
  EXPECT_EQ(doc.modelTable[0].binLimitsPresent, 1);
  EXPECT_EQ(doc.modelTable[0].level, 49);
  // The limits are marked as read even though they turned out incomplete, so the two flags must be
  // told apart.
  EXPECT_EQ(doc.modelTable[2].binLimitsRead, 1);
  EXPECT_EQ(doc.modelTable[2].binLimitsPresent, 0);
  ModelPartRef part;
  part.modelAttribute = "NCH";
  part.modelType = kModelNmos;
  // A length of exactly 0.5u, the lower limit of the first bin, counts as inside it.
  EXPECT_EQ(ResolveBinnedModel(doc, part, 5e-6, 0.5e-6), 0);
  // The library hook supplies the row when the table has no fitting bin, as with the 9u length
  // below; its 42 is passed on as the answer.
  doc.hooks.findBinnedLibraryDefinition = [](ModelDocument&, int, std::string_view, double, double) { return 42; };
  EXPECT_EQ(ResolveBinnedModel(doc, part, 5e-6, 9e-6), 42);
  EXPECT_TRUE(Models().g_modelWarnings.empty());
}

}  // namespace
}  // namespace qv
