#pragma once
// The transient time loop has one accept and one restore hook; every device kind with a
// history of its own (magnetic cores, lines, sample-and-holds, timers) registers its
// routine here, and the two list walkers are installed as those hooks.
#include "core/message_id.h"

namespace qv {

using AcceptPointRoutine = MessageId (*)();
using RestorePointRoutine = void (*)();

// Adds a routine once (a second registration of the same routine is ignored).
void RegisterAcceptPointRoutine(AcceptPointRoutine routine);
void RegisterRestorePointRoutine(RestorePointRoutine routine);

// Runs the routines in registration order; the first error ends the walk.
MessageId AcceptDevicePoints();
void RestoreDevicePoints();

}  // namespace qv
