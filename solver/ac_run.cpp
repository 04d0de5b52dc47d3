#include "solver/ac_run.h"

#include <algorithm>
#include <cmath>

#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "core/ui_services.h"
#include "core/value_list.h"
#include "solver/ac_stamping.h"
#include "expr/run_data.h"
#include "solver/initial_conditions.h"
#include "solver/noise_sources.h"
#include "solver/saved_data.h"
#include "solver/limiting.h"
#include "solver/newton.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

AcRunState g_acState;
void ResetAcState() { g_acState = AcRunState{}; }
const bool g_registered = RegisterStateReset(ResetAcState);

constexpr double kTwoPi = 6.283185307179586;
constexpr int kAcAnalysis = 1;

MessageId SetUpFailure(MessageId id, AcSweepRecord& sweep) {
  ReportMessage("E", id);
  sweep.setUpFailed = true;
  return kMsgAlreadyReported;
}

int PointCountOf(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || value <= 5) return 5;
  return static_cast<int>(std::min<long>(value, 100000000L));
}

// The number of points a Linear or Log sweep spreads over FMIN..FMAX.
int GridPointCount(const AcSweepRecord& sweep) {
  if (sweep.pointCount >= 1) return sweep.pointCount;
  return sweep.stepMethod == kAcLinear ? 51 : 10;
}

// One frequency: stamp, solve (with the one PIVREL retry of a branch), device powers and
// the iteration of devices that need it.
MessageId SolveAcPoint() {
  SolverState& s = Solver();
  const int n = NumberBranchEquations();
  const int iterations = std::max(1, Options().ITL4);
  for (int iteration = 0; iteration < iterations; ++iteration) {
    std::fill(s.g_rhsVector.begin(), s.g_rhsVector.end(), 0.0);
    if (MessageId r = StampAcDevices()) return r;
    MessageId r = SolveAcMatrix(s.g_acSolution.data());
    if (r && !g_acState.pivrelRetryUsed) {
      Options().PIVREL = 1.0;
      SparseSetThresholds(s.g_circuitMatrix, OptionPivotThresholds());
      g_acState.pivrelRetryUsed = 1;
      std::fill(s.g_rhsVector.begin(), s.g_rhsVector.end(), 0.0);
      if ((r = StampAcDevices())) return r;
      r = SolveAcMatrix(s.g_acSolution.data());
    }
    if (r) return r;
    if (MessageId p = ComputeAcPowers()) return p;
    if (!s.g_acIterationNeeded) return 0;
    bool converged = true;
    for (int k = 2; k < 2 * (n + 1); ++k)
      if (TestUnknownConvergence(s.g_acSolution[k], s.g_acceptedSolution[k])) {
        RecordNonConvergence(reinterpret_cast<const void*>(static_cast<std::intptr_t>(k / 2)), 25, 0.0);
        converged = false;
        break;
      }
    if (converged) {
      // The passes before this one are no failure of the point.
      s.g_nonConvergence.count = 0;
      return 0;
    }
    std::copy(s.g_acSolution.begin(), s.g_acSolution.end(), s.g_acceptedSolution.begin());
  }
  return kMsgNoConvergence;
}

}  // namespace

AcRunState& AcState() { return g_acState; }

MessageId SetUpAcFrequencyRange(const AcLimits& limits, AcSweepRecord& sweep) {
  sweep.listIndex = 0;
  sweep.stepMethod = limits.stepMethod;
  int count = 0;
  MessageId error = 0;
  std::vector<double> values = ParseNumberList(limits.frequencyRange.c_str(), count, error);
  if (error) return SetUpFailure(error, sweep);
  values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(std::max(count, 0))));
  if (sweep.stepMethod == kAcList) {
    if (values.empty()) return SetUpFailure(kMsgHighLimitRange, sweep);
    std::sort(values.begin(), values.end());
    sweep.frequencyList = values;
    sweep.FMIN = values.front();
    sweep.FMAX = values.back();
    sweep.pointCount = static_cast<int>(values.size());
  } else {
    if (values.empty()) return SetUpFailure(kMsgHighLimitRange, sweep);
    sweep.FMAX = values[0];
    sweep.FMIN = values.size() > 1 ? values[1] : values[0];
    if (sweep.stepMethod == kAcLog && (sweep.FMIN == 0.0 || sweep.FMAX == 0.0))
      return SetUpFailure(kMsgLogNeedsNonZeroLimits, sweep);
    if (values.size() < 2) {
      sweep.pointCount = 1;
      sweep.FMIN = sweep.FMAX;
      sweep.stepMethod = kAcAuto;
    } else {
      sweep.pointCount = PointCountOf(limits.pointCount);
    }
    if (sweep.FMAX >= 1e30) return SetUpFailure(kMsgHighLimitRange, sweep);
  }
  return 0;
}

MessageId SetUpAcFrequencySteps(const AcLimits& limits, AcSweepRecord& sweep) {
  if (sweep.setUpFailed) return kMsgAlreadyReported;
  sweep.endTolerance = sweep.FMAX * 1e-10;
  if (sweep.FMAX < sweep.FMIN) return SetUpFailure(kMsgHighLimitRange, sweep);
  if (sweep.FMIN <= 0.0 && sweep.stepMethod != kAcLinear && sweep.stepMethod != kAcList)
    return SetUpFailure(kMsgStepMethodForZero, sweep);
  sweep.span = sweep.FMAX - sweep.FMIN;
  sweep.maxChange = limits.maxChangePercent > 0.0 ? limits.maxChangePercent * 0.01 : 1.0;
  sweep.minChange = 0.4 * sweep.maxChange;
  switch (sweep.stepMethod) {
    case kAcAuto:
      sweep.initialAutoStep = sweep.maxChange * (sweep.span == 0.0 ? sweep.FMAX : sweep.span);
      if (sweep.FMIN > 0.0) sweep.initialAutoStep = std::min(sweep.initialAutoStep, sweep.FMIN * 0.1);
      break;
    case kAcLinear:
      sweep.step = sweep.span / (GridPointCount(sweep) - 1);
      break;
    case kAcLog:
      sweep.step = sweep.FMIN == 0.0 ? 1.0 : std::pow(sweep.FMAX / sweep.FMIN, 1.0 / (GridPointCount(sweep) - 1));
      break;
    default:
      break;
  }
  return 0;
}

double AcGridFrequency(const AcSweepRecord& sweep, int index) {
  const int last = GridPointCount(sweep) - 1;
  if (index <= 0 || last <= 0) return sweep.FMIN;
  if (index >= last) return sweep.FMAX;
  // In extended precision, so each point is its nominal value rounded about once.
  const long double fmin = sweep.FMIN, fmax = sweep.FMAX;
  if (sweep.stepMethod == kAcLog)
    return static_cast<double>(fmin * std::pow(fmax / fmin, static_cast<long double>(index) / last));
  return static_cast<double>(fmin + (fmax - fmin) * index / last);
}

void NextAcFrequency(AcSweepRecord& sweep) {
  switch (sweep.stepMethod) {
    case kAcAuto:
      // The step adapts as the sweep goes, so only the first point is fixed: FMIN itself.
      sweep.F = sweep.firstPointDone ? sweep.previousFrequency + sweep.autoStep : sweep.FMIN;
      break;
    case kAcLinear:
      sweep.F = AcGridFrequency(sweep, ++sweep.gridIndex);
      if (sweep.F == 0.0) sweep.F = 1e-6;
      break;
    case kAcLog: {
      // Near a filter's critical frequency the sweep inserts finer steps between its
      // grid points, and goes on at the next grid point after them.
      double fine = 0.0;
      for (double fc : sweep.filterCriticalFrequencies) {
        double q = fc > 0.0 ? sweep.F / fc : 0.0;
        if (fc > 0.0 && q > 0.99 && q < 1.01) fine = std::pow(sweep.FMAX / sweep.FMIN, 0.0002);
      }
      const double next = AcGridFrequency(sweep, sweep.gridIndex + 1);
      if (sweep.gridIndex >= 0 && fine > 0.0 && sweep.previousFrequency * fine < next) {
        sweep.F = sweep.previousFrequency * fine;
      } else {
        sweep.F = next;
        ++sweep.gridIndex;
      }
      break;
    }
    case kAcList:
      sweep.F = sweep.listIndex < static_cast<int>(sweep.frequencyList.size()) ? sweep.frequencyList[sweep.listIndex]
                                                                              : sweep.FMAX;
      if (sweep.F == 0.0) sweep.F = 1e-6;
      break;
    default:
      break;
  }
  if (sweep.stepMethod != kAcList) {
    sweep.F = std::min(sweep.F, sweep.FMAX);
    // A point within the end tolerance is the last one: it lies on FMAX itself.
    if (std::fabs(sweep.F - sweep.FMAX) <= sweep.endTolerance) sweep.F = sweep.FMAX;
  }
  Solver().g_omega = kTwoPi * sweep.F;
}

bool MoreAcFrequencies(const AcSweepRecord& sweep) {
  if (sweep.stepMethod == kAcList) return sweep.listIndex < static_cast<int>(sweep.frequencyList.size());
  return std::fabs(sweep.F - sweep.FMAX) > sweep.endTolerance;
}

void AbortAcRun() {
  FreeSecondaryMatrices();
  g_acState.opValid = 0;
  g_acState.acReady = 0;
  RequestRunStop();
}

MessageId SolveAcOperatingPoint(const AcLimits& limits, RunSink& sink) {
  SolverState& s = Solver();
  TransientState& t = Transient();
  t.g_retryWithoutJunctionGuess = 0;
  if (RunStopRequested()) return 0;
  if (!limits.newOperatingPoint && g_acState.opValid && g_acState.acReady &&
      std::fabs(limits.temperature - g_acState.opTemperature) <= 0.001 &&
      g_acState.matrixAdjoint == s.g_adjointMode)
    return 0;
  MessageId r = 0;
  for (;;) {
    FreeSecondaryMatrices();
    g_acState.opValid = 0;
    g_acState.acReady = 0;
    s.g_dcSolution = limits.operatingPoint || limits.lossyLines ? 1 : 0;
    const int dcSolution = s.g_dcSolution;
    s.g_solveKind = 0;  // the operating point is real
    s.g_runPhase = 1;
    s.g_solverAnalysis = 1;
    s.g_devicesSetUp = 0;
    if ((r = InitSolverGlobals(t.g_stateVariablesMode == kStateZero || limits.dynamicAc, s.g_operatingPointMatrix)))
      break;
    s.g_timeStep = 1000.0;
    s.g_devicesSetUp = 1;
    s.g_runPhase = 1;
    s.g_solverAnalysis = 1;
    s.g_dcSolution = dcSolution;
    ++g_acState.opSolveCount;
    r = SolveOperatingPoint(sink, true, dcSolution != 0);
    if ((r == kMsgNoConvergence || r == kMsgMatrixSingular) && t.g_autoAdjustOptions && !RunStopRequested() &&
        ((t.g_operatingPointPhase <= 1 && t.g_retryWithoutJunctionGuess) || t.g_operatingPointPhase == 2)) {
      if (t.g_operatingPointPhase == 2) t.g_retryWithoutJunctionGuess = 0;
      continue;
    }
    break;
  }
  s.g_dcSolution = 0;
  g_acState.opTemperature = limits.temperature;
  g_acState.opValid = r == 0;
  return r;
}

MessageId AcceptAcPoint(AcSweepRecord& sweep, RunSink& sink, const RunPoint& point) {
  sweep.pointRejected = 0;
  double x = 0.0, y = 0.0;
  bool hasCurve = sweep.stepMethod == kAcAuto && sink.FirstCurvePoint(point, &x, &y);
  if (hasCurve && sweep.firstPointDone) {
    PlotGeometry geometry = sink.Geometry();
    double height = geometry.panelHeight > 0.0 ? geometry.panelHeight : 1.0;
    double dy = std::fabs(y - sweep.previousY) / height;
    double dx = x - sweep.previousX;
    if (dx == 0.0) dx = 1.0;
    sweep.angle = std::fabs(std::atan2((y - sweep.previousY) / dx, 1.0) * 58.0);
    if (sweep.angle < 0.01) sweep.angle = 0.0;
    double dAngle = std::fabs(sweep.angle - sweep.previousAngle) * (1.0 / 90.0);
    if (dy < sweep.minChange || dAngle < sweep.minChange || sweep.acceptedSinceReset < 0) {
      sweep.autoStep *= 2.0;
      sweep.rejectCount = 0;
    } else if (dy <= sweep.maxChange || dAngle <= sweep.maxChange) {
      sweep.rejectCount = 0;
    } else if (++sweep.rejectCount > 20) {
      sweep.rejectCount = 0;
    } else if (sweep.autoStep / (sweep.F + 1e-6) > 1e-10) {
      sweep.pointRejected = 1;
      sweep.autoStep *= 0.5;
      sweep.F = sweep.previousFrequency;
      return PollRunKeyboard(nullptr, 1) == kKeyEscape ? kMsgStoppedByUser : 0;
    }
  }
  MessageId r = sink.AcceptPoint(point);
  if (sweep.span * 1.0 != 0.0)
    Ui().ShowProgress(static_cast<int>((sweep.F - sweep.FMIN) / sweep.span * 100.0));
  if (sweep.stepMethod == kAcAuto && !hasCurve && sweep.firstPointDone) {
    // Nothing plotted guides the step (a probe run before anything is plotted): it follows
    // the frequency, maxChange of it, as a log axis would want, between the first step and
    // the uncapped maxChange x span. The first step alone, capped at FMIN x 0.1, would take
    // ten million steps of 0.1 Hz from 1 Hz to 1 MHz.
    const double ceiling = std::max(sweep.initialAutoStep, sweep.maxChange * sweep.span);
    sweep.autoStep = std::clamp(sweep.F * sweep.maxChange, sweep.initialAutoStep, ceiling);
  }
  if (hasCurve) {
    PlotGeometry geometry = sink.Geometry();
    if (y < 0.0 || y > geometry.panelHeight) sweep.acceptedSinceReset = -2;
    sweep.previousY = y;
    sweep.previousX = x;
    sweep.previousAngle = sweep.angle;
  }
  sweep.acceptedSinceReset += 1;
  sweep.firstPointDone = 1;
  sweep.previousFrequency = sweep.F;
  if (PollRunKeyboard(nullptr, 1) == kKeyEscape || RunStopRequested()) return kMsgStoppedByUser;
  return r;
}

namespace {

// The frequency loop of one case.
MessageId SweepFrequencies(AcSweepRecord& sweep, RunSink& sink, int unknowns) {
  SolverState& s = Solver();
  sweep.listIndex = 0;
  sweep.gridIndex = -1;  // the first NextAcFrequency lands on FMIN
  sweep.firstPointDone = 0;
  g_acState.pivrelRetryUsed = 0;
  Ui().ShowStatusText(LoadStringShared(13989));
  MessageId r = kMsgOk;
  // Retrieve: each saved point (its frequency, the solution and the device values) stands
  // for a solved one, and every saved point was accepted when it was written.
  const bool retrieve = SavedData().saveMode == 2;
  do {
    NextAcFrequency(sweep);
    ResetEnergyTotals();
    if (retrieve) {
      double frequency = 0.0;
      if (!ReadSavedAnalysisPoint(frequency)) break;
      sweep.F = frequency;
      s.g_omega = kTwoPi * frequency;
    } else if ((r = SolveAcPoint())) {
      if (r != kMsgNoConvergence) AbortAcRun();
      break;
    }
    if (s.g_adjointMode && (r = BuildNoiseSources(sweep.F))) break;
    RunPoint point;
    point.kind = RunKind::Ac;
    point.frequency = sweep.F;
    point.solution = s.g_acSolution.data();
    point.unknowns = unknowns;
    if (retrieve) {
      sweep.pointRejected = 0;
      sweep.previousFrequency = sweep.F;
      if ((r = sink.AcceptPoint(point))) break;
      if (PollRunKeyboard(nullptr, 1) == kKeyEscape || RunStopRequested()) r = kMsgStoppedByUser;
      if (r) break;
    } else {
      if ((r = AcceptAcPoint(sweep, sink, point))) break;
      if (!sweep.pointRejected && (r = WriteSavedAnalysisPoint(sweep.F, s.g_acSolution.data()))) break;
    }
    if (!sweep.pointRejected) sweep.listIndex += 1;
  } while ((sweep.pointRejected || MoreAcFrequencies(sweep)) && !RunStopRequested());
  return r;
}

// The noise setting of the run: the adjoint (transposed) matrix with the Noise Output
// excitation, and INOISE's gain entries from the input source's unit excitation.
void SetUpNoiseMode(const NoiseRequest& noise) {
  SolverState& s = Solver();
  s.g_adjointMode = noise.requested ? 1 : 0;
  s.g_noiseOutputNode1 = noise.requested ? noise.outputNodes[0] : 0;
  s.g_noiseOutputNode2 = noise.requested ? noise.outputNodes[1] : 0;
  ExprNoiseData& data = RunData().noise;
  data.sources.clear();
  data.inputGains.clear();
  data.normalisation = 1.0;
  for (const Excitation& e : noise.input) {
    ExprNoiseGain gain;
    gain.gain[0] = e.value;
    gain.index = e.equation;
    data.inputGains.push_back(gain);
  }
}

// The AC matrix of the run's noise setting: made (set-up pass, preorder) when the holder
// has none or one made in the other setting.
MessageId PrepareAcMatrix(int unknowns) {
  SolverState& s = Solver();
  MatrixHolder& holder = s.g_timeLoopMatrix;
  if (holder.matrix && g_acState.matrixAdjoint != s.g_adjointMode) FreeMatrixAndHandles(holder);
  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  if (unknowns <= 0 || holder.matrix) return kMsgOk;
  MessageId r = CreateCircuitMatrix(&holder.matrix);
  if (r == kMsgOk) {
    s.g_circuitMatrix = holder.matrix;
    s.g_acSetUpPass = 1;
    s.g_omega = 1000.0;
    r = StampAcDevices();
    s.g_acSetUpPass = 0;
    if (r == kMsgOk) r = SparsePreorder(holder.matrix);
  }
  g_acState.matrixAdjoint = s.g_adjointMode;
  return r;
}

}  // namespace

MessageId RunAc(const AcLimits& limits, AcSweepRecord& sweep, RunSink& sink) {
  SolverState& s = Solver();
  InstallInitialConditionRoutines();
  ClearRunStopRequest();
  const double pivrel = Options().PIVREL;
  s.g_time = 0.0;
  sweep.setUpFailed = false;
  MessageId r = sink.BeginRun(RunKind::Ac);
  auto finish = [&](MessageId result) {
    if (sweep.setUpFailed && result) result = kMsgAlreadyReported;
    if (result == kMsgNoConvergence) {
      ReportMessage("E", kMsgNoConvergenceAc);
      result = kMsgAlreadyReported;
    } else if (!IsSilentMessage(result)) {
      ReportMessage("E", result);
      result = kMsgAlreadyReported;
    }
    if (result) {
      g_acState.opTemperature = -1e30;
      g_acState.opValid = 0;
      g_acState.acReady = 0;
    }
    ReportNonConvergence();
    if (MessageId saved = FlushSavedAnalysisPoint(); saved && !result) {
      ReportMessage("E", saved);
      result = kMsgAlreadyReported;
    }
    CloseSavedAnalysisFile();
    Options().PIVREL = pivrel;  // the retry's PIVREL holds for this run only
    s.g_solveKind = 0;
    s.g_adjointMode = 0;  // the AC matrix remembers the setting it was made in
    Ui().ShowProgress(-1);
    sink.EndRun(result);
    return result;
  };
  if (r) return finish(r);
  NoiseRequest noise;
  if ((r = sink.PrepareNoise(noise))) {
    sweep.setUpFailed = true;
    return finish(r);
  }
  if ((r = SetUpAcFrequencyRange(limits, sweep))) return finish(r);
  if ((r = SetUpAcFrequencySteps(limits, sweep))) return finish(r);
  SetUpNoiseMode(noise);

  const int cases = std::max(1, limits.caseCount);
  int repeats = 0;  // failed operating points of the present case in a row
  bool savedFileOpen = false;  // the saved analysis file, opened once the equations are known
  for (int c = 0; c < cases && r == kMsgOk && !RunStopRequested(); ++c) {
    if (c > 0 || repeats > 0) {  // a new case, or the failed one again with new values
      RunPoint first;
      first.kind = RunKind::Ac;
      sink.BeginBranch(first);
    }
    sweep.previousFrequency = 0.0;
    sweep.autoStep = sweep.initialAutoStep;
    sweep.acceptedSinceReset = -2;
    sweep.rejectCount = 0;
    sweep.previousX = 0.0;
    sweep.F = 1e-6;
    s.g_solveKind = 0;
    if ((r = SolveAcOperatingPoint(limits, sink))) {
      // A Monte Carlo case that does not converge is run again with new values, but not
      // for ever: a circuit that fails for every draw ends the run.
      if (r == kMsgNoConvergence && limits.monteCarlo && ++repeats <= kMaxCaseRepeats) {
        r = kMsgOk;
        --c;
        continue;
      }
      if (r == kMsgNoConvergence && limits.monteCarlo) {
        ReportMessage("E", kMsgMonteCarloCaseRepeats, kMaxCaseRepeats + 1);
        r = kMsgAlreadyReported;
      }
      AbortAcRun();
      break;
    }
    repeats = 0;
    s.g_solveKind = kAcAnalysis;
    if ((r = SizeRunVectors())) break;
    std::fill(s.g_acSolution.begin(), s.g_acSolution.end(), 0.0);
    const int unknowns = NumberBranchEquations();
    s.g_equationCount = EquationCount();
    if (!savedFileOpen) {
      savedFileOpen = true;
      SavedData().analysisKind = kSavedAcKind;
      if ((r = OpenSavedAnalysisFile(s.g_adjointMode))) break;
    }
    if ((r = PrepareAcMatrix(unknowns))) {
      AbortAcRun();
      break;
    }
    g_acState.acReady = 1;
    if (s.g_adjointMode && (r = AllocateNoiseSources())) break;
    r = SweepFrequencies(sweep, sink, unknowns);
  }
  return finish(r);
}

}  // namespace qv
