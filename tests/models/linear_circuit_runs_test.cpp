// The device models of resistors, capacitors, inductors and SPICE sources run through the
// real analysis drivers (operating point, transient, AC, DC sweep), checked against closed
// forms. The circuits are built by hand as the compiler would build them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "models/temperature_update.h"
#include "solver/ac_run.h"
#include "solver/dc_sweep.h"
#include "solver/solver_options.h"
#include "solver/transient_run.h"
#include "tests/models/model_fixture.h"
#include "tests/support/recording_sink.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class LinearCircuitRunTest : public test::ModelFixture {
 protected:
  // Tight tolerances: the truncation-error control (TRTOL 7, the usual rule) then keeps the
  // global error of these smooth responses in the 1e-5 range on a 1 V step.
  void SetUp() override {
    ModelFixture::SetUp();
    Options().RELTOL = 1e-6;
    Options().VNTOL = 1e-9;
    Options().ABSTOL = 1e-15;
  }
  void TearDown() override {
    FreeSecondaryMatrices();
    ModelFixture::TearDown();
  }
  MessageId Transient(double stop, double maxStep) { return TemperedTransient(stop, maxStep, sink); }
  // Largest deviation of node n from the closed form over the accepted points, leaving
  // out the source's edge [edgeStart, edgeEnd] that the closed form idealises as a step.
  template <class F>
  double WorstError(int n, F exact, double edgeStart = 0.0, double edgeEnd = 0.0) {
    double worst = 0.0;
    for (const test::RecordedPoint& p : sink.points)
      if (p.point.time <= edgeStart || p.point.time >= edgeEnd)
        worst = std::max(worst, std::abs(p.solution[n] - exact(p.point.time)));
    return worst;
  }
  test::RecordingUi ui;
  test::RecordingSink sink;
};

TEST_F(LinearCircuitRunTest, DividerAndBridgeOperatingPointsAreExact) {
  // 10 V across 1k + (2k || (1k + 3k)) with the bridge's diagonal resistor of 5k.
  Solver().g_nodeCount = 4;
  AddVoltage(1, 0, kFormDc, {}, 10.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 3000.0);
  AddResistor(1, 3, 2000.0);
  AddResistor(3, 4, 5000.0);
  AddResistor(3, 0, 4000.0);
  AddResistor(4, 0, 6000.0);
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0xC0;  // operating point only
  ASSERT_EQ(RunTransient(limits, sink), 0);
  ASSERT_FALSE(sink.points.empty());
  const std::vector<double>& v = sink.points[0].solution;
  EXPECT_NEAR(v[2], 7.5, 1e-12);
  // Node 3: 2k from 10 V, 4k to ground, 11k (5k + 6k) to ground.
  double g = 1 / 2000.0 + 1 / 4000.0 + 1 / 11000.0;
  double v3 = 10.0 / 2000.0 / g;
  EXPECT_NEAR(v[3], v3, 1e-12 * v3);
  EXPECT_NEAR(v[4], v3 * 6.0 / 11.0, 1e-12 * v3);
}

TEST_F(LinearCircuitRunTest, RcStepResponseFollowsTheExponential) {
  constexpr double kR = 1000.0, kC = 1e-6, kTd = 1e-4, kTr = 1e-9;
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, kTd, kTr, kTr, 1.0, 2.0});
  AddResistor(1, 2, kR);
  AddCapacitor(2, 0, kC);
  ASSERT_EQ(Transient(5e-3, 2e-5), 0);
  ASSERT_GT(sink.points.size(), 100u);
  const double tau = kR * kC;
  double error = WorstError(2, [&](double t) {
    if (t <= kTd) return 0.0;
    return 1.0 - std::exp(-(t - kTd) / tau);
  }, kTd, kTd + 10 * kTr);
  EXPECT_LT(error, 2e-5);
  EXPECT_NEAR(sink.points.back().point.time, 5e-3, 1e-15);
}

TEST_F(LinearCircuitRunTest, RlStepCurrentRisesWithTheTimeConstant) {
  constexpr double kR = 100.0, kL = 1e-3, kTd = 1e-5, kTr = 1e-10;
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, kTd, kTr, kTr, 1.0, 2.0});
  AddResistor(1, 2, kR);
  AddInductor(2, 0, kL);
  ASSERT_EQ(Transient(1e-4, 2e-7), 0);
  const double tau = kL / kR;
  // The resistor's voltage is R i = 1 - exp(-t / tau); the inductor's is what is left.
  double error = WorstError(2, [&](double t) {
    double x = t - kTd;
    return x <= 0.0 ? 0.0 : std::exp(-x / tau);
  }, kTd, kTd + 10 * kTr);
  EXPECT_LT(error, 2e-5);
}

TEST_F(LinearCircuitRunTest, RlcRingsAtItsDampedFrequency) {
  // Series RLC charged to 1 V through the pulse, ringing on the capacitor.
  constexpr double kR = 10.0, kL = 1e-3, kC = 1e-6, kTd = 1e-6, kTr = 1e-10;
  Solver().g_nodeCount = 3;
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, kTd, kTr, kTr, 1.0, 2.0});
  AddResistor(1, 2, kR);
  AddInductor(2, 3, kL);
  AddCapacitor(3, 0, kC);
  ASSERT_EQ(Transient(1e-3, 5e-7), 0);
  const double alpha = kR / (2 * kL), w0 = 1 / std::sqrt(kL * kC), wd = std::sqrt(w0 * w0 - alpha * alpha);
  double error = WorstError(3, [&](double t) {
    double x = t - kTd;
    if (x <= 0.0) return 0.0;
    return 1.0 - std::exp(-alpha * x) * (std::cos(wd * x) + alpha / wd * std::sin(wd * x));
  }, kTd, kTd + 10 * kTr);
  EXPECT_LT(error, 1e-4);
}

TEST_F(LinearCircuitRunTest, RcLowPassInAcMatchesItsTransferFunction) {
  constexpr double kR = 1000.0, kC = 1e-7;
  Solver().g_nodeCount = 2;
  SpiceSource* v = AddVoltage(1, 0, kFormDc, {}, 0.0);
  v->parameters[kParamAcMagnitude] = 1.0;
  v->parameters[kParamAcPhase] = 0.0;
  AddResistor(1, 2, kR);
  AddCapacitor(2, 0, kC);
  double temperature = 27.0;
  ASSERT_EQ(UpdateModelTemperatures(temperature), 0);
  ASSERT_EQ(UpdateDeviceTemperatures(temperature), 0);
  AcLimits limits;
  limits.stepMethod = kAcList;
  limits.frequencyRange = "10,100,1591.5494,1E4,1E6";
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, sink), 0);
  ASSERT_EQ(sink.points.size(), 5u);
  for (const test::RecordedPoint& p : sink.points) {
    std::complex<double> got(p.solution[4], p.solution[5]);
    std::complex<double> expected = 1.0 / std::complex<double>(1.0, 2 * std::numbers::pi * p.point.frequency * kR * kC);
    EXPECT_NEAR(std::abs(got), std::abs(expected), 1e-9) << p.point.frequency;
    EXPECT_NEAR(std::arg(got), std::arg(expected), 1e-9) << p.point.frequency;
  }
}

}  // namespace
}  // namespace qv
