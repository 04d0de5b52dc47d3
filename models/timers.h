#pragma once
// Timer parts (DeviceKind 50): an event counter and stopwatch driven by a trigger
// expression. The timer has no matrix elements of its own: it sets the values of the
// three DC voltage sources the compiler built on its output pins (elapsed time, count,
// time of the last trigger), which stamp as sources.
#include "core/message_id.h"
#include "devices/timed_part_records.h"

namespace qv {

// Load pass: the elapsed-time output at g_time.
MessageId LoadTimers();
// After each accepted point: triggers, re-arming and the reset pin.
void UpdateTimers();
// Start of a transient run: count INITIAL, stopwatch started at the run's start.
void ResetTimers();

// Destroy routine of the kind: frees INPUTEXPR.
void DestroyTimer(DeviceInstance* instance);

}  // namespace qv
