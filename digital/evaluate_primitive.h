#pragma once
// Evaluating a primitive after one of its inputs changed: each output's new value is
// applied at once (during a DC solution, or when it is due now) or scheduled as an event
// at the current tick plus the delay its timing model gives for that transition; a newer
// change supersedes a pending one (inertial cancellation).
#include <cstdint>

#include "core/message_id.h"

namespace qv {

// Evaluates primitive p after node `changedNode` changed, at `tick` (0 at the operating
// point). Returns 0, 15002, or an output function's error (already reported).
MessageId EvaluateDigitalPrimitive(int changedNode, int p, int tick);

// The delay in ticks of a gate transition from `oldValue` to `newLevel`; selection 0 MN,
// 1 TY, 2 MX. For tri-state gates a new level without strength counts as 'Z'.
std::int32_t GateDelay(int p, int oldValue, int newLevel, int low, int high, int selection);

// Applies or schedules one output change of p on n at tick t. `differs` is the evaluator's
// output-differs flag; `slot` the output's slot (OutputSlotOf) when the caller knows it.
// Returns 0 or 15002.
inline constexpr int kSlotNotKnown = -2;
MessageId ScheduleOutputChange(std::int32_t t, int low, int high, int n, int p, int value, bool differs,
                               int slot = kSlotNotKnown);

// The delay of a transition of one scheduler kind: from a state to a level at a selection
// (0 MN, 1 TY, 2 MX).
using TransitionDelay = std::int32_t (*)(const void* context, int fromState, int toLevel, int selection);

// The worst-case rule shared by the schedulers: an ambiguity level ('R', 'F' or 'X') at the
// MN delay and the final level at the MX delay, measured from the node's present level.
// With `spreadRule` the ambiguity is left out when the MN and MX delays of its transition
// agree; otherwise when `noSpread` says the timing model has none.
MessageId ScheduleWorstCase(int p, int n, int value, int low, int high, std::int32_t tick, bool differs,
                            TransitionDelay delay, const void* context, bool spreadRule, bool noSpread);

// The cancellation of pending changes of p's output on n (events later than the current
// tick).
void MarkPendingChangeUnknown(int n, int p);
void RemovePendingChanges(int n, int p);
// The pending events of p on n get node 0 (they change nothing when their tick comes).
void VoidPendingChanges(int n, int p);

// The tick of the event being processed (the solver's current tick).
std::int32_t CurrentEventTick();

}  // namespace qv
