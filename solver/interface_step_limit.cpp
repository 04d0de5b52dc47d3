/*
 * Keeps three step-control values that callers read or change through references; the registered
 * reset clears the flag and returns both steps to 1e30, too large to bind in practice.
 */
#include "solver/interface_step_limit.h"

#include "core/state_registry.h"

namespace qv {
namespace {

double g_dtoaStepLimit = 1e30;
bool g_interfaceFirstOrder = false;
double g_atodErrorStep = 1e30;

void ResetInterfaceStepControl() {
  g_dtoaStepLimit = 1e30;
  g_interfaceFirstOrder = false;
  g_atodErrorStep = 1e30;
}
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetInterfaceStepControl);

}  // namespace

double& DtoaStepLimit() { return g_dtoaStepLimit; }
bool& InterfaceFirstOrder() { return g_interfaceFirstOrder; }
double& AtodErrorStep() { return g_atodErrorStep; }

}  // namespace qv
