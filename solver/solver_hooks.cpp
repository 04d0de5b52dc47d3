/*
 * Keeps the solver's single hook table and forwards stop requests and math faults to the run
 * keyboard state and the expression code.
 */
#include "solver/solver_hooks.h"

#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "expr/math_errors.h"

namespace qv {

namespace {

SolverHooks g_solverHooks;

// A state reset also drops installed hooks, so they must be installed again before use.
void ResetSolverHooks() { g_solverHooks = SolverHooks{}; }
const bool g_registered = RegisterStateReset(ResetSolverHooks);

}  // namespace

SolverHooks& Hooks() {
  (void)g_registered;
  return g_solverHooks;
}

bool RunStopRequested() { return RunKeyboard().g_runStopRequested != 0; }
void RequestRunStop() { RunKeyboard().g_runStopRequested = 1; }
void ClearRunStopRequest() { RunKeyboard().g_runStopRequested = 0; }

MessageId SolverReportMathError() { return ReportMathError(); }

}  // namespace qv
