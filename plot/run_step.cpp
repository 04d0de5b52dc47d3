/*
 * Runs the work that follows a stored point: the record advances first, then the point hook is
 * told, then breakpoints are tested, and a hit holds the call inside the pause hook until that
 * returns. The hooks and the record are file-wide state shared by every document.
 */
#include "plot/run_step.h"

#include "analysis/limits_parse.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

RunStepHooks g_hooks;
RunStepState g_state;
// The hooks are left out, so installed ones outlive a state reset.
void ResetState() { g_state = RunStepState{}; }
const bool g_registered = RegisterStateReset(&ResetState);

bool QuietRun(const CG2DDoc& d) {
  return LimitsGlobals().g_dynamicMode != kDynamicNone || d.backgroundRun != 0 || d.hiddenRun != 0;
}

}  // namespace

RunStepHooks& RunStepHookTable() { return g_hooks; }

RunStepState& RunStep() {
  (void)g_registered;
  return g_state;
}

void ResetRunStep() { g_state = RunStepState{}; }

bool BreakpointsActive(const CG2DDoc& document) {
  return g_hooks.pauseAtBreakpoint && !QuietRun(document) && document.probeMode == 0 &&
         !document.compiledBreakpoints.empty();
}

bool EveryPointWatched(const CG2DDoc& document) {
  return !QuietRun(document) && (g_hooks.pointAccepted || BreakpointsActive(document));
}

MessageId AfterAcceptedPoint(CG2DDoc& document) {
  RunStepState& s = RunStep();
  const double previous = s.lastPoint;
  const bool havePrevious = s.havePrevious;
  s.lastPoint = document.analysisVariable;
  s.havePrevious = true;
  // A quiet run leaves only after the record has moved on, so its last point stays current.
  if (QuietRun(document)) return kMsgOk;
  if (g_hooks.pointAccepted) g_hooks.pointAccepted(document);
  if (!BreakpointsActive(document) || !document.TestBreakpoints()) return kMsgOk;
  ++s.breakpointHits;
  s.pausedAt = document.analysisVariable;
  s.previousPoint = previous;
  // A hit on the run's first point has no predecessor, so both ends of the step are the same
  // value.
  if (!havePrevious) s.previousPoint = document.analysisVariable;
  PlotRunState& run = PlotRun();
  run.g_runPaused = 1;
  const bool stop = g_hooks.pauseAtBreakpoint(document);
  run.g_runPaused = 0;
  if (!stop) return kMsgOk;
  RequestRunStop();
  return kMsgStoppedByUser;
}

}  // namespace qv
