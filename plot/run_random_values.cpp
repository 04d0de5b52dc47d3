#include "plot/run_random_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/limits_fields.h"
#include "core/state_registry.h"
#include "expr/random_breakpoints.h"
#include "expr/run_data.h"
#include "expr/run_expression_list.h"
#include "solver/event_list.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/source_breakpoints.h"

namespace qv {
namespace {

constexpr int kOpRnd = 89;
constexpr int kOpRndr = 169;
constexpr int kOpRndc = 170;
constexpr double kIntervalTolerance = 1e-14;

RunExpressionList g_run;
void ResetRun() { ClearRunExpressions(g_run); }
const bool g_registered = RegisterStateReset(&ResetRun);

void RefreshPointRandomValues() { RefreshRandomValues(g_run.random, kOpRnd); }

// The load pass's refresh: the solver's time is a whole number of ticks, so a multiple of
// an interval counts when it lies within half a tick.
void RefreshPeriodicRandomValues() {
  if (g_run.intervals.empty()) return;
  const SolverState& s = Solver();
  UpdateRandomIntervals(g_run.intervals, s.g_time, std::max(kIntervalTolerance, 0.5 * s.g_digitalTick));
}

// A breakpoint at the tick nearest the time: truncating put 1 ms one tick early when
// 1 ms / 10 ps came out a hair below 1e8. Times past the tick range are passed over, as
// the event list passes over those past the run's end; false only when the list refuses.
bool ScheduleBreakpointAt(double time) {
  const double tick = std::nearbyint(time / Solver().g_digitalTick);
  if (!(tick >= 0.0 && tick <= 4294967295.0)) return true;
  return ScheduleEvent(static_cast<std::uint32_t>(tick), 0, 0, kEventBreakpoint, 0, 0, 0) == kMsgOk;
}

// The expressions' part of the transient breakpoint pass, at every (re)start: STP and
// IMPULSE instants, and the RNDI list with its interval instants from TMIN on. A refused
// breakpoint ends that scheduling; the run goes on.
MessageId ScheduleExpressionBreakpoints() {
  ScheduleTimeFunctionBreakpoints(g_run.all, ScheduleBreakpointAt);
  const ExprRunVariables& v = RunData().vars;
  g_run.intervals = BuildRandomIntervalList(g_run.random, true, v.tmin, v.tmax, ScheduleBreakpointAt);
  return kMsgOk;
}

}  // namespace

void BeginRunRandomValues(const RunningExpressionSet& set, int analysisKind) {
  (void)g_registered;
  GatherRunExpressions(set, g_run);
  RefreshRandomValues(g_run.random, kOpRndr);
  RefreshRandomValues(g_run.random, kOpRnd);
  if (analysisKind == kLimitsTransient || analysisKind == kLimitsAc)
    g_run.intervals = BuildRandomIntervalList(g_run.random, false, 0.0, 0.0, nullptr);
}

void RebindRunRandomValues(const RunningExpressionSet& set, int analysisKind) {
  // A case compiled again mid-run replaced the expressions the lists named: gather them
  // again; the new expressions' tokens have no values yet, so they draw theirs.
  BeginRunRandomValues(set, analysisKind);
}

void BeginBranchRandomValues() { RefreshRandomValues(g_run.random, kOpRndc); }

void EndRunRandomValues() { ClearRunExpressions(g_run); }

void InstallRunRandomValueHooks() {
  Hooks().refreshRandomValues = RefreshPointRandomValues;
  Hooks().refreshPeriodicRandomValues = RefreshPeriodicRandomValues;
  RegisterBreakpointRoutine(BreakpointSource::Expressions, ScheduleExpressionBreakpoints);
}

}  // namespace qv
