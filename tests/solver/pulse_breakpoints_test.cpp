// Pulse breakpoints always make progress: periods far shorter than a tick neither spin
// nor schedule more than one breakpoint per tick, and a run of more periods than the
// limit asks first, with No (stop) as the answer when nobody can be asked.
#include <gtest/gtest.h>

#include <set>

#include "core/message_record.h"
#include "core/state_registry.h"
#include "solver/event_list.h"
#include "solver/solver_state.h"
#include "solver/source_breakpoints.h"
#include "solver/transient_state.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

class PulseBreakpointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    Solver().g_digitalTick = 1e-9;
    Solver().g_stopTime = 1e-6;  // 1000 ticks
    Transient().g_timeRange = 1e-6;
    ClearEventList();
    SetUpSourceBreakpoints(true);
  }
  void TearDown() override {
    ClearEventList();
    ResetAllState();
  }
  std::set<std::uint32_t> Ticks() const {
    std::set<std::uint32_t> ticks;
    for (const DigitalEvent& e : Events().g_eventList) ticks.insert(e.tick);
    return ticks;
  }
  test::RecordingUi ui;
};

TEST_F(PulseBreakpointsTest, PeriodsShorterThanATickEndAtTheRunsEnd) {
  struct Case {
    double period;
    bool asks;  // more periods than the limit
  };
  for (const Case c : {Case{1e-300, true}, Case{1e-15, true}, Case{1e-12, false}}) {
    ClearEventList();
    SetUpSourceBreakpoints(true);
    ui.messages.clear();
    ui.buttonsToPress = {kButtonYes};  // the user insists
    const SpicePulse pulse{0, 1, 0, c.period / 10, c.period / 10, c.period / 10, c.period, 7};
    EXPECT_EQ(ScheduleSpicePulseBreakpoints(pulse), kMsgOk) << c.period;
    EXPECT_EQ(ui.messages.size(), c.asks ? 1u : 0u) << c.period;
    const std::set<std::uint32_t> ticks = Ticks();
    // The pulse's breakpoints are there (close ones merge into one).
    EXPECT_GT(ticks.size(), 50u) << c.period;
    EXPECT_LE(ticks.size(), 1001u) << c.period;  // at most one a tick
    EXPECT_LE(*ticks.rbegin(), EndTick()) << c.period;
  }
}

TEST_F(PulseBreakpointsTest, WithoutAUserTooManyPeriodsStopTheRun) {
  const std::set<std::uint32_t> before = Ticks();
  const SpicePulse pulse{0, 1, 0, 1e-16, 1e-16, 1e-16, 1e-15, 7};
  EXPECT_EQ(ScheduleSpicePulseBreakpoints(pulse), kMsgStoppedByUser);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, 13544);
  EXPECT_EQ(Ticks(), before);  // nothing scheduled
}

}  // namespace
}  // namespace qv
