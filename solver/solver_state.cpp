#include "solver/solver_state.h"

#include "core/state_registry.h"

namespace qv {

SolverState g_solverState;

namespace {

void FreeHolder(MatrixHolder& holder) {
  SparseDestroy(holder.matrix);
  holder.matrix = nullptr;
  holder.handles.Clear();
}

void ResetSolverState() {
  SolverState& s = g_solverState;
  // g_circuitMatrix only borrows the matrix of a holder; the holders own theirs.
  FreeHolder(s.g_operatingPointMatrix);
  FreeHolder(s.g_timeLoopMatrix);
  s = SolverState{};
  ClearDeviceInstances();
}

const bool g_registered = RegisterStateReset(ResetSolverState);

}  // namespace

}  // namespace qv
