#include "solver/solver_hooks.h"

#include <cfenv>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/ui_services.h"

namespace qv {

namespace {

SolverHooks g_solverHooks;
bool g_localStopRequested = false;
int g_pollCalls = 0;

void ResetSolverHooksState() {
  g_solverHooks = SolverHooks{};
  g_localStopRequested = false;
  g_pollCalls = 0;
}
const bool g_registered = RegisterStateReset(ResetSolverHooksState);

// Default poll: every n-th call takes one key from the user interface; Esc requests a stop.
int DefaultPollRunKeyboard(void*, int n) {
  if (n > 1 && ++g_pollCalls % n != 0) return 0;
  int key = Ui().PumpMessagesUntilKey();
  if (key == 27) g_localStopRequested = true;
  return key;
}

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

int PollRunKeyboard(void* context, int n) {
  if (g_solverHooks.pollRunKeyboard) return g_solverHooks.pollRunKeyboard(context, n);
  return DefaultPollRunKeyboard(context, n);
}

bool RunStopRequested() {
  if (g_solverHooks.stopRequested) return g_solverHooks.stopRequested();
  return g_localStopRequested;
}

void RequestRunStop() {
  if (g_solverHooks.setStopRequested) g_solverHooks.setStopRequested();
  else g_localStopRequested = true;
}

void ClearRunStopRequest() { g_localStopRequested = false; }

MessageId SolverReportMathError() {
  if (g_solverHooks.reportMathError) return g_solverHooks.reportMathError();
  return DefaultReportMathError();
}

}  // namespace qv
