#include "solver/interface_step_limit.h"

#include "core/state_registry.h"

namespace qv {
namespace {

double g_dtoaStepLimit = 1e30;

void ResetDtoaStepLimit() { g_dtoaStepLimit = 1e30; }
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetDtoaStepLimit);

}  // namespace

double& DtoaStepLimit() { return g_dtoaStepLimit; }

}  // namespace qv
