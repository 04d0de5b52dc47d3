// Switches built by hand and solved by the drivers: the S switch's regions and resistance
// (smooth transition, inverted levels, hysteresis memory, RMIN), what a change counts as
// non-convergence, the switch part's bands of time, voltage and inductor current, the W
// switch's control branch, and the AC admittance and power of all three kinds.
#include <cmath>
#include <deque>

#include "models/switches.h"
#include "tests/models/run_fixture.h"

namespace qv {
namespace {

constexpr double kRon = 1.0, kRoff = 1e6;

struct ModelParameters {
  double von = 1.0, voff = 0.0;
  bool hysteresis = false;  // VT and VH given
  double vt = 0.0, vh = 0.0;
  double ron = kRon, roff = kRoff;
};

class SwitchModelTest : public test::RunFixture {
 protected:
  ModelInstance* SwitchModel(const ModelParameters& p) {
    ModelInstance& m = models.emplace_back();
    m.working.values = {p.ron, p.roff, p.von, p.voff, p.vt, p.vh};
    m.given.assign(6, 0);
    if (p.hysteresis) m.given[kSwitchThreshold] = m.given[kSwitchHysteresis] = 1;
    return &m;
  }
  // Control V(1) = x; 1 V through 1 ohm (node 2 -> 3) into the switch from 3 to ground.
  VoltageSwitch* BuildDivider(const ModelParameters& p, double x) {
    Solver().g_nodeCount = 3;
    control = AddVoltage(1, 0, kFormDc, {}, x);
    AddVoltage(2, 0, kFormDc, {}, 1.0);
    AddResistor(2, 3, 1.0);
    auto* sw = reinterpret_cast<VoltageSwitch*>(NewDeviceInstance(DeviceKind::VoltageSwitch, 0));
    sw->header.model = SwitchModel(p);
    sw->p = 3;
    sw->m = 0;
    sw->controlPlus = 1;
    sw->controlMinus = 0;
    EXPECT_EQ(SetUpVoltageSwitchInstances(), 0);
    return sw;
  }
  // The switch's resistance seen from the divider's output.
  static double ResistanceFromDivider() { return V(3) / (1.0 - V(3)); }
  SpiceSource* control = nullptr;
};

struct RegionCase {
  const char* label;
  ModelParameters model;
  double x;
  double resistanceBefore;  // the resistance in use when the point starts (0: never loaded)
  double expected;
  int region;
};

class SwitchRegionTest : public SwitchModelTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(SwitchRegionTest, ResistanceAtTheControl) {
  const RegionCase& c = GetParam();
  VoltageSwitch* sw = BuildDivider(c.model, c.x);
  sw->resistance = c.resistanceBefore;
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(sw->resistance, c.expected, 1e-9 * c.expected);
  EXPECT_NEAR(ResistanceFromDivider(), c.expected, 1e-6 * c.expected);
  EXPECT_EQ(sw->region, c.region);
}

ModelParameters Smooth(double von, double voff) { return ModelParameters{von, voff}; }
ModelParameters Hysteresis(double vt, double vh) {
  ModelParameters p;
  p.hysteresis = true;
  p.vt = vt;
  p.vh = vh;
  return p;
}
ModelParameters TinyRon() {
  ModelParameters p;
  p.ron = 1e-9;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchRegionTest,
    ::testing::Values(
        // Half way between VOFF and VON: sqrt(RON ROFF).
        RegionCase{"SmoothMidpoint", Smooth(1, 0), 0.5, 0, 1e3, kSwitchTransition},
        RegionCase{"SmoothAtVon", Smooth(1, 0), 1.0, 0, kRon, kSwitchOn},
        RegionCase{"SmoothAboveVon", Smooth(1, 0), 3.0, 0, kRon, kSwitchOn},
        RegionCase{"SmoothBelowVoff", Smooth(1, 0), -0.5, 0, kRoff, kSwitchOff},
        // 0.001 below VON, ln R = ln RON + ln(ROFF/RON) (3 d^2 - 2 d^3) with d = 0.001.
        RegionCase{"SmoothNearVon", Smooth(1, 0), 0.999, 0, kRon * std::exp(std::log(kRoff / kRon) * (3e-6 - 2e-9)),
                   kSwitchTransition},
        // VOFF above VON: on below VON, off above VOFF.
        RegionCase{"InvertedOn", Smooth(0, 1), -0.2, 0, kRon, kSwitchOn},
        RegionCase{"InvertedOff", Smooth(0, 1), 1.2, 0, kRoff, kSwitchOff},
        RegionCase{"InvertedMidpoint", Smooth(0, 1), 0.5, 0, 1e3, kSwitchTransition},
        // VT 1, VH 0.5: on at 1.5 and above, off at 0.5 and below, the last value between.
        RegionCase{"HysteresisAbove", Hysteresis(1, 0.5), 1.6, kRoff, kRon, kSwitchOn},
        RegionCase{"HysteresisBelow", Hysteresis(1, 0.5), 0.4, kRon, kRoff, kSwitchOff},
        RegionCase{"HysteresisKeepsOff", Hysteresis(1, 0.5), 1.4, kRoff, kRoff, kSwitchTransition},
        RegionCase{"HysteresisStartsOff", Hysteresis(1, 0.5), 1.0, 0, kRoff, kSwitchTransition},
        // No band: the threshold alone decides.
        RegionCase{"NoBandAtThreshold", Hysteresis(1, 0), 1.0, kRoff, kRon, kSwitchOn},
        RegionCase{"NoBandBelowThreshold", Hysteresis(1, 0), 0.999, kRon, kRoff, kSwitchOff},
        // An on resistance below RMIN is raised to RMIN.
        RegionCase{"OnResistanceFloor", TinyRon(), 2.0, 0, 1e-6, kSwitchOn}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SwitchModelTest, SmoothTransitionIsMonotonicAndContinuous) {
  // ln R runs from ln ROFF to ln RON without overshoot, reaching both ends.
  VoltageSwitch* sw = BuildDivider(Smooth(1, 0), 0.0);
  ASSERT_EQ(OperatingPoint(), 0);
  double previous = kRoff;
  for (double x = 0.0; x <= 1.0 + 1e-12; x += 0.01) {
    control->parameters[kParamDc] = x;
    ASSERT_EQ(OperatingPoint(), 0);
    EXPECT_LE(sw->resistance, previous * (1 + 1e-12)) << x;
    EXPECT_GE(sw->resistance, kRon * (1 - 1e-9)) << x;
    EXPECT_LE(sw->resistance, kRoff * (1 + 1e-9)) << x;
    previous = sw->resistance;
  }
  EXPECT_NEAR(previous, kRon, 1e-9);
}

TEST_F(SwitchModelTest, HysteresisKeepsTheLastSideCrossed) {
  // Each point starts from the last solution, as the points of a sweep do.
  VoltageSwitch* sw = BuildDivider(Hysteresis(1, 0.5), 2.0);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_EQ(sw->resistance, kRon);
  const struct {
    double x, resistance;
  } steps[] = {{1.0, kRon}, {0.6, kRon}, {0.4, kRoff}, {1.0, kRoff}, {1.49, kRoff}, {1.5, kRon}, {0.9, kRon}};
  for (const auto& step : steps) {
    control->parameters[kParamDc] = step.x;
    Solver().g_initMode = kInitNormal;
    ASSERT_EQ(EvaluateSourceValues(), 0);
    ASSERT_EQ(NewtonIterate(nullptr, 100, Options().GMIN), 0);
    EXPECT_EQ(sw->resistance, step.resistance) << step.x;
    EXPECT_NEAR(ResistanceFromDivider(), step.resistance, 1e-6 * step.resistance) << step.x;
  }
}

TEST_F(SwitchModelTest, RegionChangeCountsOnceAndResistanceJumpTwice) {
  VoltageSwitch* sw = BuildDivider(Smooth(1, 0), 2.0);
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_EQ(CountOfOneLoadPass(), 0);
  sw->previousRegion = kSwitchOff;  // same resistance, other region
  EXPECT_EQ(CountOfOneLoadPass(), 1);
  EXPECT_EQ(sw->previousRegion, kSwitchOn);
  sw->resistance = 5.0;  // the resistance moved
  EXPECT_EQ(CountOfOneLoadPass(), 2);
  ASSERT_GE(Solver().g_nonConvergence.count, 1);
  EXPECT_EQ(Solver().g_nonConvergence.entries[0].kindCode, kSwitchNonConvergenceCode);
  EXPECT_EQ(Solver().g_nonConvergence.entries[0].device, &sw->header);
}

TEST_F(SwitchModelTest, CurrentAndPowerWhenAnOutputReadsThem) {
  VoltageSwitch* sw = BuildDivider(Smooth(1, 0), 0.5);  // 1 V across 1 + 1000 ohm
  sw->header.flagsA = sw->header.flagsB = 1;
  ASSERT_EQ(OperatingPoint(), 0);
  const double current = 1.0 / 1001.0;
  EXPECT_NEAR(sw->header.deviceCurrent.real, current, 1e-12);
  EXPECT_NEAR(sw->header.powers->dissipatedPower.real, current * current * 1e3, 1e-12);
}

// ---- W switch ----

TEST_F(SwitchModelTest, CurrentSwitchReadsItsSourcesBranch) {
  // 2 mA through VS (R 1k from 2 V) against ION 1 mA: on; 0.2 mA: off.
  for (const double volts : {2.0, 0.2}) {
    Solver().g_nodeCount = 4;
    AddVoltage(1, 0, kFormDc, {}, volts);
    AddResistor(1, 2, 1e3);
    SpiceSource* sense = AddVoltage(2, 0, kFormDc, {}, 0.0);
    AddVoltage(3, 0, kFormDc, {}, 1.0);
    AddResistor(3, 4, 1.0);
    auto* sw = reinterpret_cast<CurrentSwitch*>(NewDeviceInstance(DeviceKind::CurrentSwitch, 0));
    ModelParameters p;
    p.von = 1e-3;  // ION
    p.voff = 0.5e-3;  // IOFF
    sw->header.model = SwitchModel(p);
    sw->p = 4;
    sw->controllingSource = &sense->header;
    ASSERT_EQ(SetUpCurrentSwitchInstances(), 0);
    ASSERT_EQ(OperatingPoint(), 0);
    EXPECT_EQ(sw->controlBranch, sense->branch);
    const double expected = volts > 1 ? kRon : kRoff;
    EXPECT_NEAR(V(4) / (1.0 - V(4)), expected, 1e-6 * expected) << volts;
    FreeSimulationData();
    ResetAllState();
    InstallLinearDevices();
  }
}

// ---- The switch part ----

struct BandCase {
  const char* label;
  double x1, x2;
  double control;
  bool on;
};

class SwitchPartBandTest : public SwitchModelTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(SwitchPartBandTest, OnInsideOrOutsideItsBand) {
  const BandCase& c = GetParam();
  Solver().g_nodeCount = 3;
  AddVoltage(1, 0, kFormDc, {}, c.control);
  AddVoltage(2, 0, kFormDc, {}, 1.0);
  AddResistor(2, 3, 1.0);
  auto* sw = reinterpret_cast<Switch*>(NewDeviceInstance(DeviceKind::Switch, 0));
  sw->controlKind = kSwitchControlVoltage;
  sw->controlB = 1;  // the control is V(controlB) - V(controlA)
  sw->controlA = 0;
  sw->p = 3;
  sw->x1 = c.x1;
  sw->x2 = c.x2;
  sw->onConductance = 1.0 / 0.001;
  sw->offConductance = 1.0 / 1e9;
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_EQ(sw->region, c.on ? kSwitchOn : kSwitchOff);
  EXPECT_NEAR(sw->resistance, c.on ? 0.001 : 1e9, c.on ? 1e-15 : 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchPartBandTest,
                         ::testing::Values(BandCase{"Inside", 1, 2, 1.5, true}, BandCase{"AtLowEdge", 1, 2, 1, true},
                                           BandCase{"AtHighEdge", 1, 2, 2, true}, BandCase{"Below", 1, 2, 0.5, false},
                                           BandCase{"Above", 1, 2, 2.5, false},
                                           // x1 above x2: on at x2 and below, x1 and above.
                                           BandCase{"InvertedLow", 2, 1, 0.5, true},
                                           BandCase{"InvertedAtX2", 2, 1, 1, true},
                                           BandCase{"InvertedBetween", 2, 1, 1.5, false},
                                           BandCase{"InvertedAtX1", 2, 1, 2, true},
                                           BandCase{"InvertedHigh", 2, 1, 2.5, true},
                                           BandCase{"EqualLimitsNeverOn", 1, 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SwitchModelTest, TimeSwitchIsOnExactlyInsideItsBand) {
  Solver().g_nodeCount = 2;
  AddVoltage(1, 0, kFormDc, {}, 1.0);
  AddResistor(1, 2, 1.0);
  auto* sw = reinterpret_cast<Switch*>(NewDeviceInstance(DeviceKind::Switch, 0));
  sw->controlKind = kSwitchControlTime;
  sw->p = 2;
  sw->x1 = 1e-3;
  sw->x2 = 2e-3;
  sw->onConductance = 1.0;        // 1 ohm: half the supply
  sw->offConductance = 1.0 / 1e9;
  ASSERT_EQ(RunTo(3e-3, 0.07e-3), 0);
  int on = 0, off = 0;
  for (const test::RecordedWavePoint& p : sink.points) {
    const bool inside = p.at >= 1e-3 && p.at <= 2e-3;
    EXPECT_NEAR(p.solution[2], inside ? 0.5 : 1.0, 1e-6) << p.at;
    (inside ? on : off) += 1;
  }
  EXPECT_GT(on, 5);
  EXPECT_GT(off, 5);
}

TEST_F(SwitchModelTest, CurrentSwitchPartFollowsItsInductor) {
  // 1 V / 500 ohm through L: 2 mA, inside the band 1..3 mA.
  for (const double ohms : {500.0, 2000.0}) {
    Solver().g_nodeCount = 4;
    AddVoltage(1, 0, kFormDc, {}, 1.0);
    Inductor* l = AddInductor(1, 2, 1e-3);
    AddResistor(2, 0, ohms);
    AddVoltage(3, 0, kFormDc, {}, 1.0);
    AddResistor(3, 4, 1.0);
    auto* sw = reinterpret_cast<Switch*>(NewDeviceInstance(DeviceKind::Switch, 0));
    sw->controlKind = kSwitchControlCurrent;
    sw->controlInductor = l;
    sw->p = 4;
    sw->x1 = 1e-3;
    sw->x2 = 3e-3;
    sw->onConductance = 1.0;
    sw->offConductance = 1e-9;
    ASSERT_EQ(OperatingPoint(), 0);
    EXPECT_EQ(sw->region, ohms < 1000 ? kSwitchOn : kSwitchOff) << ohms;
    FreeSimulationData();
    ResetAllState();
    InstallLinearDevices();
  }
}

TEST_F(SwitchModelTest, AcAdmittanceAndPowerOfTheResistanceInUse) {
  // AC 1 V through 1 ohm into each switch kind, each at a resistance of its own.
  Solver().g_nodeCount = 4;
  SpiceSource* source = AddVoltage(1, 0, kFormDc, {}, 0.0);
  source->parameters[kParamAcMagnitude] = 1.0;
  AddResistor(1, 2, 1.0);
  AddResistor(1, 3, 1.0);
  AddResistor(1, 4, 1.0);
  auto* part = reinterpret_cast<Switch*>(NewDeviceInstance(DeviceKind::Switch, 0));
  part->controlKind = kSwitchControlVoltage;
  part->p = 2;
  part->x1 = -1;
  part->x2 = 1;  // on at a zero control
  part->onConductance = 1.0 / 3.0;
  part->offConductance = 1e-9;
  auto* s = reinterpret_cast<VoltageSwitch*>(NewDeviceInstance(DeviceKind::VoltageSwitch, 0));
  s->header.model = SwitchModel(Smooth(1, 0));
  s->p = 3;
  s->controlPlus = 1;  // 0 V: off
  auto* w = reinterpret_cast<CurrentSwitch*>(NewDeviceInstance(DeviceKind::CurrentSwitch, 0));
  w->header.model = SwitchModel(Smooth(-1, -2));  // on at a zero current
  w->p = 4;
  ASSERT_EQ(SetUpVoltageSwitchInstances(), 0);
  ASSERT_EQ(SetUpCurrentSwitchInstances(), 0);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_EQ(SolveAc(2 * M_PI * 1e3), 0);
  const double r[] = {3.0, kRoff, kRon};
  DeviceInstance* devices[] = {&part->header, &s->header, &w->header};
  ResetEnergyTotals();  // as the AC run does before every frequency
  ASSERT_EQ(ComputeAcPowers(), 0);
  double total = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double v = r[i] / (r[i] + 1.0);
    EXPECT_NEAR(Vac(i + 2).real(), v, 1e-9) << i;
    EXPECT_NEAR(Vac(i + 2).imag(), 0.0, 1e-12) << i;
    EXPECT_NEAR(devices[i]->acDeviceCurrent.real, v / r[i], 1e-12) << i;
    EXPECT_NEAR(devices[i]->powers->acDissipatedPower.real, v * v / r[i], 1e-12) << i;
    total += v * v / r[i];
  }
  // The resistors' powers join the switches' in the dissipated total.
  double resistors = 0.0;
  for (int i = 0; i < 3; ++i) resistors += std::pow(1.0 / (r[i] + 1.0), 2);
  EXPECT_NEAR(Solver().g_dissipatedTotal.real, total + resistors, 1e-9);
}

}  // namespace
}  // namespace qv
