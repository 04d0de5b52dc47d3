// The EKV set-ups before a run: THETA scaled with each instance's own temperature ratio,
// updates that repeat to the same values, the defaults of a model without parameters and
// the clamps of the model set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/state_registry.h"
#include "devices/ekv_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"
#include "models/mosfet/ekv.h"
#include "models/temperature_update.h"

namespace qv {
namespace {

constexpr double kVt27 = 8.617086918058125e-5 * 300.15;

class EkvSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    RegisterDeviceKind(DeviceKind::EkvMosfet, sizeof(EkvMosfet), nullptr);
    model = std::make_unique<ModelInstance>();
    model->type = kModelEkvN;
    model->working.values.assign(kEkvParameterCount + 2, 0.0);
    for (int i = 0; i < kEkvParameterCount; ++i) model->working.values[i] = g_ekvParameters[i].defaultValue;
    model->given.assign(kEkvParameterCount + 2, 0);
  }
  void TearDown() override { ResetAllState(); }

  void Give(int slot, double value) {
    model->working.values[slot] = value;
    model->given[slot] = 1;
  }
  EkvMosfet* AddInstance(double kelvin = 0.0) {
    auto* d = reinterpret_cast<EkvMosfet*>(NewDeviceInstance(DeviceKind::EkvMosfet, 47));
    d->header.model = model.get();
    d->length = {1e-6, 1};
    d->width = {10e-6, 1};
    d->defaultWidth = d->defaultLength = 100e-6;
    d->nominalTemperature = 27.0;
    if (kelvin > 0.0) d->temperature = {kelvin, 1};
    d->deviceTemperature = kelvin;
    return d;
  }
  std::unique_ptr<ModelInstance> model;
};

// Two instances of one THETA model, one at its own TEMP of 100 C: each divides THETA by
// the square of its own temperature ratio (not the first instance's for both).
TEST_F(EkvSetUp, ThetaIsScaledWithEachInstancesOwnTemperatureRatio) {
  Give(kEkvTheta, 0.05);
  EkvMosfet* hot = AddInstance(373.15);
  EkvMosfet* room = AddInstance();
  ASSERT_EQ(SetUpEkvInstances(27.0), 0);
  const double ratio = 373.15 / 300.15;
  EXPECT_DOUBLE_EQ(hot->p.theta, 0.05 / (ratio * ratio));
  EXPECT_DOUBLE_EQ(room->p.theta, 0.05);
  EXPECT_EQ(hot->p.e0, 0.0);  // THETA given without E0: the THETA mobility form
  // The model keeps its own THETA for the next update.
  EXPECT_DOUBLE_EQ(model->working.values[kEkvTheta], 0.05);
}

// Matching, scaling and smoothing act on the instance's values: a second update (another
// run, the next temperature of a list) gives the same values, not twice-scaled ones.
TEST_F(EkvSetUp, RepeatedUpdatesGiveTheSameValues) {
  Give(kEkvAgamma, 1e-8);
  Give(kEkvGamma, 0.6);
  Give(kEkvUcrit, 3e6);
  Give(kEkvXj, 2e-7);
  Give(kEkvScalm, 0.5);
  Give(kEkvPhi, 0.8);
  Give(kEkvTcv, 0.002);
  model->type = kModelEkvP;
  EkvMosfet* d = AddInstance();
  ASSERT_EQ(SetUpEkvInstances(50.0), 0);
  const EkvParams first = d->p;
  const double tvto = d->tvto, tphi = d->tphi;
  ASSERT_EQ(SetUpEkvInstances(50.0), 0);
  EXPECT_DOUBLE_EQ(d->p.gamma, first.gamma);
  EXPECT_DOUBLE_EQ(d->p.gamma, 0.6 + 1e-8 * d->mismatchFactor);
  EXPECT_DOUBLE_EQ(d->p.ucrit, first.ucrit);
  EXPECT_DOUBLE_EQ(d->p.ucrit, 3e6 * 0.5);
  EXPECT_DOUBLE_EQ(d->p.xj, 2e-7 / 0.5);
  EXPECT_DOUBLE_EQ(d->p.phi, first.phi);
  EXPECT_DOUBLE_EQ(d->p.tcv, -0.002);  // negated for a PMOS model, once
  EXPECT_DOUBLE_EQ(d->tvto, tvto);
  EXPECT_DOUBLE_EQ(d->tphi, tphi);
}

// A model without parameters: VTO 0.5, KP 5e-5, GAMMA 1, PHI 0.7 smoothed with Vt, COX
// 7e-4, UCRIT 2e6, E0 1e12, LAMBDA 0.5; EKVINT 2 becomes 0; XQC 0.45 becomes 0.4.
TEST_F(EkvSetUp, DefaultsOfAModelWithoutParameters) {
  EkvMosfet* d = AddInstance();
  ASSERT_EQ(SetUpEkvInstances(27.0), 0);
  EXPECT_DOUBLE_EQ(d->p.vto, 0.5);
  EXPECT_DOUBLE_EQ(d->p.kp, 5e-5);
  EXPECT_DOUBLE_EQ(d->p.gamma, 1.0);
  EXPECT_DOUBLE_EQ(d->p.phi, 0.2 + (0.5 + std::sqrt(0.25 + kVt27 * kVt27)) / 2.0);
  EXPECT_DOUBLE_EQ(d->p.cox, 7e-4);
  EXPECT_DOUBLE_EQ(d->p.ucrit, 2e6);
  EXPECT_DOUBLE_EQ(d->p.e0, 1e12);
  EXPECT_DOUBLE_EQ(d->p.lambda, 0.5);
  Give(kEkvEkvint, 2.0);
  Give(kEkvXqc, 0.45);
  ASSERT_EQ(SetUpEkvInstances(27.0), 0);
  EXPECT_EQ(d->p.ekvint, 0);
  EXPECT_DOUBLE_EQ(d->p.xqc, 0.4);
  Give(kEkvXqc, 0.5);
  ASSERT_EQ(SetUpEkvInstances(27.0), 0);
  EXPECT_DOUBLE_EQ(d->p.xqc, 1.0);
}

// The clamps of the instance set-up: PB 0.05 and FC 1.2 become 0.1 and 0.99.
TEST_F(EkvSetUp, JunctionClampsOfTheInstanceSetUp) {
  Give(kEkvPb, 0.05);
  Give(kEkvFc, 1.2);
  EkvMosfet* d = AddInstance();
  ASSERT_EQ(SetUpEkvInstances(27.0), 0);
  EXPECT_DOUBLE_EQ(model->working.values[kEkvPb], 0.1);
  EXPECT_DOUBLE_EQ(model->working.values[kEkvFc], 0.99);
  EXPECT_DOUBLE_EQ(d->depCapThreshold, 0.099);
}

}  // namespace
}  // namespace qv
