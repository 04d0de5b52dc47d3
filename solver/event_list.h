#pragma once
// The one time-ordered list of everything that must happen at a definite instant of a
// transient run: analog breakpoints (source corners, sampling and delayed-signal
// instants) and the node changes of the digital simulator. Times are whole ticks of
// g_digitalTick seconds so both sides agree exactly on coincident instants; entries
// closer than 10 ticks are merged so near-coincident edges cannot collapse the step.
#include <cstdint>
#include <vector>

#include "core/message_id.h"
#include "solver/event_sequence.h"

namespace qv {

inline constexpr int kEventMergeTicks = 10;

struct EventListState {
  EventList g_eventList;  // sorted by tick; equal ticks keep insertion order
  std::uint32_t g_startTick = 0;
  std::uint32_t g_scheduleLimitTick = 0xFFFFFFFFu;
  // Position hint for runs of inserts in rising order: the entry the last insert went
  // after (valid only while g_eventHintSet).
  EventList::Entry g_eventHint = EventList::kNone;
  bool g_eventHintSet = false;
  int g_eventHintEnabled = 1;
  int g_stepClipped = 0;
  double g_stepBeforeClip = 0.0;
  std::uint32_t g_clipTargetTick = 0;
  int g_scheduleCalls = 0;  // for the keyboard poll every 1000th call
};
EventListState& Events();

// Inserts an entry (see the merge rules in the source). Returns 0 or 15002.
MessageId ScheduleEvent(std::uint32_t tick, std::uint8_t attrA, std::uint8_t attrB, std::uint8_t kind,
                        std::int32_t node, std::int32_t pin, std::int32_t state);
void PopFirstEvent();
void ClearEventList();
// Moves every entry out of the list (which is left empty).
std::vector<DigitalEvent> TakeEventList();
// Moves every entry back by `shift` ticks (to tick 0 at the earliest); 0 or 15002.
MessageId ShiftEventTicks(std::uint32_t shift);
void ClearEventHint();
// Shortens g_timeStep so that the next step ends on the first entry.
void ClipStepToNextEvent();
// Time of an entry in seconds.
double EventTime(const DigitalEvent& event);

// Breakpoints of a delayed-signal function of the expressions.
MessageId ScheduleDelayBreakpoints(double delay);
// The four corners of one pulse period: corners[2..5] are the corner offsets from the
// period start, corners[6] the period. lastTick gets the last tick computed (0xFFFFFFFF
// past the tick range); periodStart advances by one period.
MessageId SchedulePulseCorners(double& periodStart, const double corners[7], std::uint8_t attrA, std::uint8_t attrB,
                               std::uint32_t& lastTick);
// One breakpoint per sample time unless noBreakpoints.
MessageId ScheduleTimeListBreakpoints(const double* times, int count, bool noBreakpoints);

// The run's end tick (ceil of g_stopTime in ticks).
std::uint32_t EndTick();

}  // namespace qv
