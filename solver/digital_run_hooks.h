#pragma once
// What the transient time loop asks of the digital simulator around a time point: every
// digital change since the last accepted point becomes an output point at its own time,
// an accepted point commits the digital histories, a rejected step undoes the digital work
// since the last accepted point. Installed by the digital simulator; nothing without it.
#include "core/message_id.h"

namespace qv {

using EmitTimePoint = MessageId (*)(double time, void* context);

struct DigitalRunHookTable {
  // For each change since the last accepted point, in time order: the states as they were
  // just after it, then emit(change time, context). Returns the first error of emit.
  MessageId (*replayChanges)(EmitTimePoint emit, void* context) = nullptr;
  // The changes replayed so far are dropped: a run without analog nodes never rejects a
  // point, so each digital point's changes are replayed and forgotten at once and the logs
  // hold one tick's changes instead of a whole analog step's.
  void (*forgetChanges)() = nullptr;
  // An accepted time point: histories advance, the analog-to-digital bridges take their
  // states at it (`interfaceChanged` tells that a digital node changed by that), states
  // are saved, the logs emptied.
  MessageId (*acceptPoint)(bool* interfaceChanged) = nullptr;
  // A rejected step: the digital work since the last accepted point undone.
  void (*rejectPoint)() = nullptr;
  // The end of a transient run with its result (the digital warning summary).
  void (*endRun)(MessageId result) = nullptr;
};
DigitalRunHookTable& DigitalRunHooks();

}  // namespace qv
