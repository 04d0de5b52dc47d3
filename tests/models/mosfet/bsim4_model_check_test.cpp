// The BSIM4 model check of an instance: mode selectors out of range fall back with one
// warning report per built instance, the BSIM4 defaults that depend on the polarity and on
// MOBMOD, copies between source and drain parameters, the unit conversion of a temperature
// update, the instance modes and the internal nodes each mode combination needs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/state_registry.h"
#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"
#include "models/mosfet/bsim4.h"
#include "tests/models/mosfet/bsim4_test_model.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class Bsim4ModelCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    model = test::NewBsim4Model();
    context.nodeCount = &lastNode;
    context.partName = "M1";
    context.modelName = "NM";
    context.nominalTemperature = 27.0;
    lastNode = 4;  // the terminals are 1 to 4
  }
  void TearDown() override { ResetAllState(); }

  void Give(int slot, double value) { test::GiveBsim4(*model, slot, value); }
  double Value(int slot) const { return model->working.values[slot]; }
  Bsim4Mosfet* AddInstance() { return test::NewBsim4Instance(*model); }
  std::string Reports() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "|";
    return all;
  }

  std::unique_ptr<ModelInstance> model;
  Bsim4CheckContext context;
  int lastNode = 4;
  test::RecordingUi ui;
};

// Each selector given a value it does not accept takes its default with its own warning.
TEST_F(Bsim4ModelCheck, SelectorsOutOfRangeFallBackWithTheirWarning) {
  const struct {
    Bsim4Slot slot;
    double bad, fallback;
    const char* warning;
  } cases[] = {
      {kB4Mobmod, 1.5, 0.0, "mobMod has been set to its default value: 0."},
      {kB4Diomod, 3.0, 1.0, "dioMod has been set to its default value: 1."},
      {kB4Capmod, 3.0, 2.0, "capMod has been set to its default value: 2."},
      {kB4Rdsmod, 2.0, 0.0, "rdsMod has been set to its default value: 0."},
      {kB4Rbodymod, -1.0, 0.0, "rbodyMod has been set to its default value: 0."},
      {kB4Rgatemod, 4.0, 0.0, "rgateMod has been set to its default value: 0."},
      {kB4Permod, 2.0, 1.0, "perMod has been set to its default value: 1."},
      {kB4Fnoimod, 0.5, 1.0, "fnoiMod has been set to its default value: 1."},
      {kB4Tnoimod, 2.0, 0.0, "tnoiMod has been set to its default value: 0."},
      {kB4Trnqsmod, 2.0, 0.0, "trnqsMod has been set to its default value: 0."},
      {kB4Acnqsmod, 2.0, 0.0, "acnqsMod has been set to its default value: 0."},
      {kB4Igcmod, 2.0, 0.0, "igcMod has been set to its default value: 0."},
      {kB4Igbmod, 2.0, 0.0, "igbMod has been set to its default value: 0."},
      {kB4Tempmod, 2.0, 0.0, "tempMod has been set to its default value: 0."},
  };
  for (const auto& c : cases) {
    SetUp();
    Give(c.slot, c.bad);
    Bsim4Mosfet* d = AddInstance();
    ASSERT_EQ(CheckBsim4Model(*d, 1, context), kMsgOk);
    EXPECT_EQ(Value(c.slot), c.fallback) << c.warning;
    ASSERT_EQ(ui.messages.size(), 1u) << c.warning;
    EXPECT_NE(ui.messages[0].text.find("Warning(s) detected for M1 in model NM"), std::string::npos) << Reports();
    EXPECT_NE(ui.messages[0].text.find(c.warning), std::string::npos) << Reports();
    ui.messages.clear();
  }
}

TEST_F(Bsim4ModelCheck, SelectorsNotGivenTakeTheirDefaultsSilently) {
  Bsim4Mosfet* d = AddInstance();
  ASSERT_EQ(CheckBsim4Model(*d, 1, context), kMsgOk);
  EXPECT_TRUE(ui.messages.empty()) << Reports();
  EXPECT_EQ(Value(kB4Diomod), 1.0);
  EXPECT_EQ(Value(kB4Capmod), 2.0);
  EXPECT_EQ(Value(kB4Permod), 1.0);
  EXPECT_EQ(Value(kB4Fnoimod), 1.0);
  EXPECT_EQ(Value(kB4Binunit), 1.0);
  EXPECT_EQ(Value(kB4Paramchk), 1.0);
  EXPECT_EQ(Value(kB4Mobmod), 0.0);
  EXPECT_EQ(Value(kB4Polarity), 1.0);
  EXPECT_EQ(Value(kB4TMeasured), 27.0);  // the nominal temperature of the run
}

// Two selectors out of range on one instance: one report with both lines in table order.
TEST_F(Bsim4ModelCheck, OneReportHoldsEveryWarningInOrder) {
  Give(kB4Igbmod, 5.0);
  Give(kB4Capmod, 7.0);
  Bsim4Mosfet* d = AddInstance();
  ASSERT_EQ(CheckBsim4Model(*d, 1, context), kMsgOk);
  ASSERT_EQ(ui.messages.size(), 1u) << Reports();
  const std::string& text = ui.messages[0].text;
  const std::size_t cap = text.find("capMod"), igb = text.find("igbMod");
  ASSERT_NE(cap, std::string::npos) << text;
  ASSERT_NE(igb, std::string::npos) << text;
  EXPECT_LT(cap, igb);
  // The temperature update's call finds the corrected values and reports nothing.
  ASSERT_EQ(CheckBsim4Model(*d, 0, context), kMsgOk);
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(Bsim4ModelCheck, DefaultsFollowPolarityAndMobilityModel) {
  const struct {
    int type;
    double mobmod;
    double vth0, u0, eu, ua, uc, uc1, noia;
  } cases[] = {
      {kModelBsim4N, 0.0, 0.7, 0.067, 1.67, 1e-9, -0.0465e-9, -0.056e-9, 6.25e41},
      {kModelBsim4P, 0.0, -0.7, 0.025, 1.0, 1e-9, -0.0465e-9, -0.056e-9, 6.188e40},
      {kModelBsim4N, 1.0, 0.7, 0.067, 1.67, 1e-9, -0.0465, -0.056, 6.25e41},
      {kModelBsim4N, 2.0, 0.7, 0.067, 1.67, 1e-15, -0.0465e-9, -0.056e-9, 6.25e41},
  };
  for (const auto& c : cases) {
    SetUp();
    model->type = c.type;
    Give(kB4Mobmod, c.mobmod);
    Bsim4Mosfet* d = AddInstance();
    ASSERT_EQ(CheckBsim4Model(*d, 0, context), kMsgOk);  // the update sets the polarity
    EXPECT_DOUBLE_EQ(Value(kB4Vth0), c.vth0);
    EXPECT_DOUBLE_EQ(Value(kB4U0), c.u0);
    EXPECT_DOUBLE_EQ(Value(kB4Eu), c.eu);
    EXPECT_DOUBLE_EQ(Value(kB4Ua), c.ua);
    EXPECT_DOUBLE_EQ(Value(kB4Uc), c.uc);
    EXPECT_DOUBLE_EQ(Value(kB4Uc1), c.uc1);
    EXPECT_DOUBLE_EQ(Value(kB4Noia), c.noia);
    EXPECT_EQ(Value(kB4Polarity), c.type == kModelBsim4P ? -1.0 : 1.0);
  }
}

// Drain parameters copy the source's, the oxide thicknesses TOXE, and a given value stays.
TEST_F(Bsim4ModelCheck, CopiedDefaultsReadTheFinalSource) {
  Give(kB4Xtssws, 0.05);
  Give(kB4Toxe, 2e-9);
  Give(kB4Pbs, 0.8);
  Give(kB4Cjswgd, 1e-10);
  Bsim4Mosfet* d = AddInstance();
  ASSERT_EQ(CheckBsim4Model(*d, 1, context), kMsgOk);
  EXPECT_DOUBLE_EQ(Value(kB4Xtsswd), 0.05);
  EXPECT_DOUBLE_EQ(Value(kB4Toxp), 2e-9);
  EXPECT_DOUBLE_EQ(Value(kB4Toxm), 2e-9);
  EXPECT_DOUBLE_EQ(Value(kB4Pbd), 0.8);
  EXPECT_DOUBLE_EQ(Value(kB4Pbswgd), 1.0);  // from PBSWGS, from PBSWS
  EXPECT_DOUBLE_EQ(Value(kB4Cjswgs), 5e-10);
  EXPECT_DOUBLE_EQ(Value(kB4Cjswgd), 1e-10);
  EXPECT_DOUBLE_EQ(Value(kB4Dsub), 0.56);
  // The fringing capacitance 2 eps / pi ln(1 + 0.4 um / TOXE).
  EXPECT_NEAR(Value(kB4Cf), 2.0 * 3.9 * 8.854214871e-12 / 3.14159265358979 * std::log(1.0 + 0.4e-6 / 2e-9),
              1e-24);
  EXPECT_EQ(model->given[kB4Xtsswd], 0);  // still marked not given
}

// The temperature update converts doping given in cm^-3 once; a second update finds the
// converted values below the thresholds. TNOM given becomes the nominal temperature.
TEST_F(Bsim4ModelCheck, UnitConversionOfAnUpdateIsIdempotent) {
  Give(kB4Ndep, 2e23);
  Give(kB4Lndep, 5e19);  // below the threshold: stays
  Give(kB4Ngate, 3e26);
  Give(kB4Nsd, 1e22);    // below the threshold of NSD: stays
  Give(kB4Tnom, 50.0);
  Bsim4Mosfet* d = AddInstance();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(CheckBsim4Model(*d, 0, context), kMsgOk);
    EXPECT_DOUBLE_EQ(Value(kB4Ndep), 2e17);
    EXPECT_DOUBLE_EQ(Value(kB4Lndep), 5e19);
    EXPECT_DOUBLE_EQ(Value(kB4Ngate), 3e20);
    EXPECT_DOUBLE_EQ(Value(kB4Nsd), 1e22);
    EXPECT_DOUBLE_EQ(Value(kB4TMeasured), 50.0);
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Bsim4ModelCheck, InstanceDefaultsAndModesFromTheModel) {
  Give(kB4Rbpb, 77.0);
  Give(kB4Rgatemod, 3.0);
  Give(kB4Geomod, 4.0);
  Bsim4Mosfet* d = AddInstance();
  d->rbdb = 12.0;
  d->rbdbGiven = 1;
  d->rgateMod = 5;  // out of range: the model's 3 with the global-value warning
  d->givenBits |= kB4GivenRgatemod;
  ASSERT_EQ(CheckBsim4Model(*d, 1, context), kMsgOk);
  EXPECT_DOUBLE_EQ(d->l, 5e-6);
  EXPECT_DOUBLE_EQ(d->w, 5e-6);
  EXPECT_DOUBLE_EQ(d->nf, 1.0);
  EXPECT_DOUBLE_EQ(d->nrd, 1.0);
  EXPECT_DOUBLE_EQ(d->nrs, 1.0);
  EXPECT_DOUBLE_EQ(d->rbdb, 12.0);
  EXPECT_DOUBLE_EQ(d->rbpb, 77.0);
  EXPECT_DOUBLE_EQ(d->rbsb, 50.0);
  EXPECT_EQ(d->rgateMod, 3);
  EXPECT_EQ(d->geoMod, 4);
  EXPECT_EQ(d->rgeoMod, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("Warning: rgateMod has been set to its global value 3."), std::string::npos)
      << Reports();
  // Gate' and mid-gate nodes of their own, in that order.
  EXPECT_EQ(d->gateNodePrime, 5);
  EXPECT_EQ(d->gateNodeMid, 6);
}

// Which internal nodes each mode combination makes, in the order they are numbered.
TEST_F(Bsim4ModelCheck, InternalNodesByModes) {
  constexpr int G = 2, D = 1, S = 3, B = 4;
  const struct {
    const char* name;
    double rdsmod, rsh;
    int nrdGiven;
    double nrd;
    int rgeo, rgate, rbody, trnqs;
    int dp, sp, gp, gm, db, bp, sb, q;
  } cases[] = {
      {"every mode 0", 0, 0, 0, 1, 0, 0, 0, 0, D, S, G, G, B, B, B, 0},
      {"RDSMOD 1", 1, 0, 0, 1, 0, 0, 0, 0, 5, 6, G, G, B, B, B, 0},
      {"RSH with NRD 0 given", 0, 10, 1, 0, 0, 0, 0, 0, D, S, G, G, B, B, B, 0},
      {"RSH with NRD 2 given", 0, 10, 1, 2, 0, 0, 0, 0, 5, S, G, G, B, B, B, 0},
      {"RSH, NRD not given, RGEOMOD 0", 0, 10, 0, 1, 0, 0, 0, 0, D, S, G, G, B, B, B, 0},
      {"RSH, NRD not given, RGEOMOD 1", 0, 10, 0, 1, 1, 0, 0, 0, 5, 6, G, G, B, B, B, 0},
      {"RGATEMOD 1", 0, 0, 0, 1, 0, 1, 0, 0, D, S, 5, G, B, B, B, 0},
      {"RGATEMOD 3", 0, 0, 0, 1, 0, 3, 0, 0, D, S, 5, 6, B, B, B, 0},
      {"RBODYMOD 1", 0, 0, 0, 1, 0, 0, 1, 0, D, S, G, G, 5, 6, 7, 0},
      {"TRNQSMOD 1", 0, 0, 0, 1, 0, 0, 0, 1, D, S, G, G, B, B, B, 5},
      {"all", 1, 0, 0, 1, 0, 3, 1, 1, 5, 6, 7, 8, 9, 10, 11, 12},
  };
  for (const auto& c : cases) {
    SetUp();
    Give(kB4Rdsmod, c.rdsmod);
    Give(kB4Rsh, c.rsh);
    Give(kB4Dmcg, 1e-7);  // a source or drain contact: the geometry gives a resistance
    Bsim4Mosfet* d = AddInstance();
    d->nrdGiven = c.nrdGiven;
    d->nrd = c.nrd;
    d->w = 1e-6;
    d->wGiven = 1;
    d->rgeoMod = c.rgeo;
    d->rgateMod = c.rgate;
    d->rbodyMod = c.rbody;
    d->trnqsMod = c.trnqs;
    d->givenBits = kB4GivenRgeomod | kB4GivenRgatemod | kB4GivenRbodymod | kB4GivenTrnqsmod;
    ASSERT_EQ(CheckBsim4Model(*d, 1, context), kMsgOk) << c.name;
    EXPECT_EQ(d->drainNodePrime, c.dp) << c.name;
    EXPECT_EQ(d->sourceNodePrime, c.sp) << c.name;
    EXPECT_EQ(d->gateNodePrime, c.gp) << c.name;
    EXPECT_EQ(d->gateNodeMid, c.gm) << c.name;
    EXPECT_EQ(d->drainBulkNode, c.db) << c.name;
    EXPECT_EQ(d->bulkNodePrime, c.bp) << c.name;
    EXPECT_EQ(d->sourceBulkNode, c.sb) << c.name;
    EXPECT_EQ(d->chargeNode, c.q) << c.name;
  }
}

}  // namespace
}  // namespace qv
