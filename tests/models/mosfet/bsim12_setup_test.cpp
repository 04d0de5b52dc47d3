// The BSIM1 and BSIM2 instance set-up: effective sizes with the multiplier, junction
// capacitances, the size parameters P0 + PL/Leff + PW/Weff, the BSIM2 mobility bounds and
// clamp slots, and a non-positive size stopping the set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/state_registry.h"
#include "devices/bsim12_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class Bsim12SetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    RegisterDeviceKind(DeviceKind::Mosfet, sizeof(Mosfet), nullptr);
  }
  void TearDown() override {
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) delete d->bsim12;
    ResetAllState();
  }
  ModelInstance* NewModel(int type, const ModelParameterEntry* table, int count) {
    models.push_back(std::make_unique<ModelInstance>());
    ModelInstance* m = models.back().get();
    m->type = type;
    m->working.values.assign(count + 6, 0.0);
    for (int i = 0; i < count; ++i) m->working.values[i] = table[i].defaultValue;
    m->given.assign(count + 6, 0);
    return m;
  }
  static void Give(ModelInstance* m, int slot, double value) {
    m->working.values[slot] = value;
    m->given[slot] = 1;
  }
  Mosfet* AddInstance(ModelInstance* m, int level, double l, double w, double mult = 1.0) {
    auto* d = reinterpret_cast<Mosfet*>(NewDeviceInstance(DeviceKind::Mosfet, 33));
    d->header.model = m;
    d->level = level;
    d->bsim12 = new Bsim12Record{};
    d->l = l;
    d->w = w;
    d->m = mult;
    d->nrd = d->nrs = 1.0;
    return d;
  }
  std::vector<std::unique_ptr<ModelInstance>> models;
};

// DW = 0.1 um with M = 2 and W = 10 um: Weff = 20 um - 0.4 um; the size parameters use
// the width of one unit and the length in um.
TEST_F(Bsim12SetUp, EffectiveSizesAndSizeParameters) {
  ModelInstance* m = NewModel(kModelBsim1N, g_bsim1Parameters, 98);
  Give(m, kB12Dw, 0.1);
  Give(m, kB12Dl, 0.05);
  Give(m, kB12Vfb, -0.8);
  Give(m, kB12Vfb + 1, 0.1);   // LVFB
  Give(m, kB12Vfb + 2, 0.49);  // WVFB
  Give(m, kB12K1, 1.0);
  Give(m, kB12Phi, 0.7);
  Give(m, kB1Muz, 600.0);
  Give(m, kB12Tox, 0.02);
  Mosfet* d = AddInstance(m, 4, 2e-6, 10e-6, 2.0);
  ASSERT_EQ(SetUpBsim12Instances(27.0), 0);
  EXPECT_NEAR(d->effectiveWidth, 20e-6 - 0.4e-6, 1e-18);
  EXPECT_NEAR(d->effectiveLength, 2e-6 - 0.1e-6, 1e-18);
  const Bsim1SizeParams& p = d->bsim12->b1;
  EXPECT_NEAR(p.vfb, -0.8 + 0.1 / 1.9 + 0.49 / 9.8, 1e-12);
  const double cox = 3.453e-13 / (0.02 * 1e-4);
  EXPECT_NEAR(d->bsim12->cox, cox, 1e-15);
  EXPECT_NEAR(p.beta0, 600.0 * cox * d->effectiveWidth / d->effectiveLength, 1e-12 * p.beta0);
  EXPECT_DOUBLE_EQ(d->von, p.vfb + p.phi + p.k1 * std::sqrt(p.phi) - p.k2 * p.phi);
  EXPECT_EQ(m->working.values[kB1Polarity], 1.0);
}

// CBD given: czbd = CBD whatever AD; CBD = 0 with AD = 1e-10 and CJ = 1e-4: 1e-14.
TEST_F(Bsim12SetUp, ZeroBiasJunctionCapacitances) {
  ModelInstance* m = NewModel(kModelBsim1P, g_bsim1Parameters, 98);
  Give(m, kB12Cbd, 3e-15);
  Give(m, kB12Cj, 1e-4);
  Give(m, kB12Tox, 0.02);
  Mosfet* d = AddInstance(m, 4, 2e-6, 10e-6);
  d->ad = d->as = 1e-10;
  ASSERT_EQ(SetUpBsim12Instances(27.0), 0);
  EXPECT_DOUBLE_EQ(d->czbd, 3e-15);
  EXPECT_NEAR(d->czbs, 1e-14, 1e-24);
  EXPECT_EQ(m->working.values[kB1Polarity], -1.0);
}

// BSIM2: MUS0 below 1.01 MU0 takes 1.01 MU0. The VBB of the parameter table (5, the
// model gives none) holds vbs at 2 VBB = 10 V or above in the intrinsic routine: the
// set-up keeps that bound as it is, as intended by the model's table.
TEST_F(Bsim12SetUp, Bsim2MobilityBoundAndTheDefaultVbbClampKeptAsIntended) {
  ModelInstance* m = NewModel(kModelBsim2N, g_bsim2Parameters, 154);
  Give(m, kB2Mus0, 300.0);  // below 1.01 x MU0 (400)
  Mosfet* d = AddInstance(m, 5, 2e-6, 10e-6);
  ASSERT_EQ(SetUpBsim12Instances(27.0), 0);
  const double coxWOverL = 3.453e-13 / (0.03 * 1e-4) * 5.0;
  EXPECT_NEAR(d->bsim12->b2.betaS0, 1.01 * 400.0 * coxWOverL, 1e-9 * d->bsim12->b2.betaS0);
  EXPECT_DOUBLE_EQ(m->working.values[kB2Vbb2], 10.0);
  EXPECT_DOUBLE_EQ(m->working.values[kB2Vdd2], 10.0);
  EXPECT_DOUBLE_EQ(m->working.values[kB2Vt], 8.625e-5 * 300.15);
}

// A width the reduction makes non-positive stops the set-up with 14549; no later
// instance is prepared.
TEST_F(Bsim12SetUp, NonPositiveWidthStopsTheSetUp) {
  test::RecordingUi ui;
  ModelInstance* m = NewModel(kModelBsim1N, g_bsim1Parameters, 98);
  Give(m, kB12Dw, 0.6);
  Give(m, kB12Tox, 0.02);
  AddInstance(m, 4, 2e-6, 1e-6);
  Mosfet* later = AddInstance(m, 4, 2e-6, 10e-6);
  EXPECT_EQ(SetUpBsim12Instances(27.0), kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.front().messageId, 14549);
  EXPECT_EQ(later->effectiveWidth, 0.0);
}

}  // namespace
}  // namespace qv
