// The analysis drivers on small hand-built circuits of the solver tests' devices
// (test_devices.h), checked against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "core/state_registry.h"
#include "solver/ac_run.h"
#include "solver/dc_sweep.h"
#include "solver/event_list.h"
#include "solver/initial_conditions.h"
#include "solver/newton.h"
#include "solver/run_log.h"
#include "solver/solver_options.h"
#include "solver/source_breakpoints.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"
#include "tests/solver/test_devices.h"
#include "tests/support/recording_sink.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

using test::TestDevices;
using test::TestSource;
using test::TestStubborn;
using test::RecordedPoint;
using test::RecordingSink;

class AnalysisDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    TestDevices::Install();
  }
  void TearDown() override {
    FreeSecondaryMatrices();
    ResetAllState();
  }
  bool Reported(MessageId id) const {
    return std::any_of(ui.messages.begin(), ui.messages.end(), [&](const MessageRecord& m) { return m.messageId == id; });
  }
  test::RecordingUi ui;
  RecordingSink sink;
};

// ---- Operating point ----

TEST_F(AnalysisDriverTest, DividerOperatingPointIsExact) {
  Solver().g_nodeCount = 2;
  TestDevices::AddSource(1, 0, 10.0);
  TestDevices::AddResistor(1, 2, 1000.0);
  TestDevices::AddResistor(2, 0, 3000.0);
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0x80 | 0x40;  // operating point only
  ASSERT_EQ(RunTransient(limits, sink), 0);
  ASSERT_EQ(sink.points.size(), 2u);  // the operating point is the first two points
  EXPECT_NEAR(sink.points[0].solution[1], 10.0, 1e-12);
  EXPECT_NEAR(sink.points[0].solution[2], 7.5, 1e-12);
  EXPECT_TRUE(sink.ended);
  EXPECT_NE(RunLogData().g_runLogText.find("Phase 0: Operating point"), std::string::npos);
}

// .IC ties the node to its value through 1e6 S during the operating point.
TEST_F(AnalysisDriverTest, InitialConditionHoldsTheOperatingPoint) {
  Solver().g_nodeCount = 2;
  TestDevices::AddSource(1, 0, 10.0);
  TestDevices::AddResistor(1, 2, 1000.0);
  TestDevices::AddResistor(2, 0, 3000.0);
  InitialConditions().g_constraintTable.push_back({'V', 2.0, 0, 2, 0, false});
  InitialConditions().g_hadInitialConditions = 1;
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0xC0;
  ASSERT_EQ(RunTransient(limits, sink), 0);
  double g1 = 1e-3, g2 = 1.0 / 3000.0;
  double expected = (1e6 * 2.0 + g1 * 10.0) / (1e6 + g1 + g2);
  EXPECT_NEAR(sink.points[0].solution[2], expected, 1e-9);
}

// A node set steers only the first iterations: a linear circuit still ends exactly at
// its own solution.
TEST_F(AnalysisDriverTest, NodesetIsReleasedBeforeTheOperatingPointConverges) {
  Solver().g_nodeCount = 2;
  TestDevices::AddSource(1, 0, 10.0);
  TestDevices::AddResistor(1, 2, 1000.0);
  TestDevices::AddResistor(2, 0, 3000.0);
  InitialConditions().g_constraintTable.push_back({'V', 2.0, 0, 2, 0, true});
  Solver().g_hadNodeset = 1;
  TransientLimits limits;
  limits.stopTime = 1e-3;
  limits.flagWord = 0xC0;
  ASSERT_EQ(RunTransient(limits, sink), 0);
  EXPECT_NEAR(sink.points[0].solution[2], 7.5, 1e-9);
}

struct ActivityCase {
  int runPhase, hadIc, useIc, hadNodeset, initMode, analysisKind, steppingIterations;
  bool active;
};

TEST_F(AnalysisDriverTest, ConstraintActivityFollowsPhaseModeAndFlags) {
  const ActivityCase cases[] = {
      {1, 1, 0, 0, kInitNormal, 0, 0, true},     // .IC through the whole operating point
      {1, 1, 1, 0, kInitNormal, 0, 0, false},    // not when the transient starts from them
      {2, 1, 0, 0, kInitNormal, 0, 0, false},    // never in the time loop
      {1, 0, 0, 1, kInitJunction, 0, 0, true},   // node sets in modes 2 and 3
      {1, 0, 0, 1, kInitFix, 0, 0, true},
      {1, 0, 0, 1, kInitNormal, 0, 0, false},
      {1, 0, 0, 1, kInitJunction, 0, 7, false},  // not once stepping spent iterations
      {1, 0, 0, 1, kInitJunction, 2, 7, true},   // except in a DC sweep
      {1, 1, 0, 1, kInitNormal, 0, 7, true},     // both: everything throughout
  };
  for (const ActivityCase& c : cases) {
    SolverState& s = Solver();
    s.g_runPhase = c.runPhase;
    InitialConditions().g_hadInitialConditions = c.hadIc;
    s.g_useInitialConditions = c.useIc;
    s.g_hadNodeset = c.hadNodeset;
    s.g_initMode = c.initMode;
    s.g_solveKind = c.analysisKind;
    s.g_steppingIterations = c.steppingIterations;
    EXPECT_EQ(InitialConditionsActive(), c.active) << c.runPhase << c.hadIc << c.useIc << c.hadNodeset << c.initMode;
  }
}

// ---- Transient ----

class RcStepTest : public AnalysisDriverTest {
 protected:
  static constexpr double kR = 1000.0, kC = 1e-6, kTd = 1e-4, kTr = 1e-6, kPw = 1.0, kTf = 1e-6;
  TestSource* BuildRc() {
    Solver().g_nodeCount = 2;
    TestSource* v = TestDevices::AddSource(1, 0, 0.0);
    v->pulse = 1;
    v->shape = SpicePulse{0.0, 1.0, kTd, kTr, kTf, kPw, 2.0, 6};
    TestDevices::AddResistor(1, 2, kR);
    TestDevices::AddCapacitor(2, 0, kC);
    return v;
  }
  // Capacitor voltage for a ramp from 0 to 1 V over [td, td + tr], then 1 V.
  static double Exact(double t) {
    const double tau = kR * kC;
    if (t <= kTd) return 0.0;
    auto ramp = [&](double x) { return (x - tau * (1.0 - std::exp(-x / tau))) / kTr; };
    double x = t - kTd;
    if (x <= kTr) return ramp(x);
    return ramp(x) - ramp(x - kTr);
  }
};

TEST_F(RcStepTest, StepResponseFollowsTheClosedForm) {
  BuildRc();
  TransientLimits limits;
  limits.stopTime = 5e-3;
  limits.maxTimeStep = 5e-5;
  ASSERT_EQ(RunTransient(limits, sink), 0);
  ASSERT_GT(sink.points.size(), 20u);
  const double tolerance = 10.0 * Options().RELTOL;
  for (const RecordedPoint& p : sink.points)
    EXPECT_NEAR(p.solution[2], Exact(p.point.time), tolerance) << "t=" << p.point.time;
  EXPECT_NEAR(sink.points.back().point.time, 5e-3, 1e-15);
  for (std::size_t i = 1; i < sink.points.size(); ++i)
    EXPECT_GT(sink.points[i].point.time, sink.points[i - 1].point.time);
}

TEST_F(RcStepTest, PulseEdgesLandExactlyOnBreakpoints) {
  TestSource* v = BuildRc();
  v->shape = SpicePulse{0.0, 1.0, 1e-3, 1e-4, 1e-4, 1e-3, 4e-3, 6};
  TransientLimits limits;
  limits.stopTime = 5e-3;
  limits.maxTimeStep = 2e-4;
  ASSERT_EQ(RunTransient(limits, sink), 0);
  const double tick = 5e-3 * 1e-9;
  for (double corner : {1e-3, 1.1e-3, 2.1e-3, 2.2e-3, 5e-3}) {
    double landing = std::ceil(corner / tick) * tick;
    bool found = std::any_of(sink.points.begin(), sink.points.end(),
                             [&](const RecordedPoint& p) { return p.point.time == landing; });
    EXPECT_TRUE(found) << "no point at " << corner;
  }
  // The first step is a hundredth of the maximum step.
  ASSERT_GT(sink.points.size(), 2u);
  EXPECT_NEAR(sink.points[1].point.time - sink.points[0].point.time, 2e-6, 1e-15);
}

TEST_F(RcStepTest, SpicePulseDefaultsFollowPrintStepAndStopTime) {
  Solver().g_stopTime = 1e-3;
  Transient().g_printStep = 1e-5;
  SpicePulse p{0.0, 1.0, 0, 0, 0, 0, 0, 1};
  CompleteSpicePulse(p);
  EXPECT_EQ(p.td, 1e-5);
  EXPECT_EQ(p.tr, 1e-5);
  EXPECT_EQ(p.tf, 1e-5);
  EXPECT_EQ(p.pw, 1e-3);
  EXPECT_DOUBLE_EQ(p.per, 1e-3 + 2e-5);  // lengthened to TR + PW + TF
}

TEST_F(AnalysisDriverTest, SingularMatrixEndsTheRunWithItsMessage) {
  Solver().g_nodeCount = 1;
  TestDevices::AddSource(1, 0, 5.0);
  TestDevices::AddSource(1, 0, 3.0);  // two sources in parallel: no solution
  TestDevices::AddResistor(1, 0, 1000.0);
  TransientLimits limits;
  limits.stopTime = 1e-3;
  EXPECT_EQ(RunTransient(limits, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgMatrixSingular));
  EXPECT_TRUE(sink.ended);
  EXPECT_EQ(sink.result, kMsgAlreadyReported);
  // The automatic changes held for the run only.
  EXPECT_EQ(Options().GMIN, 1e-12);
  EXPECT_EQ(Options().ITL1, 100);
  EXPECT_NE(RunLogData().g_runLogText.find("Trying Gmin stepping"), std::string::npos);
}

TEST_F(RcStepTest, TimeStepTooSmallEndsTheRunAndKeepsTheComputedPoints) {
  BuildRc();
  TestDevices::AddStubborn()->afterTime = 1e-3;
  TransientLimits limits;
  limits.stopTime = 5e-3;
  limits.maxTimeStep = 5e-5;
  EXPECT_EQ(RunTransient(limits, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgTimeStepTooSmall));
  ASSERT_FALSE(sink.points.empty());
  for (const RecordedPoint& p : sink.points) EXPECT_LE(p.point.time, 1e-3);
  EXPECT_NEAR(sink.points.back().solution[2], Exact(sink.points.back().point.time), 10.0 * Options().RELTOL);
  EXPECT_NE(RunLogData().g_runLogText.find("Restarting at T=0"), std::string::npos);
  EXPECT_EQ(Options().ITL4, 10);  // the restart's ITL4 50 is not left behind
}

TEST_F(AnalysisDriverTest, IllegalTimeRangeIsRefused) {
  Solver().g_nodeCount = 1;
  TestDevices::AddSource(1, 0, 1.0);
  TestDevices::AddResistor(1, 0, 1.0);
  TransientLimits limits;
  limits.startTime = 2e-3;
  limits.stopTime = 1e-3;
  EXPECT_EQ(RunTransient(limits, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgIllegalTimeRange));
  EXPECT_TRUE(sink.points.empty());
}

// ---- AC ----

class RcLowPassAcTest : public AnalysisDriverTest {
 protected:
  static constexpr double kR = 1000.0, kC = 1e-7;
  void SetUp() override {
    AnalysisDriverTest::SetUp();
    Solver().g_nodeCount = 2;
    TestDevices::AddSource(1, 0, 1.0, 1.0);
    TestDevices::AddResistor(1, 2, kR);
    TestDevices::AddCapacitor(2, 0, kC);
  }
  static std::complex<double> Out(const RecordedPoint& p) { return {p.solution[4], p.solution[5]}; }
};

TEST_F(RcLowPassAcTest, MagnitudeAndPhaseOverAFrequencyList) {
  AcLimits limits;
  limits.stepMethod = kAcList;
  limits.frequencyRange = "10000,10,100,1000,1591.5494,100000";
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, sink), 0);
  const std::vector<double> expected = {10, 100, 1000, 1591.5494, 10000, 100000};
  ASSERT_EQ(sink.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const RecordedPoint& p = sink.points[i];
    EXPECT_EQ(p.point.frequency, expected[i]);
    double wrc = 2.0 * M_PI * expected[i] * kR * kC;
    EXPECT_NEAR(std::abs(Out(p)), 1.0 / std::sqrt(1.0 + wrc * wrc), 1e-9);
    EXPECT_NEAR(std::arg(Out(p)), -std::atan(wrc), 1e-9);
  }
}

TEST_F(RcLowPassAcTest, LogSweepGivesExactlyItsPointsAndReusesTheOperatingPoint) {
  AcLimits limits;
  limits.stepMethod = kAcLog;
  limits.frequencyRange = "1e6,10";
  limits.pointCount = "6";
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, sink), 0);
  ASSERT_EQ(sink.points.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(sink.points[i].point.frequency, std::pow(10.0, i + 1), 1e-6 * std::pow(10.0, i + 1));
  EXPECT_EQ(sink.points.back().point.frequency, 1e6);
  EXPECT_EQ(AcState().opSolveCount, 1);
  RecordingSink second;
  AcSweepRecord sweep2;
  ASSERT_EQ(RunAc(limits, sweep2, second), 0);
  EXPECT_EQ(AcState().opSolveCount, 1);  // nothing changed: no new operating point
  EXPECT_EQ(second.points.size(), 6u);
}

TEST_F(RcLowPassAcTest, LogSweepWithAZeroLimitIsASetUpError) {
  AcLimits limits;
  limits.stepMethod = kAcLog;
  limits.frequencyRange = "1e6,0";
  AcSweepRecord sweep;
  EXPECT_EQ(RunAc(limits, sweep, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLogNeedsNonZeroLimits));
  EXPECT_TRUE(sink.points.empty());
}

// With nothing plotted the Auto step stays at its first size; the sweep still starts on
// FMIN and ends on FMAX exactly (its sum of steps ends a hair short of it).
TEST_F(RcLowPassAcTest, AutoSweepStartsAndEndsOnItsLimits) {
  AcLimits limits;
  limits.stepMethod = kAcAuto;
  limits.frequencyRange = "2060.295,414";
  limits.maxChangePercent = 2.0;
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, sink), 0);
  ASSERT_GT(sink.points.size(), 40u);
  EXPECT_EQ(sink.points.front().point.frequency, 414.0);
  EXPECT_EQ(sink.points.back().point.frequency, 2060.295);
  const double step = 0.02 * (2060.295 - 414.0);
  for (std::size_t i = 1; i + 1 < sink.points.size(); ++i)
    EXPECT_NEAR(sink.points[i].point.frequency - sink.points[i - 1].point.frequency, step, 1e-9);
}

// Where FMIN x 0.1 caps the first step, an unguided sweep's step follows the frequency
// (maxChange of it) up to maxChange x span: a few hundred points from 1 Hz to 1 MHz, about
// evenly spaced on a log axis, not ten million.
TEST_F(RcLowPassAcTest, UnguidedAutoSweepStepsFollowTheFrequency) {
  AcLimits limits;
  limits.stepMethod = kAcAuto;
  limits.frequencyRange = "1MEG,1";
  limits.maxChangePercent = 5.0;
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, sink), 0);
  ASSERT_GE(sink.points.size(), 200u);
  ASSERT_LE(sink.points.size(), 400u);
  EXPECT_EQ(sink.points.front().point.frequency, 1.0);
  EXPECT_NEAR(sink.points[1].point.frequency, 1.1, 1e-12);
  EXPECT_EQ(sink.points.back().point.frequency, 1e6);
  for (std::size_t i = 1; i < sink.points.size(); ++i) {
    const double before = sink.points[i - 1].point.frequency, step = sink.points[i].point.frequency - before;
    EXPECT_LE(step, std::max(0.1, 0.05 * before) * (1 + 1e-9)) << before;
    if (i + 1 < sink.points.size()) {
      EXPECT_GE(step, std::max(0.1, 0.05 * before) * (1 - 1e-9)) << before;
    }
  }
}

// A sink that asks for noise at node 2 with the source's unit excitation as the input.
class NoiseSink : public RecordingSink {
 public:
  MessageId PrepareNoise(NoiseRequest& request) override {
    request = noise;
    return kMsgOk;
  }
  NoiseRequest noise;
};

// In noise mode the matrix is the transpose and the excitation a unit current drawn out
// of the output node: the solution is the transfer from every node to the output. A plain
// run afterwards makes its matrix again (the transposed one would solve the wrong system).
TEST_F(RcLowPassAcTest, NoiseModeSolvesTheAdjointAndAPlainRunAfterwardsDoesNot) {
  AcLimits limits;
  limits.stepMethod = kAcList;
  limits.frequencyRange = "1591.5494";
  NoiseSink noise;
  noise.noise.requested = true;
  noise.noise.outputNodes[0] = 2;
  noise.noise.input = VoltageSourceExcitation(3);  // the source's branch
  AcSweepRecord sweep;
  ASSERT_EQ(RunAc(limits, sweep, noise), 0);
  ASSERT_EQ(noise.points.size(), 1u);
  const double wrc = 2.0 * M_PI * 1591.5494 * kR * kC;
  const std::complex<double> h = 1.0 / std::complex<double>(1.0, wrc);
  const std::vector<double>& z = noise.points[0].solution;
  // A current injected at the output node against the output: the impedance there.
  EXPECT_NEAR(std::abs(std::complex<double>(z[4], z[5]) + kR * h), 0.0, 1e-9 * kR);
  // At the source's branch: the gain from the source to the output.
  EXPECT_NEAR(std::abs(std::complex<double>(z[6], z[7])), std::abs(h), 1e-12);
  EXPECT_EQ(Solver().g_adjointMode, 0);  // the setting ends with the run

  limits.newOperatingPoint = false;
  AcSweepRecord plain;
  ASSERT_EQ(RunAc(limits, plain, sink), 0);
  ASSERT_EQ(sink.points.size(), 1u);
  EXPECT_NEAR(std::abs(Out(sink.points[0]) - h), 0.0, 1e-12);
}

// A Monte Carlo case whose operating point fails is run again with new values, but a
// circuit that never converges ends the run after a bounded number of repeats.
TEST_F(RcLowPassAcTest, AMonteCarloCaseThatNeverConvergesEndsTheRun) {
  TestDevices::AddStubborn()->operatingPoint = 1;
  AcLimits limits;
  limits.stepMethod = kAcList;
  limits.frequencyRange = "1000";
  limits.caseCount = 3;
  limits.monteCarlo = true;
  AcSweepRecord sweep;
  EXPECT_EQ(RunAc(limits, sweep, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgMonteCarloCaseRepeats));
  // The first try and the repeats, each with at most the convergence assist's own retries.
  EXPECT_EQ(sink.branches.size(), static_cast<std::size_t>(kMaxCaseRepeats));
  EXPECT_GE(AcState().opSolveCount, kMaxCaseRepeats + 1);
  EXPECT_LE(AcState().opSolveCount, 3 * (kMaxCaseRepeats + 1));
  EXPECT_TRUE(sink.points.empty());
}

// Near a filter's critical frequency a log sweep inserts finer steps (a ratio of
// (FMAX/FMIN)^0.0002) and then goes on at its next grid point: the grid stays exact.
TEST(AcFrequencySteps, RefinementNearACriticalFrequencyKeepsTheGridPoints) {
  AcLimits limits;
  limits.stepMethod = kAcLog;
  limits.frequencyRange = "1e6,10";
  limits.pointCount = "6";
  AcSweepRecord sweep;
  ASSERT_EQ(SetUpAcFrequencyRange(limits, sweep), 0);
  ASSERT_EQ(SetUpAcFrequencySteps(limits, sweep), 0);
  sweep.filterCriticalFrequencies[0] = 1000.0;
  std::vector<double> points;
  do {
    NextAcFrequency(sweep);
    points.push_back(sweep.F);
    sweep.previousFrequency = sweep.F;
  } while (MoreAcFrequencies(sweep) && points.size() < 100);
  const double fine = std::pow(1e5, 0.0002);
  std::vector<double> grid, refined;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(points[i], points[i - 1]);
    }
    (points[i] > 1000.0 && points[i] < 1e4 ? refined : grid).push_back(points[i]);
  }
  EXPECT_EQ(grid, (std::vector<double>{10.0, 100.0, 1000.0, 1e4, 1e5, 1e6}));
  // From 1000 up to the first point past 1% above it, one fine step after another.
  ASSERT_GE(refined.size(), 4u);
  EXPECT_NEAR(refined.front(), 1000.0 * fine, 1e-9);
  for (std::size_t i = 1; i < refined.size(); ++i) EXPECT_NEAR(refined[i] / refined[i - 1], fine, 1e-12);
  EXPECT_GE(refined.back(), 1010.0);
  EXPECT_LT(refined.back(), 1010.0 * fine);
}

// ---- DC sweep ----

class DcSweepTest : public AnalysisDriverTest {
 protected:
  static DcSweepVariable Variable(const char* name, const char* range) {
    DcSweepVariable v;
    v.method = kDcLinear;
    v.name = name;
    v.range = range;
    return v;
  }
  static TestSource* g_sources[2];
  static double* FindSource(const std::string& name) {
    if (name == "V1") return &g_sources[0]->dc;
    if (name == "V2" && g_sources[1]) return &g_sources[1]->dc;
    return nullptr;
  }
  void SetUp() override {
    AnalysisDriverTest::SetUp();
    g_sources[0] = g_sources[1] = nullptr;
    DcSweepHookTable().findSource = FindSource;
  }
};
TestSource* DcSweepTest::g_sources[2];

TEST_F(DcSweepTest, DividerSweepFollowsTheSource) {
  Solver().g_nodeCount = 2;
  g_sources[0] = TestDevices::AddSource(1, 0, 0.0);
  TestDevices::AddResistor(1, 2, 1000.0);
  TestDevices::AddResistor(2, 0, 3000.0);
  DcSweepRecord record;
  record.variables[0] = Variable("v1", "5,0,1");
  record.variables[1].method = kDcNone;
  ASSERT_EQ(RunDcSweep(record, sink), 0);
  ASSERT_EQ(sink.points.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(sink.points[i].point.sweep1, i, 1e-12);
    EXPECT_NEAR(sink.points[i].solution[2], 0.75 * i, 1e-12);
  }
}

TEST_F(DcSweepTest, DescendingSweepRunsFromHighToLow) {
  Solver().g_nodeCount = 2;
  g_sources[0] = TestDevices::AddSource(1, 0, 0.0);
  TestDevices::AddResistor(1, 2, 1000.0);
  TestDevices::AddResistor(2, 0, 3000.0);
  DcSweepRecord record;
  record.variables[0] = Variable("V1", "0,5,1");
  record.variables[1].method = kDcNone;
  ASSERT_EQ(RunDcSweep(record, sink), 0);
  ASSERT_EQ(sink.points.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(sink.points[i].point.sweep1, 5.0 - i, 1e-12);
}

TEST_F(DcSweepTest, NestedSweepGivesOneCurvePerOuterValue) {
  Solver().g_nodeCount = 3;
  g_sources[0] = TestDevices::AddSource(1, 0, 0.0);
  g_sources[1] = TestDevices::AddSource(2, 0, 0.0);
  TestDevices::AddResistor(1, 3, 1000.0);
  TestDevices::AddResistor(2, 3, 1000.0);
  TestDevices::AddResistor(3, 0, 1000.0);
  DcSweepRecord record;
  record.variables[0] = Variable("V1", "2,0,1");
  record.variables[1] = Variable("V2", "1,0,0.5");
  ASSERT_EQ(RunDcSweep(record, sink), 0);
  ASSERT_EQ(sink.points.size(), 9u);
  EXPECT_EQ(sink.branches, (std::vector<double>{0.0, 0.5, 1.0}));
  for (const RecordedPoint& p : sink.points)
    EXPECT_NEAR(p.solution[3], (p.point.sweep1 + p.point.sweep2) / 3.0, 1e-12);
}

TEST_F(DcSweepTest, PointThatFailsIsReportedNotDroppedSilently) {
  Solver().g_nodeCount = 2;
  g_sources[0] = TestDevices::AddSource(1, 0, 0.0);
  TestDevices::AddResistor(1, 2, 1000.0);
  TestDevices::AddResistor(2, 0, 3000.0);
  TestStubborn* stubborn = TestDevices::AddStubborn();
  stubborn->watched = &g_sources[0]->dc;
  stubborn->above = 2.5;
  DcSweepRecord record;
  record.variables[0] = Variable("V1", "5,0,1");
  record.variables[1].method = kDcNone;
  EXPECT_EQ(RunDcSweep(record, sink), 0);
  EXPECT_EQ(sink.points.size(), 3u);  // 0, 1, 2
  EXPECT_EQ(sink.skipped, (std::vector<double>{3.0, 4.0, 5.0}));
  EXPECT_TRUE(Reported(kMsgSkippedSweepPoints));
}

TEST_F(DcSweepTest, UnknownSourceIsASetUpError) {
  Solver().g_nodeCount = 1;
  g_sources[0] = TestDevices::AddSource(1, 0, 0.0);
  TestDevices::AddResistor(1, 0, 1000.0);
  DcSweepRecord record;
  record.variables[0] = Variable("VX", "5,0,1");
  record.variables[1].method = kDcNone;
  EXPECT_EQ(RunDcSweep(record, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgSweepSourceNotFound));
  record.variables[0].name = "V1(";
  EXPECT_EQ(RunDcSweep(record, sink), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgMissingParenthesis));
}

struct SweepCase {
  int method;
  double high, low, step;
  std::vector<double> values;
};

TEST(DcSweepValues, StepMethodsVisitTheirValues) {
  const SweepCase cases[] = {
      {kDcLinear, 5, 0, 1, {0, 1, 2, 3, 4, 5}},
      {kDcLinear, 1, 0, 0.4, {0, 0.4, 0.8, 1.0}},
      {kDcLog, 1000, 1, 10, {1, 10, 100, 1000}},
  };
  for (const SweepCase& c : cases) {
    DcSweepVariable v;
    v.method = c.method;
    v.high = c.high;
    v.low = c.low;
    v.enteredStep = c.step;
    ASSERT_EQ(SetUpDcSweepStep(v, 0), 0);
    ResetDcSweepStep(v);
    StartDcSweepValue(v);
    std::vector<double> seen;
    do {
      NextDcSweepValue(v);
      ClampDcSweepValue(v);
      seen.push_back(v.value);
    } while (MoreDcSweepValues(v) && seen.size() < 100);
    ASSERT_EQ(seen.size(), c.values.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.values[i], 1e-9 * std::fabs(c.high));
  }
}

// ---- Event list ----

class EventListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    Solver().g_digitalTick = 1e-9;
    Solver().g_stopTime = 1.0;
    Events().g_startTick = 0;
    Events().g_scheduleLimitTick = 1000000;
  }
  void TearDown() override { ResetAllState(); }
  std::vector<std::uint32_t> Ticks() const {
    std::vector<std::uint32_t> ticks;
    for (const DigitalEvent& e : Events().g_eventList) ticks.push_back(e.tick);
    return ticks;
  }
};

TEST_F(EventListTest, BreakpointsMergeWithinTenTicksExceptAtTheStart) {
  ASSERT_EQ(ScheduleEvent(100, 0, 0, kEventBreakpoint, 0, 0, 0), 0);
  ScheduleEvent(110, 0, 0, kEventBreakpoint, 0, 0, 0);  // 10 ticks: dropped
  ScheduleEvent(111, 0, 0, kEventBreakpoint, 0, 0, 0);  // 11 after 100, but 1 after none
  ScheduleEvent(5, 0, 0, kEventBreakpoint, 0, 0, 0);
  ScheduleEvent(0, 0, 0, kEventBreakpoint, 0, 0, 0);    // the start tick is always kept
  ScheduleEvent(2000000, 0, 0, kEventBreakpoint, 0, 0, 0);  // past the limit
  EXPECT_EQ(Ticks(), (std::vector<std::uint32_t>{0, 5, 100, 111}));
}

TEST_F(EventListTest, NodeChangesMergeIntoNearbyBreakpoints) {
  ScheduleEvent(100, 0, 0, kEventBreakpoint, 0, 0, 0);
  ScheduleEvent(105, 1, 2, kEventNodeChange, 7, 1, 3);
  ASSERT_EQ(Events().g_eventList.size(), 2u);
  const DigitalEvent& change = Events().g_eventList.back();
  EXPECT_EQ(change.tick, 100u);
  EXPECT_EQ(Events().g_eventList.front().kind, kEventNodeChange);
  ScheduleEvent(100, 1, 2, kEventNodeChange, 7, 1, 9);  // same node and pin: replaced
  EXPECT_EQ(Events().g_eventList.size(), 2u);
  EXPECT_EQ(Events().g_eventList.back().state, 9);
}

TEST_F(EventListTest, StepIsClippedOntoTheNextEntry) {
  SolverState& s = Solver();
  Transient().g_minTimeStep = 1e-20;
  s.g_maxTimeStep = 1.0;
  s.g_time = 0.0;
  s.g_timeStep = 1e-6;
  ClipStepToNextEvent();  // empty list: nothing
  EXPECT_EQ(s.g_timeStep, 1e-6);
  ScheduleEvent(500, 0, 0, kEventBreakpoint, 0, 0, 0);  // 0.5 us
  ClipStepToNextEvent();
  EXPECT_EQ(Events().g_stepClipped, 1);
  EXPECT_DOUBLE_EQ(s.g_timeStep, 500e-9);
  s.g_timeStep = 400e-9;
  Events().g_stepClipped = 0;
  ClipStepToNextEvent();  // 1% short of it is still far enough: left alone
  EXPECT_EQ(Events().g_stepClipped, 0);
  EXPECT_EQ(s.g_timeStep, 400e-9);
}

// ---- Run log ----

TEST(RunLogTest, MessagesGoToTheLogTextAndTheStatusBar) {
  ResetAllState();
  test::RecordingUi ui;
  RunLog(kLogPhase, "Phase %d: Operating point\n", 1);
  EXPECT_EQ(RunLogData().g_runLogText, "    Phase 1: Operating point\n\r\n");
  ASSERT_FALSE(ui.statusTexts.empty());
  EXPECT_EQ(ui.statusTexts.back(), "Phase 1: Operating point");
  std::string longText(1500, 'x');
  ClearRunLog();
  RunLog(kLogText, "%s", longText.c_str());
  EXPECT_EQ(RunLogData().g_runLogText.size(), 4u + 999u + 2u);
  ResetAllState();
}

}  // namespace
}  // namespace qv
