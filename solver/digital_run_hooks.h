#pragma once
// What the transient time loop asks of the digital simulator around a time point: every
// digital change since the last accepted point becomes an output point at its own time,
// an accepted point commits the digital histories, a rejected step undoes the digital work
// since the last accepted point. Installed by the digital simulator; nothing without it.
#include "core/message_id.h"

namespace qv {

using EmitTimePoint = MessageId (*)(double time, void* context);

// The digital node states (their addresses) that are all a run's output reads at a point.
struct DigitalStatesRead {
  const void* const* states = nullptr;
  int count = 0;
};

struct DigitalRunHookTable {
  // For each change since the last accepted point, in time order: the states as they were
  // just after it, then emit(change time, context). Returns the first error of emit. With
  // `only`, a change is emitted when its node is one of those states or it is the first
  // of its tick: the others would give points that show what the point before them shows.
  MessageId (*replayChanges)(EmitTimePoint emit, void* context, const DigitalStatesRead* only) = nullptr;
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
