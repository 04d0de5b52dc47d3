#pragma once
// The digital half's main loop inside an analog run: settling at the operating point, the
// events of one tick in the time loop (applied, rippled through zero-delay paths until
// stable, future changes scheduled, the tick committed), and the undo of a rejected time step.
#include <cstdint>

#include "core/message_id.h"
#include "solver/digital_run_hooks.h"

namespace qv {

inline constexpr MessageId kMsgDigitalNoConvergence = 14190;

// Passes over all nodes until nothing changes (ITL1 passes at most); 0 or 14190.
MessageId SettleDigitalOperatingPoint();
// The events of tick t; *changed is set when a change reaches the analog side. 0, 14190
// or 15002.
MessageId ProcessDigitalEvents(std::int32_t t, bool* changed);
// One settling pass over every node (operating point).
MessageId EvaluateAllNodes();
// One pass over the changed-node list, which may grow while it runs.
MessageId EvaluateChangedNodes(std::int32_t t);
// The values the stimuli (and imported digital curves) hold at the run's start reach their
// nodes before the operating point, so that it and the analog parts they drive start from
// them instead of from 'X'. Their events stay queued; taken in the time loop they change
// nothing.
MessageId ApplyInitialDigitalEvents();
// Undoes everything recorded in the two logs since they were last emptied.
void UndoDigitalTransitions();

// The changes since the last accepted point, one at a time at their own ticks: restores
// the states before them, then applies each and calls emit(time, context). With `only`
// (null: every change), a change is emitted when its node's state is one of those read or
// it is the first change of its tick; the others are applied without a point. Returns the
// first error of emit.
using EmitDigitalPoint = MessageId (*)(double time, void* context);
MessageId ReplayDigitalChanges(EmitDigitalPoint emit, void* context, const DigitalStatesRead* only = nullptr);

}  // namespace qv
