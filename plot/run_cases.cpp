/*
 * Keeps one global pointer that the setter swaps and the getter reads.
 */
#include "plot/run_cases.h"

namespace qv {
namespace {
// Not owned: replacing it deletes nothing.
RunCaseControl* g_runCaseControl = nullptr;
}

RunCaseControl* SetRunCaseControl(RunCaseControl* control) {
  RunCaseControl* previous = g_runCaseControl;
  g_runCaseControl = control;
  return previous;
}

RunCaseControl* GetRunCaseControl() { return g_runCaseControl; }

}  // namespace qv
