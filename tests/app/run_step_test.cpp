// What a run does after every accepted point: the windows see the point, the enabled
// breakpoints are tested and a holding one pauses the run inside that point, from where it
// goes on to the result of a run that never paused (or stops, when the user says so); and
// the end-of-run question of a run with more than a million points per curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/data_point_choices.h"
#include "core/number_eval.h"
#include "plot/data_point_reduction.h"
#include "plot/run_step.h"
#include "plot/watch_values.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

// A 1 kOhm / 100 nF low-pass driven by a step at 0.1 ms: V(OUT) = 1 - exp(-(t - 0.1m) / 0.1m).
const char* const kStepLowPass =
    "low-pass\nV1 IN 0 PULSE(0 1 0.1M 1N 1N 1 2)\nR1 IN OUT 1K\nC1 OUT 0 100N\n.TRAN 20U 1M\n.PRINT TRAN V(OUT)\n.END\n";
constexpr double kStepTau = 1e-4;
constexpr double kStepAt = 1e-4;
double Closed(double t) { return t <= kStepAt ? 0.0 : 1.0 - std::exp(-(t - kStepAt) / kStepTau); }

struct Pause {
  double at, before, watch;
};
std::vector<Pause> g_pauses;
int g_points = 0;
bool g_stopAtFirst = false;
std::vector<std::pair<double, std::string>> g_watched;

class RunStepTest : public test::TextCircuitFixture {
 protected:
  void SetUp() override {
    TextCircuitFixture::SetUp();
    g_pauses.clear();
    g_watched.clear();
    g_points = 0;
    g_stopAtFirst = false;
  }
  void TearDown() override {
    RunStepHookTable() = RunStepHooks{};
    TextCircuitFixture::TearDown();
  }
  // The stored V(OUT) curve of the last run: (time, value) pairs.
  static std::vector<std::pair<double, double>> Curve(CG2DDoc& a) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < a.BranchPointCount(0, 0); ++i)
      points.push_back({a.BranchPointValue(0, 0, 0, i), a.BranchPointValue(0, 0, 1, i)});
    return points;
  }
};

TEST_F(RunStepTest, ABreakpointPausesAtTheFirstPointWhereItHoldsAndTheRunEndsAsWithout) {
  CG2DDoc& plain = Run(kStepLowPass, 0);
  const auto uninterrupted = Curve(plain);
  ASSERT_GT(uninterrupted.size(), 20u);

  RunStepHookTable().pointAccepted = [](CG2DDoc&) { ++g_points; };
  RunStepHookTable().pauseAtBreakpoint = [](CG2DDoc& d) {
    g_pauses.push_back({RunStep().pausedAt, RunStep().previousPoint,
                        EvaluateNumberTextOrZero(EvaluateWatchExpression("V(OUT)", 0, d.limits.kinds[0].watch.format).c_str())});
    return g_stopAtFirst;
  };
  CG2DDoc& a = Open(kStepLowPass, 0);
  a.limits.kinds[0].breakpoints = {"V(OUT)>0.5"};
  a.limits.kinds[0].breakpointEnabled = {1};
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  ASSERT_FALSE(g_pauses.empty());
  // The crossing of 0.5 lies between the point before the first pause and the pause.
  const double crossing = kStepAt + kStepTau * std::log(2.0);
  EXPECT_LT(g_pauses.front().before, crossing);
  EXPECT_GE(g_pauses.front().at, crossing - 1e-9);
  EXPECT_GT(g_pauses.front().watch, 0.5);
  EXPECT_NEAR(g_pauses.front().watch, Closed(g_pauses.front().at), 5e-3);
  // It holds from there on: every later point pauses too.
  EXPECT_EQ(static_cast<int>(g_pauses.size()), RunStep().breakpointHits);
  EXPECT_EQ(g_points, a.BranchPointCount(0, 0));
  // Pausing changed nothing of the run.
  EXPECT_EQ(Curve(a), uninterrupted);

  // Stopped at the first pause: the run ends there with "stopped by the user".
  g_pauses.clear();
  g_stopAtFirst = true;
  CG2DDoc& stopped = Open(kStepLowPass, 0);
  stopped.limits.kinds[0].breakpoints = {"V(OUT)>0.5"};
  stopped.limits.kinds[0].breakpointEnabled = {1};
  EXPECT_EQ(stopped.ExecuteRun(0), kMsgStoppedByUser);
  EXPECT_EQ(g_pauses.size(), 1u);
  EXPECT_LT(stopped.BranchPointCount(0, 0), static_cast<int>(uninterrupted.size()));
}

TEST_F(RunStepTest, DisabledBreakpointsAndRunsWithoutAPauseHookNeverPause) {
  RunStepHookTable().pauseAtBreakpoint = [](CG2DDoc&) {
    g_pauses.push_back({0, 0, 0});
    return false;
  };
  CG2DDoc& a = Open(kStepLowPass, 0);
  a.limits.kinds[0].breakpoints = {"V(OUT)>0.5", "T>0"};
  a.limits.kinds[0].breakpointEnabled = {0, 0};
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  EXPECT_TRUE(g_pauses.empty());
  // Without a way to pause (no windows) the breakpoints are not tested at all.
  RunStepHookTable().pauseAtBreakpoint = nullptr;
  a.limits.kinds[0].breakpointEnabled = {1, 1};
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  EXPECT_EQ(RunStep().breakpointHits, 0);
}

TEST_F(RunStepTest, TheWindowsSeeEveryPointsValues) {
  RunStepHookTable().pointAccepted = [](CG2DDoc& d) {
    g_watched.push_back({d.analysisVariable, EvaluateWatchExpression("V(OUT)", 0, d.limits.kinds[0].watch.format)});
  };
  CG2DDoc& a = Run(kStepLowPass, 0);
  ASSERT_EQ(static_cast<int>(g_watched.size()), a.BranchPointCount(0, 0));
  for (const auto& [time, text] : g_watched) EXPECT_NEAR(EvaluateNumberTextOrZero(text.c_str()), Closed(time), 5e-3) << time;
}

TEST_F(RunStepTest, TheEndOfRunQuestionOnlyPastAMillionPoints) {
  static long long asked = -1;
  [[maybe_unused]] static int proposed = -1;
  asked = -1;
  RunStepHookTable().askReduceDataPoints = [](CG2DDoc&, long long total, int n) {
    asked = total;
    proposed = n;
    return 0;
  };
  CG2DDoc& a = Run(kStepLowPass, 0);
  EXPECT_EQ(asked, -1);  // a few hundred points: no question
  // The count and the proposal as the question makes them.
  const StoredPointCount count = CountStoredPoints(a);
  EXPECT_EQ(count.total, a.BranchPointCount(0, 0));
  EXPECT_FALSE(count.Excessive());
  StoredPointCount many;
  many.largestLast = 1000000;
  EXPECT_FALSE(many.Excessive());
  many.largestLast = 1500001;
  EXPECT_TRUE(many.Excessive());
  EXPECT_EQ(many.Proposed(), 1);
  many.largestLast = 5200000;
  EXPECT_EQ(many.Proposed(), 5);
}

TEST_F(RunStepTest, ALongRunAsksAndKeepsEveryNthPoint) {
  // 1,200,001 points of a fixed step: the question proposes 1; the answer 4 keeps
  // every fourth point and both ends.
  static long long asked = 0;
  static int proposed = 0;
  RunStepHookTable().askReduceDataPoints = [](CG2DDoc&, long long total, int n) {
    asked = total;
    proposed = n;
    return 4;
  };
  CG2DDoc& a = Open("long\nV1 IN 0 SIN(0 1 1K)\nR1 IN 0 1K\n.TRAN 1N 1.2M 0 1N\n.PRINT TRAN V(IN)\n.END\n", 0);
  a.numericOutput[0].write = false;  // two million rows would be asked about first
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  ASSERT_GT(asked, 1200000);
  EXPECT_EQ(proposed, static_cast<int>((asked - 1) / 1000000));
  const int n = static_cast<int>(asked);
  EXPECT_EQ(a.BranchPointCount(0, 0), (n - 1) / 4 + 1 + ((n - 1) % 4 ? 1 : 0));
  EXPECT_NEAR(a.BranchPointValue(0, 0, 0, a.BranchPointCount(0, 0) - 1), 1.2e-3, 1e-12);
}

}  // namespace
}  // namespace qv
