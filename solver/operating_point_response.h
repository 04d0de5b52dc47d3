#pragma once
// Small-signal responses at a converged operating point, for the transfer function and the
// sensitivity. Both compare a nominal solution with one where a source level or a circuit
// value moved a little. Solving each to Newton's tolerance would leave in each an error as
// large as the tolerance, which a difference over a small step magnifies beyond use. Here
// both solutions are one Newton step from the same refined point x0: the step with the
// circuit as it is gives the nominal solution, the step after a value changed gives the
// perturbed one, and what is left of the tolerance at x0 is common to both and cancels. A
// source step is only a right-hand side, so its response is J(x0)^-1 times the excitation,
// solved with the factors of the nominal step.
#include <vector>

#include "core/message_id.h"
#include "solver/excitation.h"
#include "solver/solver_state.h"

namespace qv {

// The step h of a perturbation whose response per unit is `response`: it moves the
// largest unknown by 1e-6 of the largest unknown of the operating point (1e-6 when that is
// below 1). The perturbed solution is linear in h, so h only has to keep rounding small.
double PerturbationStep(const std::vector<double>& operatingPoint, const std::vector<double>& response);

class OperatingPointResponse {
 public:
  // Makes the operating-point matrix current, sets the load flags of a DC solution and
  // refines the present solution by Newton steps (at most 8, until a step moves no unknown
  // by more than 1e-13 of the largest, or stops getting smaller); keeps that point as x0.
  MessageId Begin();
  // One Newton step from x0 with the circuit as it is now: load at x0, factor, solve.
  MessageId StepFromOperatingPoint(std::vector<double>& solution);
  // J(x0) d = e with the factors of the last step (a step must come first).
  MessageId Respond(const std::vector<Excitation>& excitation, std::vector<double>& response);
  // The solver's solution becomes `solution` and the devices are loaded there, so outputs
  // that read device values see it. The factors are gone afterwards.
  MessageId LoadAt(const std::vector<double>& solution);
  // x0 goes back into the solver; the load flags and the matrix in use are restored.
  void End();

  const std::vector<double>& OperatingPoint() const { return x0_; }

 private:
  struct Saved {
    int initMode, runPhase, solverAnalysis, dcSolution, gminStepping, solveKind, iterationCount, deviceChecks;
    double sourceFactor;
    SparseMatrix* matrix;
    ElementHandleList* handles;
  };
  MessageId LoadAndSolve(std::vector<double>& out);

  std::vector<double> x0_;
  int unknowns_ = 0;
  bool factored_ = false;
  bool begun_ = false;
  Saved saved_{};
};

}  // namespace qv
