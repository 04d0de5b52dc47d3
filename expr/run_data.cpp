#include "expr/run_data.h"

#include "core/state_registry.h"

namespace qv {

double g_dummyOperandCell[2] = {0, 0};

ExprRunData& RunData() {
  static ExprRunData data;
  return data;
}

namespace {
// Values return to their start-up state; addresses stay, so compiled rows keep pointing here.
void ResetRunData() {
  ExprRunData& d = RunData();
  d.vars = ExprRunVariables{};
  d.options = ExprOptionValues{};
  d.solution = ExprSolutionState{};
  d.noise = ExprNoiseData{};
  d.circuit = nullptr;
  g_dummyOperandCell[0] = g_dummyOperandCell[1] = 0;
}
const bool g_registered = RegisterStateReset(ResetRunData);
}  // namespace

}  // namespace qv
