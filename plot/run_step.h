#pragma once
// What a run does after each accepted point besides storing it: the open watch window and
// state variables editor are told (they show the present values), and the enabled
// breakpoints are tested; when one holds, the run pauses there, inside the point, until
// the user continues it (Ctrl+Space) or stops it (Esc). Pausing changes nothing of the
// run: it continues to the end result of a run that never paused. Without windows (the
// hooks unset) nothing waits and the breakpoints are not tested.
#include "core/message_id.h"

namespace qv {

class CG2DDoc;

struct RunStepHooks {
  // After every accepted point of a run that is not quiet.
  void (*pointAccepted)(CG2DDoc& document) = nullptr;
  // A breakpoint holds: shows the pause and runs the window messages until the user
  // continues (false) or stops the run (true).
  bool (*pauseAtBreakpoint)(CG2DDoc& document) = nullptr;
  // The end of a run whose curves hold more than a million points: the question whether
  // to keep only every n-th point (total points, the proposed n); the chosen n, 0 for No.
  int (*askReduceDataPoints)(CG2DDoc& document, long long totalPoints, int proposed) = nullptr;
};
RunStepHooks& RunStepHookTable();

// The run-step record of the run in progress.
struct RunStepState {
  int breakpointHits = 0;          // pauses at breakpoints in this run
  double pausedAt = 0.0;           // the analysis variable of the last pause
  double previousPoint = 0.0;      // ... and of the accepted point before it
  bool havePrevious = false;
  double lastPoint = 0.0;          // the analysis variable of the last accepted point
};
RunStepState& RunStep();

// Whether the run's breakpoints are tested: a run that is not quiet (dynamic, hidden or
// background), not a probe run, with a way to pause.
bool BreakpointsActive(const CG2DDoc& document);
// Whether something outside the document looks at every accepted point one by one (the
// windows' point hook, breakpoints): a run that is not quiet with such a hook.
bool EveryPointWatched(const CG2DDoc& document);

// After the point is stored (G2DRunSink::AcceptPoint). 15056 when the user stopped the
// run during a pause (the run also gets its stop request), else 0.
MessageId AfterAcceptedPoint(CG2DDoc& document);
// At the start of a run: the record is emptied.
void ResetRunStep();

}  // namespace qv
