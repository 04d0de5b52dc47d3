// Sample-and-hold parts through the transient and AC drivers: periodic samples held
// between the sampling instants (also when the run starts later than 0), track mode,
// the sampling breakpoints, the start-of-run reset and the output under source stepping.
#include <cmath>

#include "models/sample_holds.h"
#include "solver/event_list.h"
#include "solver/transient_state.h"
#include "tests/models/run_fixture.h"

namespace qv {
namespace {

using test::RecordedWavePoint;

constexpr int kIn = 1, kOut = 2, kControl = 3;
constexpr double kFrequency = 130.0, kPeriod = 1e-3, kLoad = 1000.0;

class SampleHoldTest : public test::RunFixture {
 protected:
  SampleAndHold* AddSampleAndHold(double period) {
    auto* sh = reinterpret_cast<SampleAndHold*>(NewDeviceInstance(DeviceKind::SampleAndHold, 0));
    sh->plus = kOut;
    sh->minus = 0;
    sh->period = period;
    return sh;
  }
  // A sine of kFrequency at IN, sampled every kPeriod into OUT, which drives a load.
  SampleAndHold* BuildSampler() {
    Solver().g_nodeCount = 2;
    AddVoltage(kIn, 0, kFormSin, {0.0, 1.0, kFrequency, 0.0, 0.0, 0.0});
    AddResistor(kOut, 0, kLoad);
    SampleAndHold* sh = AddSampleAndHold(kPeriod);
    BindNodeNames({"0", "IN", "OUT"});
    sh->input = Compile("V(IN)");
    return sh;
  }
  static double Input(double t) { return std::sin(2.0 * M_PI * kFrequency * t); }
  // Checks every point after the first sampling instant against the input at the last
  // instant start + n period at or before it.
  void ExpectHeldSamples(double start) {
    int checked = 0;
    for (const RecordedWavePoint& p : sink.points) {
      const double n = std::floor((p.at - start) / kPeriod + 1e-6);
      if (n < 1.0) continue;
      EXPECT_NEAR(p.solution[kOut], Input(start + n * kPeriod), 1e-6) << "t=" << p.at;
      ++checked;
    }
    EXPECT_GT(checked, 20);
  }
};

TEST_F(SampleHoldTest, HoldsTheLastSampleBetweenInstants) {
  SampleAndHold* sh = BuildSampler();
  sh->header.flagsA = sh->header.flagsB = 1;
  ASSERT_EQ(RunTo(10e-3), 0);
  ExpectHeldSamples(0.0);
  // Before the first instant: the sample of the first time point.
  ASSERT_GT(sink.points.size(), 2u);
  const double first = Input(sink.points[1].at);
  for (const RecordedWavePoint& p : sink.points)
    if (p.at > 0.0 && p.at < kPeriod * (1.0 - 1e-6)) {
      EXPECT_NEAR(p.solution[kOut], first, 1e-9) << p.at;
    }
  // Every instant is a time point.
  const double tick = 10e-3 * 1e-9;
  for (int n = 1; n <= 10; ++n) {
    bool found = std::any_of(sink.points.begin(), sink.points.end(),
                             [&](const RecordedWavePoint& p) { return std::fabs(p.at - n * kPeriod) <= tick; });
    EXPECT_TRUE(found) << "no point at " << n << " ms";
  }
  const double v = sink.points.back().solution[kOut];
  EXPECT_NEAR(sh->header.deviceCurrent.real, -v / kLoad, 1e-12);
  EXPECT_NEAR(sh->header.powers->generatedPower.real, v * v / kLoad, 1e-12);
}

TEST_F(SampleHoldTest, InstantsCountFromTheRunStart) {
  BuildSampler();
  TransientLimits limits;
  limits.startTime = 0.35e-3;
  limits.stopTime = 6.35e-3;
  ASSERT_EQ(RunTransient(limits, sink), 0);
  ExpectHeldSamples(0.35e-3);
}

TEST_F(SampleHoldTest, SamplingBreakpointsComeBeforeAndAtEachInstant) {
  AddSampleAndHold(1e-3);
  SampleAndHold* tracker = AddSampleAndHold(0.3e-3);
  tracker->control.tokenCount = 1;  // track mode: no instants
  Solver().g_stopTime = 10e-3;
  Solver().g_digitalTick = 10e-3 * 1e-9;
  Events().g_scheduleLimitTick = EndTick();
  ASSERT_EQ(ScheduleSampleTimes(), 0);
  const auto& events = Events().g_eventList;
  ASSERT_EQ(events.size(), 20u);
  auto e = events.begin();
  for (int n = 1; n <= 10; ++n) {
    const double instant = n * 1e-3;
    // RELTOL 1e-3: the point before lies 10 RELTOL periods before the instant.
    EXPECT_NEAR(EventTime(*e++), instant - 1e-5, 2e-17) << n;
    EXPECT_NEAR(EventTime(*e++), instant, 2e-17) << n;
  }
}

struct ResetCase {
  const char* name;
  int full, dc;
  double period, expectedPeriod, expectedHeld;
};
class SampleHoldResetTest : public SampleHoldTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(SampleHoldResetTest, StartsFromZeroWithAPeriod) {
  const ResetCase& c = GetParam();
  SampleAndHold* sh = AddSampleAndHold(c.period);
  sh->held = sh->heldBackup = 3.0;
  Solver().g_stopTime = 2e-3;
  Solver().g_dcSolution = c.dc;
  ResetSampleAndHolds(c.full);
  EXPECT_DOUBLE_EQ(sh->period, c.expectedPeriod);
  EXPECT_EQ(sh->held, c.expectedHeld);
  EXPECT_EQ(sh->heldBackup, c.expectedHeld);
}
INSTANTIATE_TEST_SUITE_P(Cases, SampleHoldResetTest,
                         ::testing::Values(ResetCase{"NotFull", 0, 0, 0.0, 0.0, 3.0},
                                           ResetCase{"MissingPeriod", 1, 0, 0.0, 2e-6, 0.0},
                                           ResetCase{"NegativePeriod", 1, 0, -1.0, 2e-6, 0.0},
                                           ResetCase{"GivenPeriod", 1, 0, 5e-4, 5e-4, 0.0},
                                           ResetCase{"DcSolutionKeepsIt", 1, 1, 0.0, 0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Track mode: OUT follows a 1 V/ms ramp while CTRL is non-zero (2 to 5 ms) and holds the
// last value it followed after CTRL falls (within its 1 us fall).
TEST_F(SampleHoldTest, TrackModeFollowsWhileControlIsHigh) {
  Solver().g_nodeCount = 3;
  AddVoltage(kIn, 0, kFormPulse, {0.0, 10.0, 0.0, 10e-3, 1e-3, 1.0, 2.0});
  AddVoltage(kControl, 0, kFormPulse, {0.0, 1.0, 2e-3, 1e-6, 1e-6, 3e-3, 1.0});
  AddResistor(kOut, 0, kLoad);
  SampleAndHold* sh = AddSampleAndHold(kPeriod);
  BindNodeNames({"0", "IN", "OUT", "CTRL"});
  sh->input = Compile("V(IN)");
  sh->control = Compile("V(CTRL)");
  ASSERT_EQ(RunTo(8e-3), 0);
  for (const RecordedWavePoint& p : sink.points) {
    const double out = p.solution[kOut];
    if (p.solution[kControl] != 0.0) {
      EXPECT_NEAR(out, p.solution[kIn], 1e-9) << p.at;
    } else if (p.at < 2e-3) {
      EXPECT_EQ(out, 0.0) << p.at;
    } else if (p.at > 5.002e-3) {
      EXPECT_TRUE(out >= 5.001 - 1e-9 && out <= 5.002) << p.at << " " << out;
    }
  }
}

// Under source stepping the output is stamped with the stepped value; reaching it is
// convergence.
TEST_F(SampleHoldTest, ConvergesUnderSourceStepping) {
  Solver().g_nodeCount = 2;
  AddResistor(kOut, 0, kLoad);
  SampleAndHold* sh = AddSampleAndHold(kPeriod);
  BindNodeNames({"0", "IN", "OUT"});
  sh->input = Compile("2");
  Solver().g_sourceFactor = 0.5;
  ASSERT_EQ(OperatingPoint(), 0);
  EXPECT_NEAR(V(kOut), 1.0, 1e-12);
  EXPECT_EQ(sh->held, 2.0);
}

// In AC the held output is a constant: a small-signal short, not an empty equation.
TEST_F(SampleHoldTest, AcSeesTheHeldOutputAsConstant) {
  SampleAndHold* sh = BuildSampler();
  reinterpret_cast<SpiceSource*>(DeviceListOf(DeviceKind::SpiceSource).head)->parameters[kParamAcMagnitude] = 1.0;
  ASSERT_EQ(AcList("100,1000"), 0);
  ASSERT_EQ(sink.points.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(std::abs(sink.Phasor(i, kIn) - 1.0), 0.0, 1e-12);
    EXPECT_EQ(std::abs(sink.Phasor(i, kOut)), 0.0);
  }
  EXPECT_EQ(sh->header.acDeviceCurrent.real, 0.0);
}

}  // namespace
}  // namespace qv
