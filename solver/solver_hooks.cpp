#include "solver/solver_hooks.h"

#include <cfenv>

#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"

namespace qv {

namespace {

SolverHooks g_solverHooks;

void ResetSolverHooks() { g_solverHooks = SolverHooks{}; }
const bool g_registered = RegisterStateReset(ResetSolverHooks);

// Default floating-point check: the exception flags (inexact ignored), cleared once read.
MessageId DefaultReportMathError() {
  const char* kind = nullptr;
  if (std::fetestexcept(FE_INVALID)) kind = "invalid operation";
  else if (std::fetestexcept(FE_DIVBYZERO)) kind = "division by zero";
  else if (std::fetestexcept(FE_OVERFLOW)) kind = "overflow";
  else if (std::fetestexcept(FE_UNDERFLOW)) kind = "underflow";
  if (!kind) return 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  ReportMessage("F", "Floating point '%s'.", kind);
  return kMsgLastMathError;
}

}  // namespace

SolverHooks& Hooks() {
  (void)g_registered;
  return g_solverHooks;
}

bool RunStopRequested() { return RunKeyboard().g_runStopRequested != 0; }
void RequestRunStop() { RunKeyboard().g_runStopRequested = 1; }
void ClearRunStopRequest() { RunKeyboard().g_runStopRequested = 0; }

MessageId SolverReportMathError() {
  if (g_solverHooks.reportMathError) return g_solverHooks.reportMathError();
  return DefaultReportMathError();
}

}  // namespace qv
