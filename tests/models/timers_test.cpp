// Timers: the trigger, re-arm, limit and reset rules over sequences of accepted points,
// and a whole transient run with a periodic trigger and a reset pulse.
#include <cmath>
#include <vector>

#include "models/timers.h"
#include "solver/transient_state.h"
#include "tests/models/run_fixture.h"

namespace qv {
namespace {

using test::RecordedWavePoint;

constexpr int kTrigger = 1, kReset = 2, kElapsed = 3, kCount = 4, kStart = 5;

class TimerTest : public test::RunFixture {
 protected:
  // The timer with its three output sources; trigger and reset are driven by sources
  // made by the caller (or set by hand in the solution).
  Timer* AddTimer(double initial, double increment, double minimum, double maximum, double elapsedScale = 1.0) {
    Solver().g_nodeCount = 5;
    SpiceSource* elapsed = AddVoltage(kElapsed, 0, kFormDc, {}, 0.0);
    SpiceSource* count = AddVoltage(kCount, 0, kFormDc, {}, 0.0);
    SpiceSource* start = AddVoltage(kStart, 0, kFormDc, {}, 0.0);
    auto* timer = reinterpret_cast<Timer*>(NewDeviceInstance(DeviceKind::Timer, 0));
    timer->elapsedPin = kElapsed;
    timer->countPin = kCount;
    timer->startTimePin = kStart;
    timer->resetPin = kReset;
    timer->elapsedSource = elapsed;
    timer->countSource = count;
    timer->startTimeSource = start;
    timer->initial = initial;
    timer->increment = increment;
    timer->minimum = minimum;
    timer->maximum = maximum;
    timer->elapsedScale = elapsedScale;
    return timer;
  }
  void BindInput(Timer* timer) {
    BindNodeNames({"0", "TRIG", "RST", "ELAPSED", "COUNT", "START"});
    timer->input = Compile("V(TRIG)");
  }
};

// One accepted point: the trigger input and the reset pin's voltage.
struct Step {
  double input, reset;
};
struct SequenceCase {
  const char* name;
  double initial, increment, minimum, maximum;
  std::vector<Step> steps;
  std::vector<double> counts;  // after each step
};
class TimerSequenceTest : public TimerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(TimerSequenceTest, CountsRisingPassesWithinLimits) {
  const SequenceCase& c = GetParam();
  Timer* timer = AddTimer(c.initial, c.increment, c.minimum, c.maximum);
  BindInput(timer);
  ResetTimers();
  double lastTrigger = 0.0;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SolverState& s = Solver();
    s.g_time = 1e-3 * static_cast<double>(i + 1);
    s.g_solution[kTrigger] = c.steps[i].input;
    s.g_solution[kReset] = c.steps[i].reset;
    const bool armed = timer->armed;
    UpdateTimers();
    if (!armed && c.steps[i].input >= 0.99999) lastTrigger = s.g_time;
    EXPECT_EQ(timer->count, c.counts[i]) << "step " << i;
    EXPECT_EQ(timer->countSource->value, c.counts[i]) << "step " << i;
    EXPECT_EQ(timer->countSource->parameters[kParamDc], c.counts[i]) << "step " << i;
    EXPECT_EQ(timer->startTimeSource->value, lastTrigger) << "step " << i;
  }
}
INSTANTIATE_TEST_SUITE_P(
    Sequences, TimerSequenceTest,
    ::testing::Values(
        SequenceCase{"StaysHighCountsOnce", 0, 1, 0, 100, {{1, 0}, {1, 0}, {1, 0}}, {1, 1, 1}},
        SequenceCase{"RearmsOnlyAtOneMicrovolt", 0, 1, 0, 100, {{1, 0}, {0.5, 0}, {1, 0}, {1e-6, 0}, {1, 0}},
                     {1, 1, 1, 1, 2}},
        SequenceCase{"TriggerLevel", 0, 1, 0, 100, {{0.99998, 0}, {0.99999, 0}}, {0, 1}},
        SequenceCase{"StopsAtMax", 0, 1, 0, 2, {{1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}}, {1, 1, 2, 2, 2}},
        SequenceCase{"MinWinsOverMax", 0, 1, 5, 2, {{1, 0}}, {5}},
        SequenceCase{"CountsDown", 10, -3, 0, 100, {{1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}},
                     {7, 7, 4, 4, 1, 1, 0}},
        SequenceCase{"ResetWhileHigh", 3, 1, 0, 100, {{1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 0.9999998}},
                     {4, 3, 3, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerTest, ResetPinStopsTheStopwatchUntilTheNextLoad) {
  Timer* timer = AddTimer(0, 1, 0, 100, 1000.0);
  BindInput(timer);
  ResetTimers();
  SolverState& s = Solver();
  s.g_time = 2e-3;
  s.g_solution[kTrigger] = 1.0;
  UpdateTimers();
  s.g_time = 3.5e-3;
  ASSERT_EQ(LoadTimers(), 0);
  EXPECT_NEAR(timer->elapsedSource->value, 1.5, 1e-12) << "milliseconds since the trigger";
  s.g_solution[kReset] = 1.0;
  UpdateTimers();
  EXPECT_EQ(timer->elapsedSource->value, 0.0);
  EXPECT_EQ(timer->startTimeSource->value, 2e-3) << "the start time stays";
  s.g_time = 4e-3;
  ASSERT_EQ(LoadTimers(), 0);
  EXPECT_NEAR(timer->elapsedSource->value, 2.0, 1e-12);
}

// A trigger every 2 ms from 0.5 ms (tops at 0.501 ms + 2k ms) and a reset pulse from
// 7 to 7.5 ms: the outputs count from INITIAL 10, fall back to 10 during the reset and
// count on after it.
TEST_F(TimerTest, RunCountsTriggersAndResets) {
  Timer* timer = AddTimer(10, 1, 0, 100, 1000.0);
  AddVoltage(kTrigger, 0, kFormPulse, {0.0, 1.0, 0.5e-3, 1e-6, 1e-6, 0.5e-3, 2e-3});
  AddVoltage(kReset, 0, kFormPulse, {0.0, 1.0, 7e-3, 1e-6, 1e-6, 0.5e-3, 1.0});
  BindInput(timer);
  // Values left from an earlier run are reset at the start of this one.
  timer->count = 55.0;
  timer->armed = 1;
  timer->startTimeSource->value = timer->startTimeSource->parameters[kParamDc] = 9.0;
  ASSERT_EQ(RunTo(10e-3), 0);
  ASSERT_GT(sink.points.size(), 10u);
  const std::vector<double>& first = sink.points.front().solution;
  EXPECT_EQ(first[kCount], 10.0);
  EXPECT_EQ(first[kStart], 0.0);
  EXPECT_EQ(first[kElapsed], 0.0);
  struct Expected {
    double t, count, start;
  };
  for (const Expected& e : {Expected{0.3e-3, 10, 0.0}, Expected{1e-3, 11, 0.501e-3}, Expected{3e-3, 12, 2.501e-3},
                            Expected{5e-3, 13, 4.501e-3}, Expected{6.9e-3, 14, 6.501e-3},
                            Expected{7.3e-3, 10, 6.501e-3}, Expected{8e-3, 10, 6.501e-3},
                            Expected{9.5e-3, 11, 8.501e-3}}) {
    auto p = std::find_if(sink.points.begin(), sink.points.end(), [&](const RecordedWavePoint& q) { return q.at >= e.t; });
    ASSERT_NE(p, sink.points.end());
    EXPECT_EQ(p->solution[kCount], e.count) << "t=" << p->at;
    EXPECT_NEAR(p->solution[kStart], e.start, 1e-11) << "t=" << p->at;
  }
  for (const RecordedWavePoint& p : sink.points)
    if (p.at < 7e-3 || p.at > 7.6e-3) {
      EXPECT_NEAR(p.solution[kElapsed], (p.at - p.solution[kStart]) * 1000.0, 1e-9) << "t=" << p.at;
    }
}

}  // namespace
}  // namespace qv
