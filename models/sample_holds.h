#pragma once
// Sample-and-hold parts (DeviceKind 37): an output voltage source holding the value of an
// input expression. Without a control expression the part samples periodically (and in
// every DC solution and before the first accepted time point); with one it follows the
// input while the control expression is non-zero.
#include "core/message_id.h"
#include "devices/timed_part_records.h"

namespace qv {

MessageId SetUpSampleAndHolds();
MessageId LoadSampleAndHolds();
// In AC the held output is constant: a zero-valued voltage source.
MessageId LoadAcSampleAndHolds(int powerPass);

// Accepted point: held values into their backups; rejected step: back from them.
void SaveSampleAndHoldValues();
void RestoreSampleAndHoldValues();
// Start of a run (nothing when full is 0): held values 0, missing periods set.
void ResetSampleAndHolds(int full);
// Breakpoints shortly before and at every sampling instant of the run.
MessageId ScheduleSampleTimes();

// True when t lies within the sampling tolerance of an instant start + n period.
bool AtSamplingInstant(double t, double start, double period);

// Destroy routine of the kind: frees the two expressions.
void DestroySampleAndHold(DeviceInstance* instance);
// Frees an expression a device owns and leaves it empty.
void FreeOwnedExpression(DeviceExpression& e);

}  // namespace qv
