#include "solver/transient_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "core/ui_services.h"
#include "solver/digital_run_hooks.h"
#include "solver/event_list.h"
#include "solver/saved_data.h"
#include "solver/solution_vectors.h"
#include "solver/initial_conditions.h"
#include "solver/integration.h"
#include "solver/newton.h"
#include "solver/run_log.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"
#include "solver/source_breakpoints.h"
#include "solver/stamping.h"
#include "solver/transient_state.h"
#include "expr/device_read_flags.h"
#include "expr/run_data.h"

namespace qv {

namespace {

TransientState g_transient;

// The status bar's prompt while the time loop runs.
constexpr MessageId kMsgRunningTransient = 13988;   // "Running Transient Analysis."
constexpr MessageId kMsgRunningDistortion = 13991;  // "Running Distortion Analysis"

// The times whose progress is the percentage shown last: [from, until). A digital run
// accepts a point per change, millions of them, and the percentage (a division) and the
// display's call were a twentieth of its time; it is worked out again only outside them.
struct ShownProgress {
  double from = 0.0;
  double until = 0.0;  // from == until: nothing shown this run yet
};
ShownProgress g_shownProgress;

void ShowRunProgress(double time) {
  const TransientState& t = g_transient;
  if (!(t.g_timeRange > 0.0)) return;
  if (time >= g_shownProgress.from && time < g_shownProgress.until) return;
  const int percent = static_cast<int>(100.0 * (time - t.g_startTime) / t.g_timeRange);
  Ui().ShowProgress(percent);
  g_shownProgress.from = t.g_startTime + t.g_timeRange * percent / 100.0;
  g_shownProgress.until = t.g_startTime + t.g_timeRange * (percent + 1) / 100.0;
}
TransientDeviceHooks g_transientHooks;
std::uint32_t g_currentTick = 0;

// Options as they were before the run: the automatic changes hold for the run only.
struct RememberedOptions {
  double gmin, pivrel;
  int itl1, itl4;
};

void ResetTransient() {
  g_transient = TransientState{};
  g_shownProgress = ShownProgress();
  g_currentTick = 0;
}
const bool g_registered = RegisterStateReset(ResetTransient);

bool IsConvergenceFailure(MessageId r) { return r == kMsgNoConvergence || r == kMsgMatrixSingular; }

bool StateAvailable() {
  const TransientState& t = g_transient;
  return t.g_stateVariablesMode == kStateRead ||
         ((t.g_stateVariablesMode == kStateLeave || t.g_stateVariablesMode == kStateRetrace) &&
          t.g_stateRunCount > 0);
}

bool HasChargeStates() { return ComputeStateLayout().totalSlots > 0; }

// Makes the holder's matrix current, building it with a set-up pass when missing.
MessageId UseHolder(MatrixHolder& holder, const char* buildingText) {
  SolverState& s = Solver();
  if (!holder.matrix) {
    if (!holder.released) RunLog(kLogPhase, "%s", buildingText);
    holder.released = false;
    s.g_devicesSetUp = 0;
    if (MessageId r = InitSolverGlobals(false, holder)) return r;
  }
  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  s.g_devicesSetUp = 1;
  return 0;
}

MessageId GminStepping() {
  SolverState& s = Solver();
  TransientState& t = g_transient;
  const double gmin = Options().GMIN;
  RunLog(kLogPhase, "Phase %d: Trying Gmin stepping.\n", t.g_operatingPointPhase);
  MessageId r = PrepareInitialState();
  if (r) return r;
  s.g_initMode = kInitJunction;
  s.g_gminSteppingActive = 1;
  int total = 0;
  for (int n = 5;;) {
    RunLog(kLogPhase, "Phase %d: Trying %i steps in Gmin.\n", t.g_operatingPointPhase, n);
    double factor = std::pow(1e10, 1.0 / n);
    if ((r = PrepareInitialState())) break;
    s.g_initMode = kInitJunction;
    for (int k = 0; k <= n; ++k) {
      double g = gmin * std::pow(factor, n - k);
      s.g_nonConvergedCount = 1;
      r = NewtonIterate(nullptr, Options().ITL1, g);
      if (r == 0)
        RunLog(kLogPhase, "Phase %d: Gmin=%3.6g converged. %g\n", t.g_operatingPointPhase, g, gmin);
      else if (r != kMsgAlreadyReported)
        RunLog(kLogPhase, "Phase %d: Gmin=%3.6g failed. %g\n", t.g_operatingPointPhase, g, gmin);
      total += s.g_iterationCount;
      if (r) break;
    }
    if (r == 0) {
      RunLog(kLogPhase, "Phase %d: Gmin stepping succeeded.\n", t.g_operatingPointPhase);
      break;
    }
    if (r == kMsgAlreadyReported || 2 * n > 10 || !IsConvergenceFailure(r)) {
      RunLog(kLogPhase, "Phase %d: Gmin stepping failed.\n", t.g_operatingPointPhase);
      break;
    }
    n *= 2;
  }
  s.g_steppingIterations += total;
  s.g_gminSteppingActive = 0;
  return r;
}

}  // namespace

// Answer of a Yes/No question before a run too large to go on unasked; No, the safe
// answer, is the default (and the answer of a program without windows).
bool AskYes(MessageId id, double value) {
  return ReportMessage("ES", id, kStyleYesNoDefaultNo, value) == kButtonYes;
}

bool StepsProjectedBeyondLimit(int accepted, double advanced, double remaining, int window, double limit) {
  if (accepted >= kStepQuestionLimit) return true;
  if (!(remaining > 0.0)) return false;
  if (!(advanced > 0.0)) return true;
  return accepted + remaining / advanced * window > limit;
}

TransientState& Transient() { return g_transient; }
TransientDeviceHooks& TransientHooks() { return g_transientHooks; }
std::uint32_t& CurrentTick() { return g_currentTick; }

MessageId SizeRunVectors() {
  SolverState& s = Solver();
  s.g_equationCount = NumberBranchEquations();
  std::size_t n = 2 * (static_cast<std::size_t>(s.g_equationCount) + 1);
  try {
    for (std::vector<double>* v : {&s.g_solution, &s.g_previousSolution, &s.g_acceptedSolution,
                                   &s.g_priorAcceptedSolution, &s.g_rhsVector, &s.g_acSolution})
      if (v->size() < n) v->resize(n, 0.0);
    StateLayout layout = ComputeStateLayout();
    if (static_cast<int>(s.g_chargeHistory.size()) < layout.totalSlots) {
      s.g_chargeHistory.resize(layout.totalSlots, 0.0);
      s.g_currentHistory.resize(layout.totalSlots, 0.0);
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return 0;
}

void SetUpRunOptions(const TransientLimits& limits) {
  TransientState& t = g_transient;
  int mode = limits.stateVariablesMode;
  if (limits.dynamicMode) mode = kStateZero;
  if (limits.lossyLines && (mode == kStateLeave || mode == kStateRetrace)) mode = kStateZero;
  t.g_stateVariablesMode = mode;
  if (!(StateAvailable() && mode == kStateRetrace)) {
    t.g_computeOperatingPoint = (limits.flagWord & 0xC0) != 0 || limits.dynamicMode;
    t.g_operatingPointOnly = (limits.flagWord & 0x80) != 0 || limits.dynamicMode;
  }
}

MessageId ResetSimulationState() {
  SolverState& s = Solver();
  TransientState& t = g_transient;
  bool full = t.g_stateVariablesMode != kStateLeave && t.g_stateVariablesMode != kStateRetrace;
  if (full) {
    if (MessageId r = SizeRunVectors()) return r;
    for (std::vector<double>* v : {&s.g_solution, &s.g_acceptedSolution, &s.g_priorAcceptedSolution,
                                   &s.g_previousSolution})
      ZeroSolutionVector(*v);
    ClearStateHistory();
    s.g_timeStep = s.g_maxTimeStep * 0.5;
    for (int i = 0; i < 7; ++i) s.g_timeStepHistory[i] = s.g_timeStep;
  }
  if (g_transientHooks.initDigitalDevices)
    if (MessageId r = g_transientHooks.initDigitalDevices(full)) return r;
  // "Read" continues from the state-variables file (without one the run starts from zero).
  if (t.g_stateVariablesMode == kStateRead && g_transientHooks.readStateFile) return g_transientHooks.readStateFile();
  return 0;
}

void ApplyInitialConditions() {
  SolverState& s = Solver();
  const int size = static_cast<int>(s.g_solution.size());
  for (const ConstraintEntry& entry : InitialConditions().g_constraintTable) {
    if (entry.kind == 'I') {
      if (g_transientHooks.applyInductorInitialCurrent)
        g_transientHooks.applyInductorInitialCurrent(entry.a, entry.b, entry.value);
    } else if (entry.kind == 'D') {
      if (InitialConditions().setDigitalNodeState)
        InitialConditions().setDigitalNodeState(entry.a, (entry.digitalState & 7) | 0x1F8);
    } else if (entry.kind == 'V' && !entry.nodeset && entry.a > 0 && entry.a < size) {
      for (std::vector<double>* v : {&s.g_solution, &s.g_previousSolution, &s.g_acceptedSolution,
                                     &s.g_priorAcceptedSolution})
        (*v)[entry.a] = entry.value;
    }
  }
  if (g_transientHooks.applyDeviceInitialConditions) g_transientHooks.applyDeviceInitialConditions();
}

MessageId PrepareInitialState() {
  if (MessageId r = ResetSimulationState()) return r;
  if (!StateAvailable()) ApplyInitialConditions();
  if (g_transientHooks.applyInitialDigitalEvents)
    if (MessageId r = g_transientHooks.applyInitialDigitalEvents()) return r;
  g_transient.g_pendingReset = 0;
  return 0;
}

void ApplyTransientStepLimit() {
  TransientState& t = g_transient;
  if (t.g_timeStepTable.empty()) return;
  SolverState& s = Solver();
  double limit = t.g_timeStepTable.back().second;
  for (const auto& [time, step] : t.g_timeStepTable)
    if (time >= s.g_time) {
      limit = step;
      break;
    }
  if (limit != t.g_lastAppliedStepLimit) {
    t.g_lastAppliedStepLimit = limit;
    s.g_maxTimeStep = limit;
  }
}

void AdjustOptionsAfterFailure() {
  TransientState& t = g_transient;
  SolverOptions& o = Options();
  t.g_pendingReset = 1;
  if (t.g_stepTooSmallSeen) o.ITL4 = 50;
  if (t.g_operatingPointPhase == 1) {
    o.ITL1 = 500;
    t.g_optionsAdjusted = 1;
  } else if (t.g_operatingPointPhase == 2) {
    o.ITL1 = 250;
    o.PIVREL = 1.0;
    o.GMIN = 1e-9;
    t.g_optionsAdjusted = 2;
  }
}

AdjustedOptions PendingAdjustedOptions() {
  const TransientState& t = g_transient;
  AdjustedOptions a;
  a.itl4 = t.g_stepTooSmallSeen != 0;
  a.itl4Value = 50;
  a.level = t.g_optionsAdjusted;
  a.itl1Value = t.g_optionsAdjusted == 1 ? 500 : 250;
  a.pivrel = 1.0;
  a.gmin = 1e-9;
  return a;
}

void WriteAdjustedOptions(bool confirmed, void (*writer)(const char* name, double value)) {
  if (!confirmed || !writer) return;
  AdjustedOptions a = PendingAdjustedOptions();
  if (a.itl4) writer("ITL4", a.itl4Value);
  if (a.level >= 1) writer("ITL1", a.itl1Value);
  if (a.level == 2) {
    writer("PIVREL", a.pivrel);
    writer("GMIN", a.gmin);
  }
}

void RestoreAcceptedState() {
  SolverState& s = Solver();
  CopyRealSolution(s.g_acceptedSolution, s.g_solution);
  CopyRealSolution(s.g_acceptedSolution, s.g_previousSolution);
}

void EndAnalysisCleanup() { ClearEventList(); }

MessageId AcceptTimePoint(RunSink& sink) {
  SolverState& s = Solver();
  RunPoint point;
  point.kind = RunKind::Transient;
  point.time = s.g_time;
  point.solution = s.g_solution.data();
  point.unknowns = s.g_equationCount;
  point.pointKind = s.g_pointKind;
  if (MessageId r = sink.AcceptPoint(point)) return r;
  if (MessageId r = WriteSavedAnalysisPoint(s.g_time, s.g_solution.data())) return r;
  ShowRunProgress(s.g_time);
  return 0;
}

MessageId ReplaySavedPoints(RunSink& sink) {
  SolverState& s = Solver();
  double x = 0.0;
  for (int count = 1; ReadSavedAnalysisPoint(x); ++count) {
    if (count % 100 == 0 && (PollRunKeyboard(nullptr, 1) == kKeyEscape || RunStopRequested())) return kMsgStoppedByUser;
    s.g_time = x;
    if (MessageId r = AcceptTimePoint(sink)) return r;
  }
  return 0;
}

MessageId SolveOperatingPoint(RunSink& sink, bool acRun, bool acOwnOperatingPoint) {
  SolverState& s = Solver();
  TransientState& t = g_transient;
  s.g_predictorFactor = 1.0;
  t.g_runFailedReported = 0;
  s.g_integrationOrder = 1;
  s.g_pointKind = 0;
  s.g_sourceFactor = 1.0;
  t.g_acceptedPoints = t.g_rejectedPoints = 0;
  t.g_firstPointPending = 1;
  if (s.g_runPhase == 2) return RunTimeLoop(sink);

  s.g_time = s.g_solverAnalysis == 2 ? t.g_startTime : 0.0;
  s.g_integrationCoefficients[0] = s.g_integrationCoefficients[1] = 0.0;
  s.g_integrationA0 = s.g_integrationA1 = 0.0;
  // Expressions of the circuit (T in a function source, DELAY) read the point being solved.
  RunData().vars.time = s.g_time;
  if (g_transientHooks.evaluateSourceValues)
    if (MessageId r = g_transientHooks.evaluateSourceValues()) return r;
  if (s.g_solverAnalysis == 3) return 0;

  s.g_initMode = (t.g_stateVariablesMode == kStateRead || t.g_stateVariablesMode == kStateLeave ||
                  (t.g_stateVariablesMode == kStateRetrace && StateAvailable()) || t.g_retryWithoutJunctionGuess)
                     ? kInitNormal
                     : kInitJunction;
  if (acRun) {
    if (!acOwnOperatingPoint) {
      s.g_runPhase = 3;
      s.g_useInitialConditions = 1;
      s.g_initMode = kInitNormal;
    } else {
      s.g_useInitialConditions = 0;
    }
  }
  MessageId r = NewtonIterate(nullptr, Options().ITL1, Options().GMIN);
  s.g_steppingIterations = s.g_iterationCount;
  if (IsConvergenceFailure(r)) {
    if (MessageId e = PrepareInitialState()) return e;
    RunLog(kLogPhase, "Phase %d: Trying power supply stepping.\n", t.g_operatingPointPhase);
    s.g_initMode = kInitJunction;
    r = SourceStepping(nullptr, Options().ITL1);
    if (r == 0)
      RunLog(kLogPhase, "Phase %d: Power supply stepping succeeded\n", t.g_operatingPointPhase);
    else
      RunLog(kLogPhase, "Phase %d: Power supply stepping failed.\n", t.g_operatingPointPhase);
  }
  if (t.g_gminStepping && IsConvergenceFailure(r)) r = GminStepping();
  if (t.g_autoAdjustOptions && IsConvergenceFailure(r)) {
    t.g_operatingPointPhase += 1;
    if (t.g_operatingPointPhase == 1) {
      t.g_retryWithoutJunctionGuess = 1;
    } else if (t.g_operatingPointPhase == 2) {
      AdjustOptionsAfterFailure();
    }
  }
  if (r == 0 && (s.g_runPhase == 1 || acRun) && s.g_dcSolution) {
    // The devices hold the values of the iteration before the last solve. A transient
    // starts its charges from them, so they are first brought to the converged solution:
    // otherwise every charge starts a few microvolts from the printed operating point and
    // a high-impedance node swings while the circuit settles back.
    s.g_initMode = kInitNormal;
    s.g_deviceChecksEnabled = 0;
    r = LoadAllDevices();
    s.g_nonConvergedCount = 0;
    s.g_nonConvergence.count = 0;
  }
  if (r == 0 && (s.g_runPhase == 1 || acRun) && s.g_dcSolution) {
    // One more pass with the converged solution stores the small-signal values and the
    // final device values (flag bit 4) for the displays.
    SetDeviceFlags(0x10);
    s.g_initMode = kInitSmallSignal;
    r = LoadAllDevices();
    MaskDeviceFlags(0x03);
  }
  if (r == 0) {
    AcceptMosfetHistory();
    if (t.g_operatingPointOnly && s.g_solverAnalysis == 2) {
      if ((r = AcceptTimePoint(sink)) == 0) r = AcceptTimePoint(sink);
    }
  }
  if (IsConvergenceFailure(r)) t.g_runFailedReported = 1;
  if (!t.g_runFailedReported) s.g_nonConvergence.count = 0;
  return r;
}

MessageId RunTransient(const TransientLimits& limits, RunSink& sink) {
  SolverState& s = Solver();
  TransientState& t = g_transient;
  SolverOptions& o = Options();
  InstallInitialConditionRoutines();
  const RememberedOptions remembered{o.GMIN, o.PIVREL, o.ITL1, o.ITL4};
  t.g_stepTooSmallSeen = 0;
  t.g_optionsAdjusted = 0;
  t.g_operatingPointPhase = 0;
  ClearRunStopRequest();
  std::fill(s.g_rhsVector.begin(), s.g_rhsVector.end(), 0.0);
  s.g_solveKind = 0;
  // The circuit's METHOD option (trapezoidal unless it names Gear) holds for the run.
  s.g_integrationMethod = o.METHOD;

  MessageId r = sink.BeginRun(RunKind::Transient);
  bool reported = false;
  auto finish = [&](MessageId result) {
    if (result == kMsgNoConvergence) {
      ReportMessage("E", kMsgNoConvergence, s.g_time);
      result = kMsgAlreadyReported;
    } else if (result == kMsgMatrixSingular && limits.repeatedRun && s.g_runPhase == 2 && !reported) {
      // A singular matrix at a time point of one of several runs goes into the numeric
      // output, so the other runs go on without a box for each.
      g_transient.g_routeMessagesToNumericOutput = 1;
      ReportMessage("E", result);
      g_transient.g_routeMessagesToNumericOutput = 0;
      result = kMsgAlreadyReported;
    } else if (!IsSilentMessage(result) && result != kMsgSilent && !reported) {
      ReportMessage("E", result);
      result = kMsgAlreadyReported;
    }
    ReportNonConvergence();
    // The automatic option changes hold for this run only; the circuit keeps its own
    // options unless the user has them written (WriteAdjustedOptions).
    o.GMIN = remembered.gmin;
    o.PIVREL = remembered.pivrel;
    o.ITL1 = remembered.itl1;
    o.ITL4 = remembered.itl4;
    Ui().ShowProgress(-1);
    // The last point skipped by the save interval, then the saved file is done.
    if (MessageId saved = FlushSavedAnalysisPoint(); saved && !result) result = saved;
    CloseSavedAnalysisFile();
    if (DigitalRunHooks().endRun) DigitalRunHooks().endRun(result);
    sink.EndRun(result);
    return result;
  };
  if (r) return finish(r);
  SetUpRunOptions(limits);

  s.g_stopTime = limits.stopTime;
  t.g_startTime = limits.startTime;
  double range = limits.stopTime - limits.startTime;
  if (t.g_stateVariablesMode == kStateRetrace && StateAvailable()) {
    if (limits.runMode == 3) {
      t.g_startTime = t.g_retraceEndTime - range;
      s.g_stopTime = t.g_retraceEndTime;
    } else {
      t.g_startTime = t.g_retraceEndTime;
      s.g_stopTime = t.g_retraceEndTime + range;
    }
    t.g_retraceEndTime = s.g_stopTime;
  } else if (t.g_stateVariablesMode == kStateRetrace) {
    t.g_retraceEndTime = s.g_stopTime;
  }
  if (t.g_stateVariablesMode != kStateLeave && t.g_stateVariablesMode != kStateRetrace) t.g_stateRunCount = 0;
  if (!(s.g_stopTime > 0.0) || t.g_startTime < 0.0 || s.g_stopTime <= t.g_startTime) {
    ReportMessage("E", kMsgIllegalTimeRange);
    reported = true;
    return finish(kMsgAlreadyReported);
  }
  // The event tick: a billionth of the stop time.
  s.g_digitalTick = s.g_stopTime * 1e-9;
  Events().g_scheduleLimitTick = EndTick();
  Events().g_startTick = static_cast<std::uint32_t>(t.g_startTime / s.g_digitalTick);

  t.g_timeRange = s.g_stopTime - t.g_startTime;
  g_shownProgress = ShownProgress();
  t.g_pointCount = std::max(2, limits.pointCount);
  s.g_maxTimeStep = limits.maxTimeStep;
  if (limits.optionsMaxTimeStep > 0.0 && (s.g_maxTimeStep == 0.0 || limits.optionsMaxTimeStep < s.g_maxTimeStep))
    s.g_maxTimeStep = limits.optionsMaxTimeStep;
  if (s.g_maxTimeStep <= 0.0) s.g_maxTimeStep = t.g_timeRange * 0.02;
  // A maximum step beyond the run (1E30) is the run's own length: steps of that size
  // skipped the whole response, and their tick counts left the integers.
  if (s.g_maxTimeStep > t.g_timeRange && t.g_timeRange > 0.0) s.g_maxTimeStep = t.g_timeRange;
  s.g_timeStep = s.g_maxTimeStep * 0.5;
  // The step-count question, asked once: for the entered step and again when the sources
  // (a sine of many periods) make the largest step smaller.
  bool stepCountAsked = false;
  auto declinesStepCount = [&]() {
    if (stepCountAsked || t.g_timeRange / s.g_maxTimeStep < kStepQuestionLimit || StateAvailable() ||
        t.g_operatingPointOnly || !limits.warnings)
      return false;
    stepCountAsked = true;
    return !AskYes(kMsgManyTimeSteps, 0.0);
  };
  if (declinesStepCount()) return finish(kMsgSilent);
  {
    double n = std::trunc(std::pow(2.0, std::log10(1.0 / o.RELTOL) + 6.0) + 0.01);
    double points = std::pow(2.0, std::ceil(std::log2(n)));
    points = std::clamp(points, 4096.0, 1048576.0);
    s.g_convolutionMaxStep = 2.0 * s.g_stopTime / points;
  }
  t.g_printStep = t.g_timeRange / (t.g_pointCount - 1);
  t.g_pendingReset = 1;
  if ((r = ResetSimulationState())) return finish(r);
  ClearRunLog();
  // Save writes every accepted point; Retrieve reads them instead of solving.
  SavedData().analysisKind = 0;
  if ((r = OpenSavedAnalysisFile(0))) return finish(r);
  if (SavedData().saveMode == 2) return finish(ReplaySavedPoints(sink));
  t.g_retryWithoutJunctionGuess = 0;
  bool freedAfterFailure = false;

  for (;;) {  // restart point
    s.g_dcSolution = t.g_computeOperatingPoint;
    s.g_settleDigital = t.g_computeOperatingPoint;  // a circuit without analog nodes
    if (!HasChargeStates() && !limits.lossyLines) s.g_maxTimeStep = std::min(s.g_maxTimeStep, t.g_printStep);
    if (g_transientHooks.sourceTimeStepLimit)
      s.g_maxTimeStep = std::min(s.g_maxTimeStep, g_transientHooks.sourceTimeStepLimit());
    if (declinesStepCount()) return finish(kMsgSilent);
    // Unasked so far, the question comes when the run's pace would need more steps than
    // the limit (a step that has collapsed crawls on far beyond what the limits imply).
    t.g_askAtStepLimit = limits.warnings && !stepCountAsked && !StateAvailable() && !t.g_operatingPointOnly;
    t.g_minTimeStep = s.g_maxTimeStep * 1e-18;
    s.g_time = t.g_startTime;
    if ((r = SetUpSourceBreakpoints(limits.warnings))) return finish(r);
    sink.SetUpBreakpoints();
    ApplyTransientStepLimit();
    s.g_timeStep = std::min(s.g_timeStep, s.g_maxTimeStep);
    for (int i = 0; i < 7; ++i) s.g_timeStepHistory[i] = s.g_maxTimeStep;
    s.g_useInitialConditions = !s.g_dcSolution;
    s.g_stepLimitReached = 0;
    s.g_runPhase = 1;
    s.g_solverAnalysis = 2;
    if ((r = PrepareInitialState())) return finish(r);

    if (PollRunKeyboard(nullptr, 1) == kKeyEscape || RunStopRequested()) return finish(kMsgStoppedByUser);
    if ((r = UseHolder(s.g_operatingPointMatrix, "Preparing the DC analysis matrix.\n"))) return finish(r);
    s.g_runPhase = 1;
    s.g_solverAnalysis = 2;

    RunLog(kLogPhase, "Phase %d: Operating point\n", t.g_operatingPointPhase);
    r = SolveOperatingPoint(sink);
    if (r == kMsgTimeStepTooSmall) continue;
    if (IsConvergenceFailure(r)) {
      if (!freedAfterFailure) {
        // The next attempt builds and orders the DC matrix afresh.
        freedAfterFailure = true;
        FreeMatrixAndHandles(s.g_operatingPointMatrix);
      }
      if (t.g_autoAdjustOptions && t.g_operatingPointPhase == 1) {
        t.g_retryWithoutJunctionGuess = 1;
        continue;
      }
      if (t.g_autoAdjustOptions && t.g_operatingPointPhase == 2) {
        t.g_retryWithoutJunctionGuess = 0;
        continue;
      }
      if (t.g_operatingPointOnly) return finish(r);
      if ((r = PrepareInitialState())) return finish(r);
      RunLog(kLogPhase, "Phase %d: Operating point failed. Trying transient analysis with zero initial conditions.\n",
             t.g_operatingPointPhase);
    } else if (r && r != kMsgCountsAsSuccess) {
      return finish(r);
    }
    RotateAcceptedState();
    if (t.g_operatingPointOnly) break;

    s.g_dcSolution = 0;
    s.g_settleDigital = 0;
    s.g_runPhase = 2;
    // The operating point's matrix, its elements, factors and handles, is not used by the
    // time loop: its memory goes to the time loop's matrix (a 10,000-transistor circuit's
    // peak 57.9 -> 52.0 MB). The next case of a stepped run or a restart at T = 0 orders
    // and factors it again.
    FreeMatrixAndHandles(s.g_operatingPointMatrix);
    s.g_operatingPointMatrix.released = true;
    if ((r = UseHolder(s.g_timeLoopMatrix, "Preparing the transient analysis matrix.\n"))) return finish(r);
    s.g_runPhase = 2;
    RunLog(kLogPhase, "Starting transient analysis.\n");
    // The prompt after the log line, which goes to the status bar too: it stands while the
    // time loop runs.
    Ui().ShowStatusText(LoadStringShared(limits.distortion ? kMsgRunningDistortion : kMsgRunningTransient));
    r = SolveOperatingPoint(sink);
    if (r == kMsgTimeStepTooSmall) {
      RunLog(kLogPhase, "Transient analysis failed at T=%g. Restarting at T=0.\n", s.g_time);
      continue;
    }
    if (r && r != kMsgCountsAsSuccess) return finish(r);
    break;
  }
  RunLog(kLogPhase, "Transient analysis completed.\n");
  if (limits.runMode != 3) t.g_stateRunCount += 1;
  return finish(0);
}

}  // namespace qv
