// The BSIM4 instance set-up: effective sizes and binning (Berkeley and reference-size
// forms), sizes that are not positive and fatal values stopping the run with one message
// naming the part, clamps reported once per model, junction saturation currents and
// limits against the diode law, the gate electrode and diffusion conductances, and the
// junction perimeters and areas.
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
#include "models/temperature_update.h"
#include "tests/models/mosfet/bsim4_test_model.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class Bsim4Temperature : public ::testing::Test {
 protected:
  void SetUp() override {
    model = test::NewBsim4Model();
    Temperatures().nominalTemperature = 27.0;
  }
  void TearDown() override { ResetAllState(); }

  void Give(int slot, double value) { test::GiveBsim4(*model, slot, value); }
  double Value(int slot) const { return model->working.values[slot]; }
  Bsim4Mosfet* AddInstance(double l = 1e-6, double w = 10e-6, double nf = 1.0) {
    Bsim4Mosfet* d = test::NewBsim4Instance(*model);
    test::UseTerminalNodes(*d);
    d->l = l;
    d->w = w;
    d->nf = nf;
    d->lGiven = d->wGiven = d->nfGiven = 1;
    return d;
  }
  std::string Reports() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "|";
    return all;
  }

  std::unique_ptr<ModelInstance> model;
  test::RecordingUi ui;
};

// L = 1 um with XL = 10 nm, W = 10 um in two fingers: Lnew = 1.01 um, Wnew = 5 um; LINT
// 20 nm and WINT 10 nm take 40 nm and 20 nm off; DLC and DWC default to LINT and WINT,
// DWJ to DWC.
TEST_F(Bsim4Temperature, EffectiveSizes) {
  Give(kB4Xl, 10e-9);
  Give(kB4Lint, 20e-9);
  Give(kB4Wint, 10e-9);
  Bsim4Mosfet* d = AddInstance(1e-6, 10e-6, 2.0);
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->size.leff, 0.97e-6, 1e-18);
  EXPECT_NEAR(d->size.weff, 4.98e-6, 1e-18);
  EXPECT_NEAR(d->size.leffCV, 0.97e-6, 1e-18);
  EXPECT_NEAR(d->size.weffCV, 4.98e-6, 1e-18);
  EXPECT_NEAR(d->size.weffCJ, 4.98e-6, 1e-18);
  EXPECT_EQ(d->size.nf, 2.0);
}

// VTH0 0.4 with LVTH0 0.02, WVTH0 0.01 and PVTH0 0.005 at Leff = 0.5 um, Weff = 2 um (in
// micrometres by BINUNIT 1): 0.4 + 0.02 / 0.5 + 0.01 / 2 + 0.005 / 1; with BINFLAG and the
// reference sizes 1 um and 4 um the terms are taken against those.
TEST_F(Bsim4Temperature, BinningByEffectiveSize) {
  Give(kB4Vth0, 0.4);
  Give(kB4Lvth0, 0.02);
  Give(kB4Wvth0, 0.01);
  Give(kB4Pvth0, 0.005);
  Give(kB4U0, 0.03);
  Give(kB4Lu0, 0.001);
  Bsim4Mosfet* d = AddInstance(0.5e-6, 2e-6);
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->size.vth0, 0.4 + 0.04 + 0.005 + 0.005, 1e-12);
  EXPECT_NEAR(d->size.binned[kB4U0], 0.03 + 0.002, 1e-14);
  EXPECT_EQ(d->size.binned[kB4Toxe], Value(kB4Toxe));  // not binned: the model's value
  Give(kB4Binflag, 1.0);
  Give(kB4Lref, 1e-6);
  Give(kB4Wref, 4e-6);
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->size.vth0, 0.4 + 0.02 * (2.0 - 1.0) + 0.01 * (0.5 - 0.25) + 0.005 * (1.0 - 0.25), 1e-12);
  // BINUNIT 0: the same model in metre units gives the same values.
  Give(kB4Binflag, 0.0);
  Give(kB4Binunit, 0.0);
  Give(kB4Lvth0, 0.02e-6);
  Give(kB4Wvth0, 0.01e-6);
  Give(kB4Pvth0, 0.005e-12);
  Give(kB4Lu0, 0.001e-6);
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->size.vth0, 0.45, 1e-12);
  EXPECT_NEAR(d->size.binned[kB4U0], 0.032, 1e-14);
}

TEST_F(Bsim4Temperature, SizesThatAreNotPositiveStopTheRunNamingThePart) {
  const struct {
    Bsim4Slot slot;
    double value;
    const char* text;
  } cases[] = {
      {kB4Lint, 0.5e-6, "Effective channel length <= 0"},
      {kB4Wint, 5e-6, "Effective channel width <= 0"},
      {kB4Dlc, 0.5e-6, "Effective channel length for C-V <= 0"},
      {kB4Dwc, 5e-6, "Effective channel width for C-V <= 0"},
      {kB4Dwj, 5e-6, "Effective channel width for S/D junctions <= 0"},
  };
  for (const auto& c : cases) {
    SetUp();
    ui.messages.clear();
    Give(c.slot, c.value);
    AddInstance(1e-6, 10e-6);
    EXPECT_EQ(SetUpBsim4Instances(27.0), kMsgAlreadyReported) << c.text;
    ASSERT_EQ(ui.messages.size(), 1u) << Reports();
    EXPECT_NE(ui.messages[0].text.find(c.text), std::string::npos) << Reports();
  }
}

// A fatal value is reported once, with the part and model, and stops the run; PARAMCHK 0
// keeps the second table out (a negative CGDO stays).
TEST_F(Bsim4Temperature, FatalChecksStopTheRun) {
  Bsim4Mosfet* d = AddInstance(1e-6, 10e-6, 0.5);
  EXPECT_EQ(SetUpBsim4Instances(27.0), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u) << Reports();
  EXPECT_NE(ui.messages[0].text.find("Fatal: Number of finger = 0.5 is smaller than one."), std::string::npos)
      << Reports();
  EXPECT_NE(ui.messages[0].text.find("Warning(s) detected for"), std::string::npos) << Reports();
  d->nf = 1.0;
  ui.messages.clear();
  Give(kB4Cgdo, -1e-10);
  Give(kB4A2, 2.0);
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_EQ(Value(kB4Cgdo), 0.0);  // PARAMCHK 1 (the default) corrects it
  EXPECT_EQ(d->size.binned[kB4A2], 1.0);
  EXPECT_EQ(d->size.binned[kB4A1], 0.0);
  Give(kB4Paramchk, 0.0);
  Give(kB4Cgdo, -1e-10);
  ui.messages.clear();
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_EQ(Value(kB4Cgdo), -1e-10);
  EXPECT_TRUE(ui.messages.empty()) << Reports();
}

// A doping so low that the surface potential is not positive passes the value checks but
// leaves the equations without finite values: one fatal report names the value, and the
// run stops (no NaN reaches the load).
TEST_F(Bsim4Temperature, ParametersWithoutFiniteValuesStopTheRun) {
  Give(kB4Ndep, 1.0);
  AddInstance();
  EXPECT_EQ(SetUpBsim4Instances(27.0), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u) << Reports();
  EXPECT_NE(ui.messages[0].text.find("Fatal: The parameters give no finite value of phi."), std::string::npos)
      << Reports();
}

// PBS below 0.1 is set to 0.1 with its message by the first instance; the second finds 0.1.
TEST_F(Bsim4Temperature, JunctionPotentialClampIsReportedOnce) {
  Give(kB4Pbs, 0.05);
  AddInstance();
  AddInstance();
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk);
  EXPECT_EQ(Value(kB4Pbs), 0.1);
  // PBD takes PBS's value by default, so the first instance clamps both.
  ASSERT_EQ(ui.messages.size(), 2u) << Reports();
  EXPECT_NE(ui.messages[0].text.find("Given pbs is less than 0.1. Pbs is set to 0.1."), std::string::npos);
  EXPECT_NE(ui.messages[1].text.find("Given pbd is less than 0.1. Pbd is set to 0.1."), std::string::npos);
}

// At the nominal temperature the saturation current is As JSS + Ps JSWS + Weff NF JSWGS;
// with neither area nor perimeter it is 1e-14 A. DIOMOD 1: the forward limit is where
// Isat (exp(V / NJS Vt) - 1) reaches IJTHSFWD.
TEST_F(Bsim4Temperature, JunctionSaturationCurrentsAndLimits) {
  Give(kB4Jss, 2e-4);
  Give(kB4Jsws, 3e-10);
  Give(kB4Jswgs, 4e-10);
  Give(kB4Njs, 1.2);
  Give(kB4Ijthsfwd, 0.01);
  Give(kB4Permod, 0.0);  // PS excludes the gate edge
  Bsim4Mosfet* d = AddInstance(1e-6, 10e-6);
  d->as = 5e-12;
  d->asGiven = 1;
  d->ps = 12e-6;
  d->psGiven = 1;
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  const double isat = 5e-12 * 2e-4 + 12e-6 * 3e-10 + 10e-6 * 4e-10;
  EXPECT_NEAR(d->size.sourceSatCurrent, isat, 1e-12 * isat);
  // The drain's layout by GEOMOD 0 without contact lengths: no area, perimeter Weff.
  EXPECT_NEAR(d->size.drainSatCurrent, 10e-6 * 3e-10 + 10e-6 * 4e-10, 1e-27);
  d->ad = d->pd = 0.0;
  d->adGiven = d->pdGiven = 1;
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_EQ(d->size.drainSatCurrent, 1e-14);  // neither area nor perimeter
  const double nvt = 1.2 * 8.617087e-5 * 300.15;
  EXPECT_NEAR(isat * (std::exp(d->size.vjsmFwd / nvt) - 1.0), 0.01, 1e-9);
  EXPECT_NEAR(d->size.ivjsmFwd, isat * std::exp(d->size.vjsmFwd / nvt), 1e-12);
  // PERMOD 1: PS includes the gate edge, which the effective perimeter leaves out.
  Give(kB4Permod, 1.0);
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->size.pseff, 2e-6, 1e-18);
}

// RSHG 20 ohm with one contact: R = RSHG (Weff / 3) / L, so 20 x (10 / 3) um / 1 um; the
// body conductances 1/R + GBMIN, 1000 S below 1 mohm.
TEST_F(Bsim4Temperature, GateAndBodyConductances) {
  Give(kB4Rshg, 20.0);
  Bsim4Mosfet* d = AddInstance(1e-6, 10e-6);
  d->rbodyMod = 1;
  d->rbdb = 100.0;
  d->rbsb = 1e-4;
  d->rbdbGiven = d->rbsbGiven = 1;
  d->givenBits = kB4GivenRbodymod;
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->size.grgeltd, 1.0 / (20.0 * 10.0 / 3.0), 1e-12);
  EXPECT_NEAR(d->size.grbdb, 0.01 + 1e-12, 1e-15);
  EXPECT_EQ(d->size.grbsb, 1e3);
  EXPECT_NEAR(d->size.grbpb, 1.0 / 50.0 + 1e-12, 1e-15);
}

// The diffusion conductance: RSH NRS when the instance has its own source node; 1000 S for
// a resistance of 0; none without the node.
TEST_F(Bsim4Temperature, DiffusionConductances) {
  Give(kB4Rsh, 10.0);
  Bsim4Mosfet* d = AddInstance();
  d->sourceNodePrime = 5;
  d->nrs = 2.0;
  d->nrsGiven = 1;
  d->nrd = 0.0;
  d->nrdGiven = 1;
  d->drainNodePrime = 6;
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_NEAR(d->sourceConductance, 1.0 / 20.0, 1e-15);
  EXPECT_EQ(d->drainConductance, 1000.0);
  d->drainNodePrime = d->drainNode;
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_EQ(d->drainConductance, 0.0);
}

// Repeated updates give the same values (the model's corrections are idempotent) and two
// instances of equal sizes the same set, each computed on its own.
TEST_F(Bsim4Temperature, RepeatedUpdatesAndEqualInstances) {
  Give(kB4Ndep, 3e23);  // cm^-3 in the text
  Bsim4Mosfet* a = AddInstance();
  Bsim4Mosfet* b = AddInstance();
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  const double phi = a->size.phi, vth0 = a->size.vth0, k1 = a->size.k1;
  ASSERT_EQ(SetUpBsim4Instances(27.0), kMsgOk) << Reports();
  EXPECT_EQ(a->size.phi, phi);
  EXPECT_EQ(a->size.vth0, vth0);
  EXPECT_EQ(a->size.k1, k1);
  EXPECT_EQ(b->size.phi, phi);
  EXPECT_EQ(b->size.vth0, vth0);
  EXPECT_EQ(Value(kB4Ndep), 3e17);
  EXPECT_TRUE(std::isfinite(phi) && std::isfinite(vth0) && std::isfinite(k1));
}

}  // namespace
}  // namespace qv
