// Source waveforms at tables of times against their closed forms, the long-run sine
// phase, PWL expansion with REPEAT, NOISE tables and the AC excitation.
#include <cmath>
#include <numbers>
#include <vector>

#include "models/source_waveforms.h"
#include "tests/models/model_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using SourceTest = test::ModelFixture;
constexpr double kPi = std::numbers::pi;

struct TimeValue {
  double t, value;
};

// The arguments after the levels are corner times, not durations. At 4.25 a quarter of the fall
// from 5 to 1 is done, giving 4; 11.5 is 1.5 into the second period and gives 3 again.
TEST(PulseWaveTest, EdgesAndLevelsOverTwoPeriods) {
  // V0 1, V1 5, rise 1..2, high to 4, fall to 5, period 10.
  const std::vector<TimeValue> table = {{0.0, 1.0},  {0.5, 1.0}, {1.0, 1.0},  {1.5, 3.0},  {2.0, 5.0},
                                        {3.0, 5.0},  {4.0, 5.0}, {4.25, 4.0}, {5.0, 1.0},  {9.0, 1.0},
                                        {11.5, 3.0}, {13.0, 5.0}, {14.5, 3.0}, {-1.0, 1.0}};
  for (const TimeValue& c : table)
    EXPECT_NEAR(PulseWaveValue(c.t, 1.0, 5.0, 1.0, 2.0, 4.0, 5.0, 10.0), c.value, 1e-12) << c.t;
  EXPECT_EQ(PulseWaveValue(3.0, 1.0, 5.0, 1.0, 2.0, 4.0, 5.0, 0.0), 1.0) << "zero period: no pulse";
}

TEST(SineWaveTest, DelayDampingAndPhase) {
  // The damping factor goes in as its reciprocal, a time constant of 5 ms, and the phase in
  // radians. The envelope period of 1e30 keeps the envelope from restarting within the test.
  const double f = 1e3, td = 1e-3, theta = 200.0, phase = 30.0 * kPi / 180.0;
  for (double t : {0.0, 0.5e-3, 1e-3, 1.1e-3, 1.37e-3, 2.9e-3, 10.25e-3}) {
    double expected = t < td ? 0.5
                             : 0.5 + 2.0 * std::exp(-(t - td) * theta) * std::sin(phase + 2 * kPi * f * (t - td));
    EXPECT_NEAR(SineValue(t, 2, 0.5, f, 2.0, 1.0 / theta, 1e30, td, phase, 0.0, 0.0), expected, 1e-9) << t;
  }
}

TEST(SineWaveTest, EnvelopeRepeatsWithItsPeriod) {
  // SIN model form: TAU 1e-3, RP 2e-3: the envelope restarts every RP.
  for (double t : {0.5e-3, 2.5e-3, 4.5e-3})
    EXPECT_NEAR(SineValue(t, 2, 0.0, 250.0, 1.0, 1e-3, 2e-3, 0.0, kPi / 2, 0.0, 0.0),
                std::exp(-0.5) * std::cos(2 * kPi * 250.0 * t), 1e-12)
        << t;
}

TEST(SineWaveTest, KeepsItsPhaseOnLongRuns) {
  // 1 MHz after 1e5 s: 1e11 cycles. The value must still follow the quarter cycles.
  const double f = 1e6, base = 1e5;
  // Near 1e5 s neighbouring doubles are about 1.5e-11 s apart, or 1.5e-5 of a cycle at 1 MHz, so
  // the tolerance is wider than elsewhere. The zero time constant in the call means no damping.
  const std::vector<TimeValue> table = {{0.0, 0.0}, {0.25e-6, 1.0}, {0.5e-6, 0.0}, {0.75e-6, -1.0}};
  for (const TimeValue& c : table)
    EXPECT_NEAR(SineValue(base + c.t, 2, 0.0, f, 1.0, 0.0, 1e30, 0.0, 0.0, 0.0, 0.0), c.value, 1e-3) << c.t;
}

// The fall is added to a rise that goes on after td2, so the curve has no jump there. At 3.5 the
// rise alone gives 2.973 and the fall takes off 3.459, leaving about -0.486.
TEST(ExpWaveTest, RiseAndFall) {
  const double v1 = -1.0, v2 = 3.0, td1 = 1.0, tau1 = 0.5, td2 = 3.0, tau2 = 0.25;
  auto rise = [&](double t) { return v1 + (v2 - v1) * (1 - std::exp(-(t - td1) / tau1)); };
  const std::vector<TimeValue> table = {
      {0.0, v1}, {1.0, v1}, {1.5, rise(1.5)}, {3.0, rise(3.0)},
      {3.5, rise(3.5) + (v1 - v2) * (1 - std::exp(-0.5 / tau2))}};
  for (const TimeValue& c : table) EXPECT_NEAR(ExpWaveValue(c.t, v1, v2, td1, tau1, td2, tau2), c.value, 1e-12) << c.t;
  EXPECT_EQ(ExpWaveValue(2.0, v1, v2, td1, 0.0, td2, tau2), v2) << "TAU1 <= 0 jumps";
  // With both time constants zero the wave is a plain step up at td1 and back to v1 at td2.
  EXPECT_EQ(ExpWaveValue(4.0, v1, v2, td1, 0.0, td2, 0.0), v1);
}

// The width is the full width at half height: the peak at 2 is 4 + 0.5, and half the width away,
// at 2.5, half the amplitude remains above the offset. A period of 0 gives a single pulse; with
// period 10, time 12.5 equals 2.5.
TEST(GaussianWaveTest, HalfAmplitudeAtHalfWidth) {
  EXPECT_NEAR(GaussianWaveValue(2.0, 4.0, 2.0, 1.0, 0.0, 0.5), 4.5, 1e-12);
  EXPECT_NEAR(GaussianWaveValue(2.5, 4.0, 2.0, 1.0, 0.0, 0.5), 2.5, 1e-12);
  EXPECT_NEAR(GaussianWaveValue(12.5, 4.0, 2.0, 1.0, 10.0, 0.5), 2.5, 1e-12) << "periodic";
}

// The DC value of 0.7 differs from the start of both waveforms, so the tables also prove that it
// is not used during the transient. At exactly 1e-6 the pulse is still low although its rise time
// is zero, and 2.05e-6 is halfway down the 1e-7 fall.
TEST_F(SourceTest, SpiceFormsAtTimesAndOutsideTheTransient) {
  SpiceSource* pulse = AddVoltage(1, 0, kFormPulse, {0.0, 2.0, 1e-6, 0.0, 1e-7, 1e-6, 5e-6}, 0.7);
  SpiceSource* sffm = AddVoltage(1, 0, kFormSffm, {0.1, 1.0, 1e4, 2.0, 1e3}, 0.7);
  double v = 0.0;
  const std::vector<TimeValue> pulseTable = {{0.0, 0.0}, {1e-6, 0.0}, {1.0001e-6, 2.0}, {2e-6, 2.0},
                                             {2.05e-6, 1.0}, {3e-6, 0.0}, {6.5e-6, 2.0}};
  for (const TimeValue& c : pulseTable) {
    ASSERT_EQ(SpiceSourceValue(pulse, c.t, &v), 0);
    EXPECT_NEAR(v, c.value, 1e-9) << c.t;
  }
  for (double t : {0.0, 1.3e-5, 2.71e-4}) {
    ASSERT_EQ(SpiceSourceValue(sffm, t, &v), 0);
    EXPECT_NEAR(v, 0.1 + std::sin(2 * kPi * 1e4 * t + 2.0 * std::sin(2 * kPi * 1e3 * t)), 1e-9) << t;
  }
  Solver().g_solveKind = 2;  // a DC sweep starts the forms from the DC value
  ASSERT_EQ(SpiceSourceValue(pulse, 0.0, &v), 0);
  EXPECT_EQ(v, 0.7);
  ASSERT_EQ(SpiceSourceValue(sffm, 0.0, &v), 0);
  EXPECT_NEAR(v, 0.7, 1e-12);
}

// A PWL source of points (time, value) with REPEAT (count) and ENDREPEAT (kind 2) tokens.
SpiceSource* MakePwl(std::initializer_list<PwlToken> tokens) {
  // Builds the device without AddVoltage, so each field that the expansion needs is set here.
  // Scales of 1 leave the token times and values unchanged.
  auto* s = reinterpret_cast<SpiceSource*>(NewDeviceInstance(DeviceKind::SpiceSource, 0));
  s->typeCode = kSourceTypeVoltage;
  s->form = kFormPwl;
  s->timeScale = s->valueScale = 1.0;
  s->tokens = new PwlToken[tokens.size()];
  s->tokenCount = static_cast<int>(tokens.size());
  std::copy(tokens.begin(), tokens.end(), s->tokens);
  return s;
}
PwlToken P(double t, double v) { return {kPwlPoint, 0, t, v, {}}; }
// A count of -1 repeats until the run's stop time instead of a fixed number of passes.
PwlToken Repeat(int count) { return {kPwlRepeat, count, 0.0, 0.0, {}}; }
PwlToken EndRepeat() { return {kPwlEndRepeat, 0, 0.0, 0.0, {}}; }

// The first pass keeps its written times of 1 and 2 ms. The second adds the 2 ms at which the
// first ended, giving 3 and 4 ms, and the point after the loop stays at its own 10 ms. That makes
// 2 + 2 * 2 + 1 = 7 samples, with two of them at 1 ms forming a step.
TEST_F(SourceTest, PwlRepeatMeasuresEachPassFromTheLastPoint) {
  Solver().g_stopTime = 1.0;
  SpiceSource* s = MakePwl({P(0, 0), P(1e-3, 1), Repeat(2), P(1e-3, 2), P(2e-3, 3), EndRepeat(), P(10e-3, 4)});
  ASSERT_EQ(BuildSourceSamples(s, false), 0);
  const std::vector<double> times = {0, 1e-3, 1e-3, 2e-3, 3e-3, 4e-3, 10e-3};
  const std::vector<double> values = {0, 1, 2, 3, 2, 3, 4};
  ASSERT_EQ(s->sampleCount, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(s->sampleTimes[i], times[i], 1e-15) << i;
    EXPECT_EQ(s->sampleValues[i], values[i]) << i;
  }
  // Look-ups: interpolation, the mean at a repeated time, the last value beyond the end.
  ResetPwlSources();
  const std::vector<TimeValue> table = {{0.5e-3, 0.5}, {1e-3, 1.0}, {2.5e-3, 2.5}, {3.5e-3, 2.5},
                                        {7e-3, 3.5},   {0.2e-3, 0.2}, {20e-3, 4.0}};
  // The times do not only rise: 0.2 ms follows 7 ms, so a look-up must be able to go back and not
  // just search onward from the last place found.
  for (const TimeValue& c : table) {
    double v = 0.0;
    ASSERT_EQ(SampledSourceValue(s, c.t, &v), 0);
    EXPECT_NEAR(v, c.value, 1e-12) << c.t;
  }
}

TEST_F(SourceTest, PwlForeverStopsAtTheRunsEnd) {
  // Set before the expansion, since an endless loop has no other bound than the stop time.
  Solver().g_stopTime = 10e-3;
  SpiceSource* s = MakePwl({P(0, 0), Repeat(-1), P(1e-3, 1), P(2e-3, 0), EndRepeat()});
  ASSERT_EQ(BuildSourceSamples(s, false), 0);
  ASSERT_GT(s->sampleCount, 2);
  EXPECT_GT(s->sampleTimes[s->sampleCount - 1], 10e-3);
  EXPECT_LE(s->sampleTimes[s->sampleCount - 2], 10e-3) << "one sample past the end, no more";
  // A loop whose points never move the time ends instead of expanding for ever.
  SpiceSource* stuck = MakePwl({P(0, 0), Repeat(-1), P(0, 1), EndRepeat(), P(1e-3, 2)});
  ASSERT_EQ(BuildSourceSamples(stuck, false), 0);
  // The last value shows that the point after the abandoned loop is still added.
  EXPECT_LE(stuck->sampleCount, 4);
  EXPECT_EQ(stuck->sampleValues[stuck->sampleCount - 1], 2.0);
}

// The expansion accepts the falling time and returns 0; the error appears when a look-up at 2.5 ms
// meets it. The return code tells the caller that the message has been shown, so it must appear
// exactly once.
TEST_F(SourceTest, PwlTimesOutOfOrderStopTheRun) {
  Solver().g_stopTime = 1.0;
  SpiceSource* s = MakePwl({P(0, 0), P(2e-3, 1), P(1e-3, 2), P(3e-3, 3)});
  ASSERT_EQ(BuildSourceSamples(s, false), 0);
  test::RecordingUi ui;
  double v = 0.0;
  EXPECT_EQ(SampledSourceValue(s, 2.5e-3, &v), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Time must be in ascending order.");
}

// An interval of zero cannot divide the time into noise steps. All samples then hold the DC value
// of 0.25, whatever the amplitude.
TEST_F(SourceTest, NoiseWithoutIntervalHasThreeDcSamples) {
  SourceGlobals().g_startTime = 1e-3;
  Solver().g_stopTime = 5e-3;
  SpiceSource* s = AddVoltage(1, 0, kFormNoise, {0.0, 1.0, 1e-3, 2e-3, 7}, 0.25);
  ASSERT_EQ(BuildSourceSamples(s, false), 0);
  ASSERT_EQ(s->sampleCount, 3);
  EXPECT_DOUBLE_EQ(s->sampleTimes[0], 1e-3);
  EXPECT_DOUBLE_EQ(s->sampleTimes[1], 2e-3);
  EXPECT_DOUBLE_EQ(s->sampleTimes[2], 3e-3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->sampleValues[i], 0.25);
}

// From 0 to 5 in steps of 0.5 there are 11 noise samples, and 3 more surround them: two before and
// one after, which the loop skips. The amplitude of 2 is the full width of the band, so values
// stay within 1 of the DC value.
TEST_F(SourceTest, NoiseSamplesStayWithinTheirBand) {
  Solver().g_stopTime = 1.0;
  SpiceSource* s = AddVoltage(1, 0, kFormNoise, {0.5, 2.0, 0.0, 5.0, 3}, 1.0);
  ASSERT_EQ(BuildSourceSamples(s, false), 0);
  ASSERT_EQ(s->sampleCount, 11 + 3);
  for (int i = 2; i < s->sampleCount - 1; ++i) {
    EXPECT_LE(std::fabs(s->sampleValues[i] - 1.0), 1.0) << i;
    EXPECT_LE(s->sampleTimes[i], 5.0);
  }
}

// Without a sine source the limit is 1e30, in effect none. Otherwise a tenth of the shortest
// period counts, and both SFFM frequencies take part: 5e4 gives 2e-6, against 1e-4 from the 1e3
// sine.
TEST_F(SourceTest, StepLimitFromSineFrequencies) {
  EXPECT_EQ(SourceTimeStepLimit(), 1e30);
  AddVoltage(1, 0, kFormSin, {0.0, 1.0, 1e3, 0.0, 0.0, 0.0});
  AddVoltage(1, 0, kFormSffm, {0.0, 1.0, 1e4, 1.0, 5e4});
  EXPECT_DOUBLE_EQ(SourceTimeStepLimit(), 0.1 / 5e4);
}

TEST_F(SourceTest, CurrentSourceIntoResistor) {
  Solver().g_nodeCount = 1;
  SpiceSource* s = AddVoltage(1, 0, kFormDc, {}, 2e-3);
  // Changing the type code turns the voltage source into a current source. It must happen before
  // the solve, because a current source is stamped differently.
  s->typeCode = 31;
  s->header.flagsB = 1;
  AddResistor(1, 0, 1000.0);
  ASSERT_EQ(OperatingPoint(), 0);
  // The current flows out of the plus node through the source: V(1) = -I R.
  EXPECT_NEAR(V(1), -2.0, 1e-12);
  // Generated power is positive when the source delivers: 2 mA times 2 V is 4 mW.
  EXPECT_NEAR(s->header.powers->generatedPower.real, 4e-3, 1e-15);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(SourceTest, AcCurrentSourceExcitationAndPower) {
  Solver().g_nodeCount = 1;
  SpiceSource* s = AddVoltage(1, 0, kFormDc, {}, 0.0);
  s->typeCode = 31;
  s->parameters[kParamAcMagnitude] = 1e-3;
  s->parameters[kParamAcPhase] = 90.0;
  AddResistor(1, 0, 1000.0);
  ASSERT_EQ(OperatingPoint(), 0);
  ASSERT_EQ(SolveAc(100.0), 0);
  // 1 mA at 90 degrees leaves node 1 through the source: V(1) = -j 1 V.
  EXPECT_NEAR(Vac(1).real(), 0.0, 1e-12);
  EXPECT_NEAR(Vac(1).imag(), -1.0, 1e-12);
  // Runs after the AC solve, since the powers are formed from its node voltages.
  ASSERT_EQ(ComputeAcPowers(), 0);
  // PG = -(a + jb)(V+ - V-) = -(j 1e-3)(-j) = -1e-3, a complex product without conjugate.
  EXPECT_NEAR(s->header.powers->acGeneratedPower.real, -1e-3, 1e-15);
  EXPECT_NEAR(s->header.acDeviceCurrent.imaginary, 1e-3, 1e-15);
}

}  // namespace
}  // namespace qv
