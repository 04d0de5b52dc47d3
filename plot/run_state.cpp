/*
 * Keeps the single run record that callers reach and change through one reference, and answers
 * whether the run must abort or stop. The abort flag lives with the analysis errors, the limit
 * variables with the run data.
 */
#include "plot/run_state.h"

#include "core/analysis_errors.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "expr/run_data.h"

namespace qv {
namespace {

PlotRunState g_state;
void ResetPlotRunState() { g_state = PlotRunState{}; }
const bool g_registered = RegisterStateReset(&ResetPlotRunState);

}  // namespace

PlotRunState& PlotRun() {
  (void)g_registered;
  return g_state;
}

bool RunAborted() { return AnalysisErrors().g_setupErrorShown != 0; }

void SetRunAborted(bool aborted) { AnalysisErrors().g_setupErrorShown = aborted ? 1 : 0; }

void ResetLimitVariables() {
  ExprRunVariables& v = RunData().vars;
  v.tmin = v.tmax = v.fmin = v.fmax = v.dcmin = v.dcmax = 0.0;
  for (auto& total : v.powerTotals) total[0] = total[1] = 0.0;
}

// Neither source is cleared here, so the answer stays true until both are reset.
bool IsRunStopped() { return g_state.g_lastRunKey == kKeyEscape || g_state.g_runStopFlag != 0; }

}  // namespace qv
