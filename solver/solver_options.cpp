/*
 * Holds the single set of solver options; a state reset restores the defaults, discarding values
 * copied in earlier.
 */
#include "solver/solver_options.h"

#include "core/state_registry.h"

namespace qv {

namespace {
SolverOptions g_solverOptions;
void ResetSolverOptions() { g_solverOptions = SolverOptions{}; }
const bool g_registered = RegisterStateReset(ResetSolverOptions);
}  // namespace

SolverOptions& Options() {
  (void)g_registered;
  return g_solverOptions;
}

}  // namespace qv
