#include "solver/newton.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/run_keyboard.h"
#include "core/ui_services.h"
#include "solver/integration.h"
#include "solver/interface_step_limit.h"
#include "solver/limiting.h"
#include "solver/solution_vectors.h"
#include "solver/solved_point_test.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/run_counts.h"
#include "solver/run_log.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"
#include "expr/run_data.h"

namespace qv {

namespace {

constexpr int kPollEvery = 6;

// Sizes the vectors for the present equation count and state layout, keeping values.
void SizeVectors(SolverState& s) {
  std::size_t n = static_cast<std::size_t>(s.g_equationCount) + 1;
  for (std::vector<double>* v : {&s.g_solution, &s.g_previousSolution, &s.g_acceptedSolution,
                                 &s.g_priorAcceptedSolution})
    if (v->size() < 2 * n) v->resize(2 * n, 0.0);  // the noise run keeps complex data here
  if (s.g_rhsVector.size() < 2 * n) s.g_rhsVector.resize(2 * n, 0.0);
  if (s.g_acSolution.size() < 2 * n) s.g_acSolution.resize(2 * n, 0.0);
  s.g_vectorBytes = static_cast<int>(n * sizeof(double));
  StateLayout layout = ComputeStateLayout();
  if (static_cast<int>(s.g_chargeHistory.size()) < layout.totalSlots) {
    s.g_chargeHistory.resize(layout.totalSlots, 0.0);
    s.g_currentHistory.resize(layout.totalSlots, 0.0);
  }
  s.g_stateHistoryCount = layout.totalSlots / kHistorySlots;
}


// Polls the keyboard; true when the run must stop (Esc now or a stop requested before).
bool PollForStop(void* pollContext) {
  int key = PollRunKeyboard(pollContext, kPollEvery);
  if (key == kKeyEscape || RunStopRequested()) {
    RequestRunStop();
    return true;
  }
  return false;
}

void ShowIterationText(const SolverState& s) {
  if (s.g_suppressIterationText || s.g_solverAnalysis == 3) return;
  if (Hooks().statusBarVisible && !Hooks().statusBarVisible()) return;
  char text[64];
  std::snprintf(text, sizeof text, "Operating point, iteration %d", s.g_iterationCount);
  Ui().ShowStatusText(text);
}

void LogSourceFactor(double factor) { RunLog(kLogStatusBar, "Sources at %g%%.", factor * 100.0); }

}  // namespace

MessageId InitSolverGlobals(bool resetState, MatrixHolder& holder) {
  SolverState& s = Solver();
  const SolverOptions& o = Options();
  s.g_coreTolerance = 0.01 * std::pow(2.0, std::log10(o.RELTOL));
  s.g_inductorTolerance = o.RELTOL * 0.001;
  s.g_mosTolerance = o.RELTOL * 0.001;
  s.g_bypassTolerance = o.RELTOL * 0.001;
  s.g_bsimReltol = o.RELTOL;
  s.g_bsimAbstol = o.ABSTOL;
  s.g_bsimVntol = o.VNTOL;

  s.g_atodStepFactor = 1e30;
  DtoaStepLimit() = 1e30;
  InterfaceFirstOrder() = false;
  s.g_coreStepFactor = 1.0;
  if (s.g_digitalTick <= 0.0) s.g_digitalTick = 1.0;
  if (s.g_convolutionMaxStep <= 0.0) s.g_convolutionMaxStep = 1.0;
  if (s.g_timeStepHistory[1] <= 0.0) s.g_timeStepHistory[1] = 1.0;
  if (s.g_stopTime <= 0.0) s.g_stopTime = 1.0;

  s.g_predictorFactor = 1.0;
  s.g_predictorFactorPlusOne = 2.0;
  s.g_quadraticPrediction = 0;
  s.g_initMode = kInitFirstTimePoint;
  s.g_time = 0.0;

  s.g_equationCount = NumberBranchEquations();
  s.g_simpleStateSlots = ComputeStateLayout().simpleStateSlots;
  try {
    SizeVectors(s);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }

  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  auto handBack = [&] { holder.matrix = s.g_circuitMatrix; };
  if (s.g_timeStep == 0.0) s.g_timeStep = 1.0;

  if (s.g_nodeCount == 0) {
    s.g_dcSolution = 0;
    handBack();
    return 0;
  }
  if (!s.g_circuitMatrix) {
    if (MessageId r = CreateCircuitMatrix(&s.g_circuitMatrix)) return r;
  }
  if (resetState) {
    ZeroSolutionVector(s.g_solution);
    ZeroSolutionVector(s.g_acceptedSolution);
    ZeroSolutionVector(s.g_priorAcceptedSolution);
    ZeroSolutionVector(s.g_previousSolution);
    if (MessageId r = PrepareInitialState()) {
      handBack();
      return r;
    }
  }
  s.g_devicesSetUp = 0;
  MessageId result = LoadAllDevices();
  if (result == 0) result = SparsePreorder(s.g_circuitMatrix);
  handBack();
  return result;
}

SparseThresholds OptionPivotThresholds() { return SparseThresholds{Options().PIVREL, Options().PIVTOL}; }

MessageId CreateCircuitMatrix(SparseMatrix** holder) {
  return SparseCreate(holder, OptionPivotThresholds(), SolverReportMathError);
}

MessageId SolveMatrix(double* solution, double gmin) {
  SolverState& s = Solver();
  if (!s.g_circuitMatrix) {
    solution[0] = 0.0;
    return 0;
  }
  // An equation that no device stamps never enters the matrix, and its unknown stays 0.
  // That is its solution only while nothing drives it: a node that only a current
  // source feeds makes the circuit singular.
  if (s.g_solveWithKeptFactors) {
    // The matrix is the one last factored (checked when it was loaded).
    s.g_solveWithKeptFactors = false;
    SparseSolve(s.g_circuitMatrix, s.g_rhsVector.data(), solution);
    ++s.g_runSolutions;
    ++Counts().solves;
    solution[0] = 0.0;
    return 0;
  }
  const int count = std::min(s.g_equationCount, static_cast<int>(s.g_rhsVector.size()) - 1);
  if (!SparseHasEquations(s.g_circuitMatrix, count))
    for (int i = 1; i <= count; ++i)
      if (s.g_rhsVector[i] != 0.0 && !SparseHasEquation(s.g_circuitMatrix, i)) return kMsgMatrixSingular;
  // A nearly singular matrix of a diverging iteration can overflow in the factors or the
  // solution: that is the iteration's failure to converge, not a fault of an expression,
  // which the next load pass would report and end the run with. The flags the
  // factorisation and the solve raise are dropped, and a solution that is no longer
  // finite is marked for the Newton loop.
  const int raisedBefore = std::fetestexcept(FE_ALL_EXCEPT);
  const long long reusesBefore = SparseFactorReuses(s.g_circuitMatrix);
  MessageId r = SparseFactorWithGmin(s.g_circuitMatrix, s.g_gminSteppingActive ? gmin : 0.0);
  ++Counts().solves;
  if (SparseFactorReuses(s.g_circuitMatrix) == reusesBefore) ++Counts().factorisations;
  if (r == 0) SparseSolve(s.g_circuitMatrix, s.g_rhsVector.data(), solution);
  if (const int raised = std::fetestexcept(FE_ALL_EXCEPT) & ~raisedBefore) {
    std::feclearexcept(raised);
    if (r == 0 && (raised & (FE_OVERFLOW | FE_INVALID)))
      for (int i = 1; i <= count && !s.g_solutionDiverged; ++i) s.g_solutionDiverged = !std::isfinite(solution[i]);
  }
  ++s.g_runSolutions;
  solution[0] = 0.0;
  return r;
}

void ResetRunCounters() {
  Solver().g_runIterations = 0;
  Solver().g_runSolutions = 0;
  Transient().g_rejectedPoints = 0;
}

MessageId SolveAcMatrix(double* solution) {
  SolverState& s = Solver();
  if (!s.g_circuitMatrix) {
    solution[0] = solution[1] = 0.0;
    return 0;
  }
  MessageId r = SparseFactor(s.g_circuitMatrix);
  if (r == 0) SparseSolve(s.g_circuitMatrix, s.g_rhsVector.data(), solution);
  ++s.g_runSolutions;
  solution[0] = solution[1] = 0.0;
  return r;
}

namespace {

// One load pass of the iteration. In a time loop a pass entered in the normal init mode
// ends its point when no device reports non-convergence, so its matrix is never factored;
// where no device can report it, the pass leaves the matrix alone (the next pass clears
// it). Should a device report one all the same, the pass loads again with the matrix.
MessageId LoadPass(SolverState& s) {
  s.g_solveWithKeptFactors = s.g_runPhase == 2 && MatrixKeptThisPass();
  if (s.g_solveWithKeptFactors) {
    s.g_loadWithoutMatrix = true;
    MessageId r = LoadAllDevices();
    s.g_loadWithoutMatrix = false;
    ++s.g_matrixLoadsSkipped;
    return r;
  }
  s.g_loadWithoutMatrix = s.g_runPhase == 2 && MatrixUnusedThisPass();
  MessageId r = LoadAllDevices();
  if (!s.g_loadWithoutMatrix) return r;
  s.g_loadWithoutMatrix = false;
  if (r || s.g_nonConvergedCount == 0) {
    ++s.g_matrixLoadsSkipped;
    return r;
  }
  s.g_nonConvergedCount = 0;
  s.g_nonConvergence.count = 0;
  return LoadAllDevices();
}

}  // namespace

MessageId NewtonIterate(void* pollContext, int iterationLimit, double gmin) {
  SolverState& s = Solver();
  MessageId result = 0;
  s.g_deviceChecksEnabled = s.g_initMode != kInitPredict && (s.g_dcSolution || s.g_iterationCount >= 2);
  for (;;) {
    // Start of a point.
    if (s.g_noAnalogNodes) {
      if (s.g_settleDigital && Hooks().settleDigitalOperatingPoint)
        if (MessageId r = Hooks().settleDigitalOperatingPoint()) return r;
      if (PollForStop(pollContext)) return kMsgStoppedByUser;
    } else if (!(s.g_pointKind == 1 && s.g_dcSolution == 0)) {
      s.g_iterationCount = 0;
      if (Hooks().refreshRandomValues) Hooks().refreshRandomValues();
      s.g_stepLimitReached = 0;
      s.g_nonConvergedCount = 0;
      s.g_nonConvergence.count = 0;
      if (PollForStop(pollContext)) return kMsgStoppedByUser;
      bool finished = false;  // the loop ended with a result or at the iteration limit
      bool stopHere = false;  // returns without the digital step
      while (!finished) {
        if (RunStopRequested()) return kMsgStoppedByUser;
        s.g_deviceChecksEnabled = s.g_initMode != kInitPredict && (s.g_dcSolution || s.g_iterationCount >= 2);
        if (MessageId r = LoadPass(s)) return r;
        if (s.g_dcSolution) {
          ShowIterationText(s);
          if (Hooks().settleDigitalOperatingPoint)
            if (MessageId r = Hooks().settleDigitalOperatingPoint()) return r;
        }
        // The operating point of a UIC transient is one load pass without a solve.
        if (s.g_runPhase == 1 && s.g_solverAnalysis == 2 && s.g_useInitialConditions) {
          stopHere = true;
          break;
        }
        ++s.g_iterationCount;
        ++s.g_runIterations;
        bool converged = false;
        switch (s.g_initMode) {
          case kInitNormal:
            if (s.g_runPhase == 1 && s.g_hadNodeset) {
              s.g_nonConvergedCount += s.g_forcedFailure;
              s.g_forcedFailure = 0;
            }
            converged = s.g_nonConvergedCount == 0 &&
                        (s.g_runPhase == 2 || s.g_solverAnalysis == 3 || s.g_iterationCount > 2);
            break;
          case kInitJunction:
            s.g_initMode = s.g_nonConvergedCount ? kInitFix : kInitNormal;
            s.g_forcedFailure = 1;
            break;
          case kInitFix:
            if (s.g_nonConvergedCount == 0) s.g_initMode = kInitNormal;
            s.g_forcedFailure = 1;
            break;
          case kInitSmallSignal:
          case kInitFirstTimePoint:
          case kInitPredict:
            s.g_initMode = kInitNormal;
            break;
          default:
            break;
        }
        if (converged) break;
        if (s.g_solveKind == 1 && s.g_acOperatingPoint == 0) {
          stopHere = true;
          break;
        }
        if (s.g_iterationCount >= iterationLimit) {
          result = s.g_runPhase == 1 ? kMsgNoConvergence : 0;
          s.g_stepLimitReached = 1;
          finished = true;
          break;
        }
        if (MessageId r = SolveMatrix(s.g_solution.data(), gmin)) return r;
        if (s.g_solutionDiverged) {
          // The solve overflowed: no later iteration starts from it. The point ends as at
          // the iteration limit, from the last iterate (the aids of the operating point and
          // the time loop's smaller step take over).
          s.g_solutionDiverged = false;
          CopyRealSolution(s.g_previousSolution, s.g_solution);
          result = s.g_runPhase == 1 ? kMsgNoConvergence : 0;
          s.g_stepLimitReached = 1;
          finished = true;
          break;
        }
        // A solve after the first must leave the node voltages where the previous one put
        // them before the next load may end the point. In the time loop only a solve after
        // a pass whose devices all passed their tests is held to it: after a counted
        // failure the next pass's own current tests judge the new solution, and the
        // truncation error watches the point. Operating points and DC sweep points hold
        // every such solve to it, since a loose ABSTOL lets the devices' current tests pass
        // while the nodes still move; a DC sweep point, which no truncation error watches,
        // also holds its first solve to the point it started from, so a steep stretch of a
        // transfer curve gets a second solve where the first moved the nodes.
        // In the time loop a solve after a failed pass may end the point itself, where the
        // devices can judge it from their last load (solved_point_test.h): the point then
        // takes no further load pass.
        if (s.g_runPhase == 2 && s.g_initMode == kInitNormal && s.g_iterationCount > 1 && !s.g_dcSolution &&
            SolvedPointConverged()) {
          CopyRealSolution(s.g_solution, s.g_previousSolution);
          s.g_nonConvergedCount = 0;
          s.g_nonConvergence.count = 0;
          ++Counts().pointsEndedOnSolve;
          break;
        }
        const int counted = s.g_nonConvergedCount;
        s.g_nonConvergedCount = 0;
        if ((s.g_iterationCount > 1 && (counted == 0 || s.g_runPhase != 2)) ||
            s.g_solverAnalysis == kSolverDcSweep) {
          for (int node = 1; node <= s.g_nodeCount; ++node)
            if (TestUnknownConvergence(s.g_solution[node], s.g_previousSolution[node])) break;
        }
        CopyRealSolution(s.g_solution, s.g_previousSolution);
        s.g_nonConvergence.count = 0;
        if (PollForStop(pollContext)) return kMsgStoppedByUser;
      }
      if (stopHere) break;
    }
    // Digital events due at this time point.
    if (s.g_pointKind == 1 && Hooks().processDigitalEvents) {
      bool changed = false;
      if (MessageId r = Hooks().processDigitalEvents(&changed)) return r;
      if (changed) {
        // The analog point is solved from the last accepted point, so its step is the
        // whole way from there: digital-only points on the way (not accepted, the analog
        // history did not move) made the step just taken shorter than that, and
        // integrating over it would put the history's charges at the wrong distance.
        if (s.g_time > s.g_lastAcceptedTime) s.g_timeStep = s.g_time - s.g_lastAcceptedTime;
        s.g_timeStepHistory[0] = s.g_timeStep;
        if (s.g_timeStepHistory[1] != 0.0) {
          s.g_predictorFactor = s.g_timeStep / s.g_timeStepHistory[1];
          s.g_predictorFactorPlusOne = s.g_predictorFactor + 1.0;
        }
        ComputeIntegrationCoefficients();
        s.g_pointKind = 2;
        continue;
      }
    }
    break;
  }
  if (result == 0) return SolverReportMathError();
  return result;
}

namespace {

MessageId FailSourceStepping(SolverState& s) {
  s.g_sourceFactor = 1.0;
  s.g_initMode = kInitJunction;
  s.g_stepLimitReached = 1;
  s.g_suppressIterationText = 0;
  return kMsgNoConvergence;
}

}  // namespace

MessageId SourceStepping(void* pollContext, int iterationLimit) {
  SolverState& s = Solver();
  const int itl1 = Options().ITL1;
  s.g_sourceFactor = 1.0 / 16.0;
  s.g_suppressIterationText = 1;

  MessageId r = 0;
  for (int tries = 0; s.g_stepLimitReached; ++tries) {
    s.g_sourceFactor /= 2.0;
    if (s.g_sourceFactor <= 1.0 / 512.0 || s.g_sourceFactor > 1.0 || tries > itl1) return FailSourceStepping(s);
    s.g_initMode = kInitJunction;
    LogSourceFactor(s.g_sourceFactor);
    r = NewtonIterate(pollContext, iterationLimit, Options().GMIN);
    s.g_steppingIterations += s.g_iterationCount;
    if (r != kMsgNoConvergence) break;
  }
  if (r != 0 && r != kMsgNoConvergence) {
    s.g_suppressIterationText = 0;
    return r;
  }

  double multiplier = 2.0;
  double remembered = s.g_sourceFactor;
  for (int steps = 0;;) {
    if (!s.g_stepLimitReached) {
      CopyRealSolution(s.g_solution, s.g_acceptedSolution);
      remembered = s.g_sourceFactor;
      s.g_sourceFactor = std::min(remembered * multiplier, 1.0);
      s.g_initMode = kInitFix;
      LogSourceFactor(s.g_sourceFactor);
      r = NewtonIterate(pollContext, iterationLimit, Options().GMIN);
      if (r != 0 && r != kMsgNoConvergence) {
        s.g_sourceFactor = 1.0;
        s.g_initMode = kInitJunction;
        s.g_suppressIterationText = 0;
        return r;
      }
      s.g_steppingIterations += s.g_iterationCount;
      if (++steps > itl1) return FailSourceStepping(s);
      if (!s.g_stepLimitReached && std::fabs(s.g_sourceFactor - 1.0) < 0.001) {
        s.g_sourceFactor = 1.0;
        for (int i = 0; i < itl1; ++i) {
          r = NewtonIterate(pollContext, iterationLimit, Options().GMIN);
          if (!s.g_stepLimitReached) break;
        }
        s.g_initMode = kInitJunction;
        s.g_suppressIterationText = 0;
        return r;
      }
      continue;
    }
    // The step failed: go back to the last converged factor with a smaller multiplier.
    s.g_sourceFactor = remembered;
    multiplier = std::sqrt(multiplier);
    CopyRealSolution(s.g_acceptedSolution, s.g_solution);
    CopyRealSolution(s.g_acceptedSolution, s.g_previousSolution);
    if (multiplier <= 1.0001) return FailSourceStepping(s);
    s.g_stepLimitReached = 0;
  }
}

void SaveAcceptedState() {
  SolverState& s = Solver();
  CopyRealSolution(s.g_solution, s.g_acceptedSolution);
  CopyRealSolution(s.g_solution, s.g_previousSolution);
}

void RotateAcceptedState() {
  SolverState& s = Solver();
  std::swap(s.g_acceptedSolution, s.g_priorAcceptedSolution);
  SaveAcceptedState();
}

void RecordNonConvergence(const void* device, int kindCode, double value) {
  NonConvergenceTable& table = Solver().g_nonConvergence;
  if (table.count >= NonConvergenceTable::kMaxEntries) return;
  table.entries[table.count++] = NonConvergenceEntry{device, kindCode, value};
  table.lastTime = Solver().g_time;
}

namespace {

// Report line of a kind code: its format and how many instance values follow the name
// (after the entry's value when the line prints it).
struct ReportLine {
  const char* format;
  bool value;      // the entry's value is printed after the name
  int extraValues; // instance values printed after it
};

constexpr ReportLine kReportLines[34] = {
    {nullptr, false, 0},
    {"Mosfet %s failed pn check...vbs=%g vbd=%g vcrit_s=%g vcrit_d=%g \n", false, 4},
    {"Mosfet %s failed idhat=%3.6e id=%3.6e\n", true, 1},
    {"Mosfet %s failed ibhat=%3.6e ibs+ibd=%3.6e \n", true, 1},
    {"Mosfet %s failed drain current test cdhat=%3.6e Idtot=%3.6e\n", true, 1},
    {"Mosfet %s failed vds reversal check...vds=%g\n", false, 1},
    {"Diode %s failed pn junction test.\n", false, 0},
    {"Diode %s failed cdhat=%3.6e id=%3.6e\n", true, 1},
    {"JFET %s failed pn junction test.\n", false, 0},
    {"JFET %s failed gate current test ighat=%3.6e ig=%3.6e\n", true, 1},
    {"JFET %s failed drain current test idhat=%3.6e id=%3.6e\n", true, 1},
    {"GaAsFET %s failed pn junction test.\n", false, 0},
    {"GaAsFET %s failed gate current test ighat=%3.6e ig=%3.6e\n", true, 1},
    {"GaAsFET %s failed drain current test idhat=%3.6e id=%3.6e\n", true, 1},
    {"BJT %s failed pn junction test.\n", false, 0},
    {"BJT %s failed collector current test cchat=%3.6e ic=%3.6e\n", true, 1},
    {"BJT %s failed base current test ibhat=%3.6e ib=%3.6e\n", true, 1},
    {"BJT %s failed CS junction current test cshat=%3.6e ibs=%3.6e\n", true, 1},
    {"SWITCH %s\n", false, 0},
    {"Inductor %s\n", false, 0},
    {"Inductor %s M=%3.6e\n", true, 0},
    {"Inductor %s V=%3.6e\n", true, 0},
    {"Inductor %s Value=%3.6e\n", true, 0},
    {"Poly source %s failed iterative check, value=%3.6e\n", true, 0},
    {"Poly source %s failed input check.\n", false, 0},
    {"Failed On node %s %3.6e\n", false, 1},
    {"Resistor %s Value=%3.6e\n", true, 0},
    {"Capacitor %s Value=%3.6e\n", true, 0},
    {"Laplace Source %s\n", false, 0},
    {"Table %s\n", false, 0},
    {"Table3 %s\n", false, 0},
    {"Function Source %s\n", false, 0},
    {"Sample And Hold %s\n", false, 0},
    {"EKV Mosfet %s failed pn check...vbs=%g vbd=%g vcrit_s=%g vcrit_d=%g \n", false, 4},
};

std::string FormatReportLine(const NonConvergenceEntry& entry) {
  const ReportLine& line = kReportLines[entry.kindCode];
  std::string name;
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  if (entry.kindCode == 25) {
    int node = static_cast<int>(reinterpret_cast<std::intptr_t>(entry.device));
    if (const ExprCircuit* circuit = RunData().circuit)
      if (node >= 0 && node < static_cast<int>(circuit->nodeNames.size())) name = circuit->nodeNames[node];
    const std::vector<double>& previous = Solver().g_previousSolution;
    if (node >= 0 && node < static_cast<int>(previous.size())) values[0] = previous[node];
  } else {
    if (Hooks().partName && entry.device)
      name = std::string(Hooks().partName(static_cast<const DeviceInstance*>(entry.device)));
    if (line.extraValues && Hooks().nonConvergenceValues)
      Hooks().nonConvergenceValues(entry.device, entry.kindCode, values);
  }
  double args[5];
  int count = 0;
  if (line.value) args[count++] = entry.value;
  for (int i = 0; i < line.extraValues; ++i) args[count++] = values[i];
  char text[256];
  switch (count) {
    case 0: std::snprintf(text, sizeof text, line.format, name.c_str()); break;
    case 1: std::snprintf(text, sizeof text, line.format, name.c_str(), args[0]); break;
    case 2: std::snprintf(text, sizeof text, line.format, name.c_str(), args[0], args[1]); break;
    default:
      std::snprintf(text, sizeof text, line.format, name.c_str(), args[0], args[1], args[2], args[3]);
      break;
  }
  return text;
}

}  // namespace

void ReportNonConvergence() {
  const NonConvergenceTable& table = Solver().g_nonConvergence;
  if (table.count == 0 || !Hooks().writeReportLine) return;
  bool numericOutput = false;
  // Asking with an empty line tells whether a file is open and which one it is.
  if (!Hooks().writeReportLine("", &numericOutput)) return;
  if (numericOutput) {
    char header[128];
    std::snprintf(header, sizeof header, "At Time= %g the following devices failed to converge.\n", table.lastTime);
    Hooks().writeReportLine(header, &numericOutput);
  }
  for (int i = 0; i < table.count; ++i) {
    const NonConvergenceEntry& entry = table.entries[i];
    if (entry.kindCode < 1 || entry.kindCode > 33) continue;
    Hooks().writeReportLine(FormatReportLine(entry), &numericOutput);
  }
}

void ResetEnergyTotals() {
  SolverState& s = Solver();
  s.g_generatedTotal = s.g_dissipatedTotal = s.g_storedTotal = ComplexValue{0.0, 0.0};
}

void FreeSimulationData() {
  SolverState& s = Solver();
  ClearDeviceInstances();
  FreeSecondaryMatrices();
  for (std::vector<double>* v : {&s.g_solution, &s.g_acSolution, &s.g_previousSolution, &s.g_acceptedSolution,
                                 &s.g_priorAcceptedSolution, &s.g_rhsVector, &s.g_chargeHistory,
                                 &s.g_currentHistory})
    std::vector<double>().swap(*v);
  s.g_vectorBytes = 0;
}

}  // namespace qv
