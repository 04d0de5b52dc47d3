/*
 * Decides where each breakpoint and node change goes in the run's event list, and fits the time
 * step to the list's first entry. The scheduling helpers turn seconds into ticks and hand them to
 * ScheduleEvent, which drops, merges, rewrites or inserts. ClipStepToNextEvent aims the step at
 * the front entry, and PopFirstEvent takes that entry off. They share one state record, whose
 * position hint names a pool entry and means something only while that entry is listed.
 */
#include "solver/event_list.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

EventListState g_events;

void ResetEvents() { g_events = EventListState{}; }
const bool g_registered = RegisterStateReset(ResetEvents);

constexpr int kPollEvery = 1000;

// Signed difference of two ticks.
long long TickDistance(std::uint32_t a, std::uint32_t b) {
  // Widened to 64 bits first, because an unsigned difference would wrap instead of going negative.
  return static_cast<long long>(a) - static_cast<long long>(b);
}

}  // namespace

EventListState& Events() { return g_events; }

// Rounding up keeps the stop time inside the run: 333.3 ticks give 334. Larger values than 32 bits
// hold are capped.
std::uint32_t EndTick() {
  const SolverState& s = Solver();
  double ticks = std::ceil(s.g_stopTime / s.g_digitalTick);
  return ticks > 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ticks);
}

double EventTime(const DigitalEvent& event) { return static_cast<double>(event.tick) * Solver().g_digitalTick; }

void ClearEventHint() { g_events.g_eventHintSet = false; }

void ClearEventList() {
  g_events.g_eventList.clear();
  g_events.g_eventHintSet = false;
}

std::vector<DigitalEvent> TakeEventList() {
  std::vector<DigitalEvent> taken(g_events.g_eventList.begin(), g_events.g_eventList.end());
  ClearEventList();
  return taken;
}

MessageId ShiftEventTicks(std::uint32_t shift) { return g_events.g_eventList.ShiftTicks(shift); }

namespace {

using Entry = EventList::Entry;
constexpr Entry kNone = EventList::kNone;

// Where a walk over the list from `start` (with `prev` the entry before it) reaches the
// first entry that could matter for an entry at `tick`: every entry more than the merge
// distance before the tick only becomes the walk's previous entry, so the walk may begin
// at the first entry at or after `start` whose tick is no more than that distance below.
void SkipEarlyEntries(std::uint32_t tick, Entry& start, Entry& prev) {
  // Only ever moves the start forward, so a better position from the hint is kept. When every
  // entry is too early, the walk is empty and the new entry goes after the last.
  EventList& list = g_events.g_eventList;
  if (start == kNone) return;
  const long long from = static_cast<long long>(tick) - kEventMergeTicks;
  const Entry near = list.FirstAtOrAfter(from > 0 ? static_cast<std::uint32_t>(from) : 0u);
  if (near == kNone) {
    prev = list.Last();
    start = kNone;
  } else if (list.At(near).tick > list.At(start).tick) {
    start = near;
    prev = list.Prev(near);
  }
}

}  // namespace

MessageId ScheduleEvent(std::uint32_t tick, std::uint8_t attrA, std::uint8_t attrB, std::uint8_t kind,
                        std::int32_t node, std::int32_t pin, std::int32_t state) {
  EventListState& e = g_events;
  if (++e.g_scheduleCalls % kPollEvery == 0) {
    if (PollRunKeyboard(nullptr, 1) == kKeyEscape) RequestRunStop();
  }
  if (RunStopRequested()) return 0;
  // Ticks outside the schedule window are dropped without an error, so callers need not check
  // them.
  if (tick < e.g_startTick || tick > e.g_scheduleLimitTick) {
    e.g_eventHintSet = false;
    return 0;
  }
  EventList& list = e.g_eventList;
  Entry it = list.First();
  Entry prev = kNone;
  // The tick must be strictly above the hint's: at an equal tick the hinted entry itself may have
  // to be rewritten, and the walk would start past it.
  if (e.g_eventHintEnabled && e.g_eventHintSet && e.g_eventHint != kNone && tick > list.At(e.g_eventHint).tick) {
    prev = e.g_eventHint;
    it = list.Next(e.g_eventHint);
  }
  SkipEarlyEntries(tick, it, prev);
  const bool breakpoint = kind == kEventBreakpoint || kind == kEventSecondaryBreakpoint;
  for (; it != kNone; it = list.Next(it)) {
    DigitalEvent& at = list.At(it);
    // A breakpoint is absorbed by a near entry the walk meets: with one at 1000, tick 1007 is
    // dropped and 1011 is not. The test stands before the break below so that an entry slightly
    // later absorbs it too. A breakpoint at the start tick is exempt.
    if (breakpoint && tick != e.g_startTick && std::llabs(TickDistance(tick, at.tick)) <= kEventMergeTicks) {
      e.g_eventHint = prev;
      e.g_eventHintSet = prev != kNone;
      return 0;
    }
    if (tick < at.tick) break;
    // The same node and pin at the same tick keeps one entry, and the latest state wins.
    if (kind == kEventNodeChange && at.tick == tick && at.node == node && at.pin == pin) {
      at.state = state;
      return 0;
    }
    prev = it;
  }
  const Entry next = it;
  Entry target = kNone;  // an existing entry rewritten instead of a new one
  // A node change takes the tick of a neighbour within 10 ticks, the earlier one first: after an
  // entry at 1000, a change at 1006 is filed at 1000. The neighbour becomes a node change as well,
  // so code looking for breakpoints no longer finds it.
  if (kind == kEventNodeChange && prev != kNone) {
    DigitalEvent& before = list.At(prev);
    if (std::llabs(TickDistance(tick, before.tick)) <= kEventMergeTicks) {
      before.kind = kEventNodeChange;
      tick = before.tick;
      // The same node and pin just before is overwritten with the new state rather than followed
      // by a second entry.
      if (before.node == node && before.pin == pin) target = prev;
    } else if (next != kNone && std::llabs(TickDistance(tick, list.At(next).tick)) <= kEventMergeTicks) {
      list.At(next).kind = kEventNodeChange;
      tick = list.At(next).tick;
    }
  }
  if (target == kNone) {
    try {
      target = list.InsertBetween(prev, next, tick);
    } catch (const std::bad_alloc&) {
      return kMsgOutOfMemory;
    }
  }
  DigitalEvent& entry = list.At(target);
  entry.attrA = attrA;
  entry.attrB = attrB;
  // An inserted entry starts out as a plain breakpoint, so that kind needs no write here.
  if (kind == kEventSecondaryBreakpoint) entry.kind = kind;
  if (kind == kEventNodeChange) {
    entry.node = node;
    entry.pin = pin;
    entry.state = state;
    entry.kind = kind;
  }
  // The hint is the entry before the insert, not the new one, so a following insert at the same
  // tick can still meet the new entry.
  e.g_eventHint = prev;
  e.g_eventHintSet = prev != kNone;
  return 0;
}

void PopFirstEvent() {
  EventListState& e = g_events;
  e.g_stepClipped = 0;
  if (e.g_eventList.empty()) return;
  // The popped entry's pool place can be reused, so a hint to it must not survive.
  if (e.g_eventHintSet && e.g_eventHint == e.g_eventList.First()) e.g_eventHintSet = false;
  e.g_eventList.PopFront();
}

void ClipStepToNextEvent() {
  EventListState& e = g_events;
  if (e.g_eventList.empty()) return;
  SolverState& s = Solver();
  const DigitalEvent& first = e.g_eventList.front();
  double d = std::fabs(EventTime(first) - s.g_time);
  ApplyTransientStepLimit();
  if (s.g_timeStep > s.g_maxTimeStep) s.g_timeStep = s.g_maxTimeStep;
  // The 1.01 also stretches a step that would stop just short: with 0.995 planned and 1.0 to go,
  // the step becomes 1.0 and leaves no sliver. A distance at or below the minimum step is left
  // alone.
  if (s.g_timeStep * 1.01 > d && d > Transient().g_minTimeStep) {
    e.g_stepBeforeClip = s.g_timeStep;
    e.g_clipTargetTick = first.tick;
    e.g_stepClipped = 1;
    s.g_timeStep = d;
    if (first.kind == kEventBreakpoint) s.g_timeStepHistory[0] = d;
  }
}

MessageId ScheduleDelayBreakpoints(double delay) {
  const SolverState& s = Solver();
  // Sampling at least once per delay; a zero delay would never advance the loop, so the maximum
  // step is used.
  double step = delay == 0.0 ? s.g_maxTimeStep : std::min(s.g_maxTimeStep, delay);
  if (step > 1e-9) {
    for (double t = Transient().g_startTime; t <= s.g_stopTime; t += step)
      if (MessageId r = ScheduleEvent(static_cast<std::uint32_t>((t + delay) / s.g_digitalTick), 0, 0,
                                      kEventSecondaryBreakpoint, 0, 0, 0))
        return r;
  }
  // Copy the breakpoint ticks first: scheduling inserts into the list being walked.
  std::vector<std::uint32_t> ticks;
  for (const DigitalEvent& event : g_events.g_eventList)
    if (event.kind == kEventBreakpoint) ticks.push_back(event.tick);
  // Each plain breakpoint gets an echo one delay later. Echoes are secondary, so a later call does
  // not echo them again.
  for (std::uint32_t tick : ticks) {
    double t = static_cast<double>(tick) * s.g_digitalTick + delay;
    if (MessageId r = ScheduleEvent(static_cast<std::uint32_t>(t / s.g_digitalTick), 0, 0,
                                    kEventSecondaryBreakpoint, 0, 0, 0))
      return r;
  }
  return 0;
}

MessageId SchedulePulseCorners(double& periodStart, const double corners[7], std::uint8_t attrA, std::uint8_t attrB,
                               std::uint32_t& lastTick) {
  const double tickSize = Solver().g_digitalTick;
  const std::uint32_t endTick = EndTick();
  // Corners round up to whole ticks, 1005.5 becoming 1006. Past the end tick the remaining corners
  // are skipped, but the period start still advances and lastTick shows the caller how far it got.
  for (int i = 2; i <= 5; ++i) {
    double x = std::ceil((corners[i] + periodStart) / tickSize);
    if (x > 4294967295.0) {
      lastTick = 0xFFFFFFFFu;
      break;
    }
    lastTick = static_cast<std::uint32_t>(x);
    if (lastTick > endTick) break;
    if (MessageId r = ScheduleEvent(lastTick, attrA, attrB, kEventBreakpoint, 0, 0, 0)) return r;
  }
  periodStart += corners[6];
  return 0;
}

MessageId ScheduleTimeListBreakpoints(const double* times, int count, bool noBreakpoints) {
  if (noBreakpoints) return 0;
  const double tickSize = Solver().g_digitalTick;
  for (int i = 0; i < count; ++i) {
    double ticks = times[i] / tickSize;
    // The negated comparison also rejects NaN. A time out of range is skipped alone, and later
    // ones are still scheduled.
    if (!(ticks >= 0.0) || ticks > 4294967295.0) continue;
    if (MessageId r = ScheduleEvent(static_cast<std::uint32_t>(ticks), 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
  }
  return 0;
}

}  // namespace qv
