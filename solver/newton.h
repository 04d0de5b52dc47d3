#pragma once
// Newton iteration of one operating or time point, the solve step, source stepping, the
// accepted-state copies, the non-convergence record and the end of an analysis.
#include "core/message_id.h"
#include "solver/solver_state.h"

namespace qv {

inline constexpr MessageId kMsgNoConvergence = 14190;    // operating point
inline constexpr MessageId kMsgNoConvergenceAc = 14191;  // AC operating point
inline constexpr MessageId kMsgNoConvergenceDc = 14192;  // DC sweep point

// Prepares the solver for the holder's matrix (created when missing), runs the set-up
// pass and preorders the matrix; with resetState the vectors are zeroed and the initial
// state is built first. The holder gets its matrix and handles back.
MessageId InitSolverGlobals(bool resetState, MatrixHolder& holder);

// The pivot thresholds of .OPTIONS PIVREL and PIVTOL.
SparseThresholds OptionPivotThresholds();
// A new circuit matrix for the holder, with those thresholds and the solver's
// floating-point fault check; 0 or 15002.
MessageId CreateCircuitMatrix(SparseMatrix** holder);

MessageId NewtonIterate(void* pollContext, int iterationLimit, double gmin);
// Factors the real matrix (gmin on its diagonal while Gmin stepping is active) and solves.
MessageId SolveMatrix(double* solution, double gmin);
MessageId SolveAcMatrix(double* solution);
// Zeroes the run totals: Newton iterations, matrix solutions and rejected time points.
void ResetRunCounters();
MessageId SourceStepping(void* pollContext, int iterationLimit);

void SaveAcceptedState();
void RotateAcceptedState();

void RecordNonConvergence(const void* device, int kindCode, double value);
void ReportNonConvergence();
void ResetEnergyTotals();
void FreeSimulationData();

}  // namespace qv
