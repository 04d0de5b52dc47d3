// Inductors and couplings: the companion model over fixed steps against the recursion of
// backward Euler, mutual inductance M = K sqrt(L1 L2) in transient and AC, and K range.
#include <cmath>
#include <complex>

#include "tests/models/model_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using InductorTest = test::ModelFixture;

// At DC the inductor has no voltage across it, so 2 V over 100 ohm gives 0.02 A and a flux of 1e-3
// x 0.02 = 2e-5. The inductor's branch comes directly after the two nodes although the voltage
// source was added first, so index 3 of the solution is the inductor current.
TEST_F(InductorTest, ShortAtTheOperatingPoint) {
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 2.0);
  AddResistor(1, 2, 100.0);
  Inductor* l = AddInductor(2, 0, 1e-3);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(2), 0.0, 1e-15);
  EXPECT_EQ(InductorBranch(l), 3) << "node count + ordinal";
  EXPECT_NEAR(Solver().g_solution[3], 0.02, 1e-14);
  EXPECT_NEAR(Solver().g_chargeHistory[0], 2e-5, 1e-18) << "flux = L I";
}

TEST_F(InductorTest, RlStepFollowsBackwardEuler) {
  const double r = 10.0, l = 1e-3, h = 2e-5;
  Solver().g_nodeCount = 2;
  // The source is 0 at the operating point, which lets the recursion start from i = 0, and its 1 s
  // width far outlasts the five steps.
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 2.0});
  AddResistor(1, 2, r);
  AddInductor(2, 0, l);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_EQ(BeginTransient(1), 0);
  double i = 0.0;
  for (int n = 0; n < 5; ++n) {
    ASSERT_EQ(Step(h, 1), 0);
    // With l / h = 50 this is i' = (50 i + 1) / 60: 0.016667 after the first step, 0.030556 after
    // the second, heading for 1 / r = 0.1.
    i = (l / h * i + 1.0) / (l / h + r);  // l (i' - i)/h = 1 - r i'
    EXPECT_NEAR(Solver().g_solution[3], i, 1e-14) << n;
  }
}

// Primary: 1 V step through R1 into L1; secondary L2 loaded by R2, coupled by K.
TEST_F(InductorTest, CoupledInductorsFollowTheMutualInductanceEquations) {
  const double r1 = 5.0, r2 = 20.0, l1 = 2e-3, l2 = 8e-3, k = 0.6, h = 1e-5;
  // M = 0.6 x sqrt(1.6e-5) = 2.4e-3.
  const double m = k * std::sqrt(l1 * l2);
  Solver().g_nodeCount = 3;
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 2.0});
  AddResistor(1, 2, r1);
  Inductor* a = AddInductor(2, 0, l1);
  Inductor* b = AddInductor(3, 0, l2);
  AddResistor(3, 0, r2);
  AddCoupling(a, b, k);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_EQ(BeginTransient(1), 0);
  double i1 = 0.0, i2 = 0.0;
  for (int n = 0; n < 5; ++n) {
    // Backward Euler takes the resistor drops at the end of the step, so R (i + h d) adds R h to
    // each diagonal term and leaves R i on the right-hand side.
    ASSERT_EQ(Step(h, 1), 0);
    // (L1 + R1 h) d1 + M d2 = 1 - R1 i1 ; M d1 + (L2 + R2 h) d2 = -R2 i2, d = change / h.
    double a11 = l1 + r1 * h, a12 = m, a22 = l2 + r2 * h;
    // Both right-hand sides need the currents from before the step, so i1 and i2 change only after
    // both slopes are known. In the first step b1 = 1 and b2 = 0 give d1 = 742 and d2 = -217 A/s:
    // the secondary current starts out negative.
    double b1 = 1.0 - r1 * i1, b2 = -r2 * i2, det = a11 * a22 - a12 * a12;
    double d1 = (b1 * a22 - a12 * b2) / det, d2 = (a11 * b2 - a12 * b1) / det;
    i1 += h * d1;
    i2 += h * d2;
    EXPECT_NEAR(Solver().g_solution[InductorBranch(a)], i1, 1e-12) << n;
    EXPECT_NEAR(Solver().g_solution[InductorBranch(b)], i2, 1e-12) << n;
  }
  EXPECT_NEAR(Solver().g_chargeHistory[0], l1 * i1 + m * i2, 1e-15) << "flux of L1 holds M I2";
}

TEST_F(InductorTest, CoupledInductorsInAc) {
  const double r1 = 2.0, r2 = 50.0, l1 = 1e-3, l2 = 4e-3, k = 0.9, omega = 2e4;
  const double m = k * std::sqrt(l1 * l2);
  Solver().g_nodeCount = 3;
  // The DC value is 0, so the AC magnitude set below is the only excitation.
  SpiceSource* source = AddVoltage(1, 0, kFormDc, {}, 0.0);
  source->parameters[kParamAcMagnitude] = 1.0;
  AddResistor(1, 2, r1);
  Inductor* a = AddInductor(2, 0, l1);
  Inductor* b = AddInductor(3, 0, l2);
  AddResistor(3, 0, r2);
  AddCoupling(a, b, k);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_EQ(SolveAc(omega), 0);
  // 1 = (r1 + jw L1) I1 + jw M I2 ; V3 = -r2 I2 = jw L2 I2 + jw M I1.
  const std::complex<double> j(0.0, 1.0);
  // In numbers a11 = 2 + 20j, a12 = 36j and a22 = 50 + 80j, so det = -204 + 1160j.
  std::complex<double> a11 = r1 + j * omega * l1, a12 = j * omega * m, a22 = j * omega * l2 + r2;
  std::complex<double> det = a11 * a22 - a12 * a12;
  std::complex<double> i1 = a22 / det, i2 = -a12 / det;
  EXPECT_NEAR(std::abs(Vac(InductorBranch(a)) - i1), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(Vac(InductorBranch(b)) - i2), 0.0, 1e-12);
  // The branch current runs from node 3 through the inductor to ground and returns through r2,
  // hence V3 = -r2 I2.
  EXPECT_NEAR(std::abs(Vac(3) + r2 * i2), 0.0, 1e-12);
}

TEST_F(InductorTest, CouplingValueRange) {
  Inductor* a = AddInductor(1, 0, 1e-3);
  Inductor* b = AddInductor(2, 0, 1e-3);
  double k = 0.0;
  InductorCoupling* unity = AddCoupling(a, b, 1.0);
  EXPECT_EQ(CouplingValue(unity, &k), 0);
  EXPECT_EQ(k, 1.0);
  // Both ends of the range are legal, so -1 must pass just as +1 does.
  unity->k = -1.0;
  EXPECT_EQ(CouplingValue(unity, &k), 0);
  test::RecordingUi ui;
  InductorCoupling* bad = AddCoupling(a, b, 1.001);
  EXPECT_EQ(CouplingValue(bad, &k), kMsgAlreadyReported);
  // A repeated call must still refuse the value, but without adding a second message.
  EXPECT_EQ(CouplingValue(bad, &k), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u) << "reported once";
  EXPECT_EQ(ui.messages[0].text, "K value must be >= -1.0 and <= 1.0.");
}

TEST_F(InductorTest, CoreWithoutGapTakesTheAppliedField) {
  ModelInstance model;
  model.type = 8;
  model.working.values = {1.0, 10.0, 0.0, 4e5, 25.0, 0.001, 25.0};
  auto* core = reinterpret_cast<MagneticCore*>(NewDeviceInstance(DeviceKind::MagneticCore, 0));
  core->header.model = &model;
  core->H = 100.0;
  // No analysis runs here, so the test itself sets the solver state before calling the core
  // routine directly.
  Solver().g_devicesSetUp = 1;
  Solver().g_inductorTolerance = 1e-6;
  SolveCoreMagnetization(core);
  EXPECT_EQ(core->HI, 100.0);
  EXPECT_NEAR(core->MAN, 4e5 * 100.0 / 125.0, 1e-6) << "MAN = MS HI / (|HI| + A)";
  EXPECT_EQ(Solver().g_nonConvergedCount, 0);
  // K = 0: the magnetisation stays and the slope is the anhysteretic one.
  model.working.values[6] = 0.0;
  // An arbitrary marker: with K = 0 the solve must leave it untouched.
  core->M = 7.0;
  SolveCoreMagnetization(core);
  EXPECT_EQ(core->M, 7.0);
  // This is the derivative of MS H / (H + A) at H = 100: 4e5 x (0.008 - 0.0064) = 640.
  EXPECT_NEAR(core->DMDH, 4e5 * (1.0 / 125.0 - 100.0 / (125.0 * 125.0)), 1e-9);
}

TEST_F(InductorTest, MagneticCoreStatesAcceptAndRestore) {
  auto* core = reinterpret_cast<MagneticCore*>(NewDeviceInstance(DeviceKind::MagneticCore, 0));
  // Each field gets a different value, so a mixed-up copy would show.
  core->HI = 1;
  core->H = 2;
  core->M = 3;
  core->MAN = 4;
  core->DMDH = 5;
  core->magnetisingSlope = 6;
  UpdateMagneticCores(1);
  EXPECT_EQ(core->HIL, 1);
  EXPECT_EQ(core->ML, 3);
  // Clearing the present state proves that the values checked next come from the accepted copy.
  core->HI = core->H = core->M = core->MAN = core->DMDH = core->magnetisingSlope = 0;
  UpdateMagneticCores(2);
  EXPECT_EQ(core->HI, 1);
  EXPECT_EQ(core->H, 2);
  EXPECT_EQ(core->M, 3);
  EXPECT_EQ(core->MAN, 4);
  EXPECT_EQ(core->DMDH, 5);
  EXPECT_EQ(core->magnetisingSlope, 6);
  // Mode 0 clears the accepted and the present state alike.
  UpdateMagneticCores(0);
  EXPECT_EQ(core->HIL, 0);
  EXPECT_EQ(core->M, 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(InductorTest, NonlinearInductorFluxAndInductance) {
  ModelInstance model;
  model.type = 13;
  model.working.values = {1.0, 0.1, 0.0, 0.0, 0.0, 27.0, NotGivenValue, NotGivenValue, NotGivenValue};
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 2.0);
  AddResistor(1, 2, 1.0);
  Inductor* l = AddInductor(2, 0, 1e-3);
  l->header.model = &model;
  l->linear = 0;
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_NEAR(Solver().g_solution[InductorBranch(l)], 2.0, 1e-12);
  // The effective value is the slope of the flux, not flux over current: at 2 A it is 1.2e-3,
  // while the flux 2.2e-3 divided by 2 A would give 1.1e-3.
  EXPECT_NEAR(l->v.effectiveValue, 1e-3 * (1.0 + 0.1 * 2.0), 1e-15) << "L (1 + IL1 I)";
  EXPECT_NEAR(Solver().g_chargeHistory[0], 1e-3 * (1.0 + 0.1 * 2.0 / 2.0) * 2.0, 1e-15) << "L (1 + IL1 I/2) I";
}

}  // namespace
}  // namespace qv
