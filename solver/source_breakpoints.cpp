/*
 * Fills the event list with breakpoints before a transient run. SetUpSourceBreakpoints drives the
 * pass: events left by the previous run are carried over or cleared first, then the start and end
 * ticks are scheduled, then the registered routines run in slot order, and the first nonzero
 * message ends it. Pulse corners reach the list as ticks made by TimeToTick. The state in g_pass
 * also keeps the previous run's stop time and tick length for the next carry-over.
 */
#include "solver/source_breakpoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/report_message.h"
#include "solver/event_list.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

BreakpointRoutine g_breakpointRoutines[static_cast<int>(BreakpointSource::Count)] = {};

struct PassState {
  bool asked = false;
  bool warnings = true;
  double previousStopTime = 0.0;
  double previousTick = 0.0;
};
PassState g_pass;

constexpr double kMaxPeriods = 1e6;

// Pending events of the previous run, moved to this run's time axis.
MessageId CarryOverEvents() {
  const TransientState& t = Transient();
  const SolverState& s = Solver();
  bool stateAvailable = t.g_stateRunCount > 0;
  if (t.g_stateVariablesMode == kStateRetrace && stateAvailable && g_pass.previousTick > 0.0) {
    const std::vector<DigitalEvent> pending = TakeEventList();
    for (const DigitalEvent& event : pending) {
      // An event's tick counts in the previous run's tick length, so it becomes a time with that
      // length here and is divided by the current one when scheduled again.
      double time = event.tick * g_pass.previousTick + t.g_startTime - g_pass.previousStopTime;
      if (time - g_pass.previousStopTime > 1e-14 * std::fabs(g_pass.previousStopTime)) {
        if (MessageId r = ScheduleEvent(static_cast<std::uint32_t>(time / s.g_digitalTick), event.attrA, event.attrB,
                                        event.kind, event.node, event.pin, event.state))
          return r;
      }
    }
  } else if (t.g_stateVariablesMode == kStateLeave && g_pass.previousTick > 0.0) {
    if (MessageId r = ShiftEventTicks(static_cast<std::uint32_t>(g_pass.previousStopTime / s.g_digitalTick))) return r;
  } else {
    ClearEventList();
  }
  g_pass.previousStopTime = s.g_stopTime;
  g_pass.previousTick = s.g_digitalTick;
  return 0;
}

MessageId RunPass() {
  if (MessageId r = CarryOverEvents()) return r;
  if (MessageId r = ScheduleEvent(Events().g_startTick, 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
  if (MessageId r = ScheduleEvent(EndTick(), 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
  for (BreakpointRoutine routine : g_breakpointRoutines) {
    if (RunStopRequested()) return kMsgStoppedByUser;
    if (routine)
      if (MessageId r = routine()) return r;
  }
  return 0;
}

}  // namespace

// A second registration for a slot replaces the first; an empty slot is skipped by RunPass. The
// slot must lie below Count, as the index is not checked.
bool RegisterBreakpointRoutine(BreakpointSource slot, BreakpointRoutine routine) {
  g_breakpointRoutines[static_cast<int>(slot)] = routine;
  return true;
}

bool TimeToTick(double time, std::uint32_t& tick) {
  // Rounding up keeps a breakpoint from falling before its corner: 2.5 ticks give 3. The range
  // test must precede the cast, which is undefined for values that do not fit.
  double x = std::ceil(time / Solver().g_digitalTick);
  if (x > 4294967295.0) {
    tick = 0xFFFFFFFFu;
    return false;
  }
  tick = x > 0.0 ? static_cast<std::uint32_t>(x) : 0u;
  return tick <= EndTick();
}

void CompleteSpicePulse(SpicePulse& p) {
  const double printStep = Transient().g_printStep;
  const double stopTime = Solver().g_stopTime;
  if (p.lastGiven < 2) p.td = printStep;
  if (p.lastGiven < 3) p.tr = printStep;
  if (p.lastGiven < 4) p.tf = printStep;
  if (p.lastGiven < 5) p.pw = stopTime;
  if (p.lastGiven < 6) p.per = stopTime;
  // Needs the defaults filled in first: with print step 1, stop time 100 and TR = 2 as the last
  // value given, PER becomes 2 + 100 + 1 = 103.
  p.per = std::max(p.per, p.tr + p.pw + p.tf);
}

MessageId ScheduleSpicePulseBreakpoints(const SpicePulse& p) {
  if (!(p.per > 0.0)) return 0;
  if (!ConfirmPulsePeriods(p.per)) return kMsgStoppedByUser;
  const double tickTime = Solver().g_digitalTick;
  std::uint32_t lastTick = 0;
  for (double t = p.td;;) {
    const double corners[4] = {t, t + p.tr, t + p.tr + p.pw, t + p.tr + p.pw + p.tf};
    for (double corner : corners) {
      std::uint32_t tick = 0;
      if (!TimeToTick(corner, tick)) return 0;  // past the tick range or the end tick
      if (MessageId r = ScheduleEvent(tick, 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
      lastTick = std::max(lastTick, tick);
    }
    if (RunStopRequested()) return 0;
    // Periods that end within the last tick scheduled add no breakpoint of their own (and
    // a period below the time's resolution would not advance at all): go on in the middle
    // of the next tick, so every pass of the loop moves at least one tick on.
    double next = t + p.per;
    // With a tick of 1, lastTick 10 and next 9.8, the ceiling 10 is not beyond lastTick, so next
    // becomes 10.5, which rounds up to tick 11.
    if (tickTime > 0.0 && std::ceil(next / tickTime) <= static_cast<double>(lastTick))
      next = std::max(next, (static_cast<double>(lastTick) + 0.5) * tickTime);
    t = next;
  }
}

bool ConfirmPulsePeriods(double period) {
  const TransientState& t = Transient();
  // One question serves the whole pass: a yes covers the later sources, and a no ends the pass
  // through kMsgStoppedByUser.
  if (g_pass.asked || !g_pass.warnings || !(period > 0.0)) return true;
  double periods = t.g_timeRange / period;
  if (periods <= kMaxPeriods) return true;
  g_pass.asked = true;
  // No, the safe answer, is the default (and the answer without a user to ask).
  return ReportMessage("ES", 13544, kStyleYesNoDefaultNo, periods) == kButtonYes;
}

MessageId SetUpSourceBreakpoints(bool warnings) {
  g_pass.asked = false;
  g_pass.warnings = warnings;
  EventListState& e = Events();
  ClearEventHint();
  e.g_eventHintEnabled = 1;
  MessageId r = RunPass();
  // Runs whatever RunPass returned, so a failed pass also leaves the hint cleared and disabled.
  ClearEventHint();
  e.g_eventHintEnabled = 0;
  return r;
}

}  // namespace qv
