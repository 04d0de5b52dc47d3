/*
 * Sweeps one or two circuit quantities over a range and solves the DC state at each point, one
 * curve per value of the second variable. A variable's name is resolved through the hooks to a
 * pointer to the double it drives, and its range text becomes low, high and step; the step can
 * only be set up after both. The run then repeats one cycle: next value, clamp, write to the
 * target, solve, accept or reject, ask whether more values follow. The value helpers keep their
 * position in the DcSweepVariable itself, while solution and step history live in the shared
 * solver state.
 */
#include "solver/dc_sweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "core/ui_services.h"
#include "core/value_list.h"
#include "solver/initial_conditions.h"
#include "solver/integration.h"
#include "solver/newton.h"
#include "solver/saved_data.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

DcSweepHooks g_dcHooks;
const DcSweepRecord* g_activeSweep = nullptr;
constexpr int kDcSweepAnalysis = 2;

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool Ascending(const DcSweepVariable& v) { return v.high > v.low; }

}  // namespace

DcSweepHooks& DcSweepHookTable() { return g_dcHooks; }

const DcSweepRecord* ActiveDcSweep() { return g_activeSweep; }

// Accepts four forms: PARAM name, TEMP, a model type and name with a parameter in parentheses, or
// a single source name. Returns the double to drive and records its kind in v; on failure it
// returns null, sets *error and leaves kind and target as they were.
double* ResolveDcSweepVariable(DcSweepVariable& v, int /*which*/, bool report, MessageId* error) {
  // When the message is shown here the caller gets kMsgAlreadyReported instead of the real id, so
  // it is not shown twice.
  auto fail = [&](MessageId id) -> double* {
    if (report) ReportMessage("E", id);
    *error = report ? kMsgAlreadyReported : id;
    return nullptr;
  };
  *error = 0;
  std::string text = Upper(v.name);
  std::string parameter;
  bool hasParenthesis = false;
  if (std::size_t open = text.find('('); open != std::string::npos) {
    std::size_t close = text.find(')', open);
    if (close == std::string::npos) return fail(kMsgMissingParenthesis);
    // "npn qx(bf)" is upper-cased and split into the words NPN and QX and the parameter BF; the
    // erase drops everything from the parenthesis on.
    parameter = text.substr(open + 1, close - open - 1);
    text.erase(open);
    hasParenthesis = true;
  }
  std::vector<std::string> words = Words(text);
  if (words.empty()) return fail(kMsgSweepSourceNotFound);
  double* target = nullptr;
  if (words[0] == "PARAM") {
    if (hasParenthesis || words.size() != 2) return fail(kMsgFormatError);
    if (!g_dcHooks.findParameter) {
      // Parameters are texts until the compiler keeps run values of definitions.
      if (report) ReportMessage("E", kMsgParameterSweepNotBuilt, words[1].c_str());
      *error = report ? kMsgAlreadyReported : kMsgParameterSweepNotBuilt;
      return nullptr;
    }
    target = g_dcHooks.findParameter(words[1]);
    if (!target) return fail(kMsgFormatError);
    v.kind = kDcKindParam;
  } else if (words[0] == "TEMP") {
    if (hasParenthesis || words.size() != 1) return fail(kMsgFormatError);
    target = g_dcHooks.runTemperature ? g_dcHooks.runTemperature() : nullptr;
    if (!target) return fail(kMsgFormatError);
    v.kind = kDcKindTemp;
  } else if (words.size() == 2 && hasParenthesis) {
    // The hook sets this to tell a wrong parameter name from a model that does not match, which
    // selects the message.
    bool known = false;
    target = g_dcHooks.findModelParameter ? g_dcHooks.findModelParameter(words[0], words[1], parameter, &known)
                                          : nullptr;
    if (!target) return fail(known ? kMsgUnknownModelParameter : kMsgFormatError);
    v.kind = kDcKindModelParameter;
    v.modelType = words[0];
    v.modelName = words[1];
    v.parameterName = parameter;
  } else if (words.size() == 1 && !hasParenthesis) {
    target = g_dcHooks.findSource ? g_dcHooks.findSource(words[0]) : nullptr;
    if (!target) return fail(kMsgSweepSourceNotFound);
    v.kind = kDcKindSource;
  } else {
    return fail(kMsgFormatError);
  }
  v.target = target;
  return target;
}

// Outside list mode the order is high, low, step: "10,0,0.5" sweeps from 0 to 10 by 0.5. With one
// number low equals high, which gives a single point, and a missing step stays 0 so that
// SetUpDcSweepStep picks a default. A list keeps its own order; low and high are then just its
// extremes.
MessageId ParseDcSweepRange(DcSweepVariable& v) {
  int count = 0;
  MessageId error = 0;
  std::vector<double> values = ParseNumberList(v.range.c_str(), count, error);
  if (error) return error;
  values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(std::max(count, 0))));
  if (v.method == kDcList) {
    if (values.empty()) return kMsgFormatError;
    v.list = values;
    v.listCount = static_cast<int>(values.size());
    v.low = *std::min_element(values.begin(), values.end());
    v.high = *std::max_element(values.begin(), values.end());
    return 0;
  }
  if (values.empty()) return kMsgFormatError;
  v.high = values[0];
  v.low = values.size() > 1 ? values[1] : values[0];
  v.enteredStep = values.size() > 2 ? values[2] : 0.0;
  return 0;
}

MessageId CheckDcLogStepping(const DcSweepVariable& v) { return CheckLogStepping(v.low, v.high, v.step); }

MessageId SetUpDcSweepStep(DcSweepVariable& v, int which) {
  if (v.method == kDcList) return 0;
  // Zero means no step was given. From 0 to 10 the first variable gets 0.2 and the second 1.0; a
  // log sweep gets the tenth root of high/low, about 2 for 1 to 1000. The tests on low and the
  // ratio keep the division and the logarithm defined.
  if (v.enteredStep == 0.0) {
    if (v.method == kDcLog)
      v.enteredStep = (v.low != 0.0 && v.high / v.low > 0.0) ? std::pow(2.7182818284, std::log(v.high / v.low) * 0.1) : 0.0;
    else
      v.enteredStep = (v.high - v.low) * (which == 0 ? 0.02 : 0.1);
  }
  v.step = v.enteredStep;
  if (v.method == kDcLog) {
    if (MessageId r = CheckDcLogStepping(v)) {
      ReportMessage("E", r);
      return kMsgAlreadyReported;
    }
  }
  if (v.method == kDcLinear || v.method == kDcLog) v.step = AdjustStepToRange(v.method == kDcLog, v.low, v.high, v.step);
  if (v.method != kDcAuto) v.enteredStep = v.step;
  return 0;
}

double CountDcSweepPoints(DcSweepVariable& v) {
  // Counted in doubles: a range and step from the text may give more points than an int.
  double count = 1.0;
  switch (v.method) {
    case kDcLinear:
      // The last interval may be shorter: 0 to 10 by 3 gives ceil(3.33) + 1 = 5 points, the fifth
      // clamped to 10. Subtracting 1e-9 stops round-off in an exact division from adding a point.
      count = v.step == 0.0 ? 1.0 : std::ceil(std::fabs((v.high - v.low) / v.step) - 1e-9) + 1.0;
      break;
    case kDcLog:
      // From 1 to 500 by a factor of 10, trunc(2.7) + 2 = 4 points: 1, 10, 100 and the clamped
      // 500.
      count = v.step > 0.0 && v.step != 1.0 ? std::trunc(std::log(v.high / v.low) / std::log(v.step)) + 2.0 : 1.0;
      break;
    case kDcList:
      count = v.listCount;
      break;
    // An automatic sweep chooses its steps while running, so it counts as one point and the limit
    // on points does not bound it.
    default:
      break;
  }
  if (!(count >= 1.0)) count = 1.0;  // NaN from an empty range counts one point
  if (v.method != kDcList) v.listCount = count <= kMaxDcSweepPoints ? static_cast<int>(count) : kMaxDcSweepPoints;
  if (!(v.step > 0.0) && v.method == kDcLog) v.step = 1.0;
  return count;
}

// Puts back the step that automatic stepping changes during a curve. Returns 1 for a log range
// that starts at 0 or changes sign; low is tested first so the ratio never divides by zero.
int ResetDcSweepStep(DcSweepVariable& v) {
  if (v.method == kDcLog && (v.low == 0.0 || v.high / v.low < 0.0)) return 1;
  v.step = v.enteredStep;
  return 0;
}

// Places the value one step before low, because the run loop calls NextDcSweepValue ahead of each
// solution: low 0 with step 0.5 starts at -0.5, and a log sweep from 1 by 10 starts at 0.1.
// Automatic sweeps begin with 1% of the entered step and grow from there. A list needs no offset,
// since its first value is read at index 0.
void StartDcSweepValue(DcSweepVariable& v) {
  switch (v.method) {
    case kDcAuto:
      v.step = v.enteredStep * 0.01;
      v.value = v.low - v.step;
      break;
    case kDcLinear:
      v.value = v.low - v.step;
      break;
    case kDcLog:
      v.value = v.low / v.step;
      break;
    default:
      v.step = v.enteredStep;
      v.value = v.low;
      break;
  }
}

void NextDcSweepValue(DcSweepVariable& v) {
  switch (v.method) {
    case kDcAuto:
    case kDcLinear:
      v.value += v.step;
      // The sweep starts one step before its first value: (low - step) + step need not
      // give low back exactly, and the first point is the value the user wrote.
      if (std::fabs(v.value - v.low) <= std::fabs(v.step) * 1e-9) v.value = v.low;
      break;
    case kDcLog: v.value *= v.step; break;
    default:
      // The run loop advances listIndex after the point, not this function; an index past the end
      // leaves the value unchanged.
      if (v.listIndex < static_cast<int>(v.list.size())) v.value = v.list[v.listIndex];
      break;
  }
}

// Brings an overshooting last step back to high, so 9 + 3 becomes 10 in a sweep that ends at 10.
// MoreDcSweepValues then sees the end. Only the high side is limited.
void ClampDcSweepValue(DcSweepVariable& v) {
  if (v.method == kDcList) return;
  if (Ascending(v)) v.value = std::min(v.value, v.high);
  else v.value = std::max(v.value, v.high);
}

bool MoreDcSweepValues(const DcSweepVariable& v) {
  if (v.method == kDcList) return v.listIndex < v.listCount;
  // The end tolerance uses the step's size, so descending sweeps end as ascending do.
  bool atEnd = std::max(std::fabs(v.value), std::fabs(v.high)) != 0.0 &&
               std::fabs(v.value - v.high) <= std::fabs(v.enteredStep) * 1e-4;
  if (atEnd) return false;
  if (v.method == kDcLog) {
    // Comparing magnitudes lets negative ranges work too: from -1 to -100 the value -10 gives a
    // ratio of 0.1, and the sweep goes on.
    double ratio = std::fabs(v.value / v.high);
    return std::fabs(v.high) > std::fabs(v.low) ? ratio < 1.0 : ratio > 1.0;
  }
  return Ascending(v) ? v.value < v.high : v.value > v.high;
}

// Writes both values to their targets before any compile, since the compile reads them. Variables
// without a target, such as an unused second one, are skipped. Models are applied last, so they
// act on the circuit that will be solved.
MessageId ApplyDcSweepValues(DcSweepRecord& record) {
  record.regenerated = false;
  for (DcSweepVariable& v : record.variables)
    if (v.target) *v.target = v.value;
  const bool parameterSwept =
      record.variables[0].kind == kDcKindParam || record.variables[1].kind == kDcKindParam;
  if ((parameterSwept || (record.temperatureSwept && record.valuesDependOnRun)) && g_dcHooks.regenerateCircuit) {
    // Values computed at compile time from the define or the temperature (part values,
    // model parameters, other defines) take the point's value only through a compile.
    if (MessageId r = g_dcHooks.regenerateCircuit()) return r;
    record.regenerated = true;
    // A source or model variable drives a record of the new circuit.
    for (DcSweepVariable& v : record.variables) {
      // The parameter and temperature targets are kept across the compile, so their pointers must
      // outlast it.
      if (!v.target || v.kind == kDcKindParam || v.kind == kDcKindTemp) continue;
      const double value = v.value;
      MessageId error = 0;
      if (!ResolveDcSweepVariable(v, 0, true, &error)) return error;
      v.value = value;
      *v.target = value;
    }
  }
  if (record.reapplyModels && g_dcHooks.applyModels) return g_dcHooks.applyModels(record);
  return 0;
}

MessageId RunDcSweep(DcSweepRecord& record, RunSink& sink) {
  SolverState& s = Solver();
  TransientState& t = Transient();
  InstallInitialConditionRoutines();
  ClearRunStopRequest();
  record.setUpFailed = false;
  record.skippedPoints = 0;
  DcSweepVariable& v1 = record.variables[0];
  DcSweepVariable& v2 = record.variables[1];
  const int variable2Method = v2.method;
  MessageId r = sink.BeginRun(RunKind::DcSweep);
  g_activeSweep = &record;
  // The common exit once BeginRun has been called, also when that call failed: it clears the
  // active sweep, gives the second variable its own method back, reports what is still unreported,
  // closes the saved file and ends the sink's run. An error from the flush is returned only if the
  // run itself had none.
  auto finish = [&](MessageId result) {
    g_activeSweep = nullptr;
    v2.method = variable2Method;
    if (record.setUpFailed && result) result = kMsgAlreadyReported;
    if (result == kMsgNoConvergence) {
      ReportMessage("E", kMsgNoConvergenceDc, v1.value);
      result = kMsgAlreadyReported;
    } else if (!IsSilentMessage(result)) {
      ReportMessage("E", result);
      result = kMsgAlreadyReported;
    }
    // Points left out are reported once, so a gap in a curve is never silent.
    if (record.skippedPoints > 0)
      ReportMessage("E", kMsgSkippedSweepPoints, record.skippedPoints, record.firstSkippedValue);
    ReportNonConvergence();
    s.g_solveKind = 0;
    Ui().ShowProgress(-1);
    if (MessageId saved = FlushSavedAnalysisPoint(); saved && !result) result = saved;
    CloseSavedAnalysisFile();
    sink.EndRun(result);
    return result;
  };
  auto setUpFailure = [&](MessageId id) {
    record.setUpFailed = true;
    if (id != kMsgAlreadyReported) ReportMessage("E", id);
    return finish(kMsgAlreadyReported);
  };
  if (r) return finish(r);
  s.g_solveKind = kDcSweepAnalysis;
  MessageId error = 0;
  if (!ResolveDcSweepVariable(v1, 3, true, &error)) return setUpFailure(error);
  if ((r = ParseDcSweepRange(v1))) return setUpFailure(r);
  v1.value = 1.0;
  v2.value = 1.0;
  if ((r = SetUpDcSweepStep(v1, 0))) return setUpFailure(r);
  const double points1 = CountDcSweepPoints(v1);
  if (v2.method == kDcNone) {
    // Stands in for the missing second variable: the value starts at -1, steps to 0, and
    // MoreDcSweepValues finds 0 > 0 false, so the outer loop runs once. The null target keeps that
    // 0 from being written anywhere.
    v2.high = v2.low = 0.0;
    v2.target = nullptr;
    v2.kind = kDcKindNone;
    v2.method = kDcLinear;  // one pass at 0
    v2.enteredStep = v2.step = 1.0;
  } else {
    if (!ResolveDcSweepVariable(v2, 1, true, &error)) return setUpFailure(error);
    if ((r = ParseDcSweepRange(v2))) return setUpFailure(r);
    if ((r = SetUpDcSweepStep(v2, 1))) return setUpFailure(r);
  }
  // A sweep of more points than a run may take is refused before it starts.
  if (const double points = points1 * CountDcSweepPoints(v2); points > kMaxDcSweepPoints) {
    ReportMessage("E", kMsgTooManySweepPoints, points, kMaxDcSweepPoints);
    return setUpFailure(kMsgAlreadyReported);
  }
  record.temperatureSwept = v1.kind == kDcKindTemp || v2.kind == kDcKindTemp;
  // A swept source needs only its value written; the other kinds also affect model values, which
  // must be applied again at each solved point.
  record.reapplyModels = v1.kind == kDcKindParam || v1.kind == kDcKindTemp || v1.kind == kDcKindModelParameter ||
                         v2.kind == kDcKindParam || v2.kind == kDcKindTemp || v2.kind == kDcKindModelParameter;
  s.g_stopTime = 1.0;
  const double maxChange = record.maxChangePercent * 0.01;

  s.g_integrationOrder = 1;
  s.g_runPhase = 1;
  s.g_solverAnalysis = 3;
  s.g_useInitialConditions = 0;
  s.g_time = 0.0;
  s.g_timeStep = 1.0;
  s.g_integrationCoefficients[0] = s.g_integrationCoefficients[1] = 0.0;
  if (TransientHooks().evaluateSourceValues)
    if ((r = TransientHooks().evaluateSourceValues())) return finish(r);
  if (ResetDcSweepStep(v1) || ResetDcSweepStep(v2)) return finish(kMsgAlreadyReported);
  Ui().ShowStatusText(LoadStringShared(13990));

  // One case (stepping and Monte Carlo cases belong to the document's run frame).
  StartDcSweepValue(v2);
  s.g_dcSolution = 1;
  MatrixHolder& holder = s.g_operatingPointMatrix;
  // Run before each solution: it builds a matrix if the holder has none and points the solver at
  // the holder's matrix and handles. The phase and analysis are set again after a possible
  // InitSolverGlobals.
  auto useMatrix = [&]() -> MessageId {
    if (!holder.matrix) {
      s.g_devicesSetUp = 0;
      if (MessageId e = InitSolverGlobals(false, holder)) return e;
    }
    s.g_circuitMatrix = holder.matrix;
    s.g_elementHandles = &holder.handles;
    s.g_devicesSetUp = 1;
    s.g_runPhase = 1;
    s.g_solverAnalysis = 3;
    return 0;
  };
  if ((r = SizeRunVectors()) || (r = useMatrix())) return finish(r);
  // Save writes every accepted point; Retrieve reads them instead of solving.
  SavedData().analysisKind = 2;
  if ((r = OpenSavedAnalysisFile(0))) return finish(r);
  const bool retrieve = SavedData().saveMode == 2;
  const int unknowns = NumberBranchEquations();
  const PlotGeometry geometry = sink.Geometry();
  bool stopped = false;
  v2.listIndex = 0;
  do {  // variable 2: one curve per value
    // Only v2.value changes here; ApplyDcSweepValues writes it to the target with the curve's
    // first point.
    NextDcSweepValue(v2);
    ClampDcSweepValue(v2);
    if (TransientHooks().evaluateSourceValues)
      if ((r = TransientHooks().evaluateSourceValues())) break;
    int rejectCount = 0, accepted = 0;
    // Automatic stepping derives its step from enteredStep, so a descending range needs a negative
    // one. Using the magnitude keeps the sign right when later curves pass here again.
    if ((v1.method == kDcAuto || v1.method == kDcLinear) && v1.high < v1.low)
      v1.enteredStep = -std::fabs(v1.enteredStep);
    StartDcSweepValue(v1);
    RunPoint branch;
    branch.kind = RunKind::DcSweep;
    branch.sweep2 = v2.value;
    sink.BeginBranch(branch);
    const double minStep = std::fabs(v1.step * 1e-9);
    s.g_initMode = kInitJunction;
    const double maxChangeY = std::fabs(geometry.panelYRange) * maxChange;
    // A range of a single value can have step 0; 1.0 replaces it so the history below holds
    // usable, equal steps and the first predictor factor is 1.
    const double dt = v1.step == 0.0 ? 1.0 : v1.step;
    s.g_timeStep = dt;
    for (double& h : s.g_timeStepHistory) h = dt;
    if ((r = PrepareInitialState())) break;
    double previousY = 0.0;
    v1.listIndex = 0;
    for (;;) {  // variable 1: one point per pass
      if (RunStopRequested()) {
        stopped = true;
        break;
      }
      s.g_sourceFactor = 1.0;
      if (retrieve) {
        // The saved point in place of a solution; the file ends the curve.
        double x = 0.0;
        if (!ReadSavedAnalysisPoint(x)) break;
        // MoreDcSweepValues judges the end of the curve by this value, so the points that follow
        // in the file go to the next curve.
        v1.value = x;
        RunPoint point;
        point.kind = RunKind::DcSweep;
        point.sweep1 = x;
        point.sweep2 = v2.value;
        point.solution = s.g_solution.data();
        point.unknowns = unknowns;
        if ((r = sink.AcceptPoint(point))) break;
        if (PollRunKeyboard(nullptr, 6) == kKeyEscape) RequestRunStop();
        v1.listIndex += 1;
        if (!MoreDcSweepValues(v1)) break;
        continue;
      }
      // A rejected point returns to this value, and the next pass steps from it again with the
      // smaller step.
      const double remembered = v1.value;
      NextDcSweepValue(v1);
      ClampDcSweepValue(v1);
      if ((r = ApplyDcSweepValues(record))) break;
      if (record.regenerated) {
        // New devices: their states start again from the junction guesses.
        if ((r = SizeRunVectors())) break;
        s.g_initMode = kInitJunction;
      }
      if (TransientHooks().evaluateSourceValues)
        if ((r = TransientHooks().evaluateSourceValues())) break;
      if ((r = useMatrix())) break;
      if (s.g_initMode != kInitJunction) s.g_initMode = kInitPredict;
      // Ratio of the two newest steps in the history: 0.4 after 0.2 gives 2, and 3 for the factor
      // plus one.
      s.g_predictorFactor = s.g_timeStepHistory[1] != 0.0 ? s.g_timeStepHistory[0] / s.g_timeStepHistory[1] : 1.0;
      s.g_predictorFactorPlusOne = s.g_predictorFactor + 1.0;
      s.g_quadraticPrediction = 0;
      RunPoint point;
      point.kind = RunKind::DcSweep;
      point.sweep1 = v1.value;
      point.sweep2 = v2.value;
      point.solution = s.g_solution.data();
      point.unknowns = unknowns;
      r = NewtonIterate(nullptr, Options().ITL2, Options().GMIN);
      // Second attempt: source stepping from the junction guesses replaces the failed result.
      // Other errors skip it and end the run below.
      if (r == kMsgNoConvergence || r == kMsgMatrixSingular) {
        s.g_initMode = kInitJunction;
        r = SourceStepping(nullptr, Options().ITL2);
      }
      bool rejected = false;
      if (r == kMsgNoConvergence || r == kMsgMatrixSingular) {
        // Left out: the next point starts again from the last accepted solution.
        if (record.skippedPoints++ == 0) record.firstSkippedValue = v1.value;
        sink.SkippedPoint(point, r);
        RestoreAcceptedState();
        s.g_initMode = kInitJunction;
        // Cleared so the sweep goes on. v1.value keeps the failed value, so the next step moves
        // past it.
        r = 0;
      } else if (r) {
        break;
      } else {
        double y = 0.0, x = 0.0;
        // Step control needs a previous y, so it starts with the third accepted point.
        if (v1.method == kDcAuto && accepted >= 2 && sink.FirstCurvePoint(point, &x, &y)) {
          double dy = y - previousY;
          // Avoids dividing by zero on a flat curve; the huge ratio that results is clamped to 2.
          if (std::fabs(dy) < 1e-20) dy = (v1.enteredStep < 0 ? -1.0 : 1.0) * 1e-20;
          // Allowed change over actual change. With 0.5 allowed, a change of 2 gives 0.25 and the
          // point is retried with a quarter of the step; a change of 0.1 gives 5, clamped to 2,
          // and the next step doubles. Between 0.8 and 1.2 the step stays.
          double ratio = std::fabs(maxChangeY / dy + 1e-20);
          bool shrink = ratio < 0.8, grow = ratio > 1.2;
          ratio = std::clamp(ratio, 0.01, 2.0);
          // The limit of ten retries lets a near-vertical curve be accepted instead of being
          // refined forever.
          if (shrink && rejectCount < 10 && std::fabs(v1.step) >= minStep) {
            v1.value = remembered;
            ++rejectCount;
            v1.step *= ratio;
            if (std::fabs(v1.step) < minStep) v1.step = std::copysign(minStep, v1.enteredStep);
            RestoreAcceptedState();
            rejected = true;
          } else {
            if (grow && accepted > 2) {
              v1.step *= ratio;
              // The entered step is the upper bound for automatic steps.
              if (std::fabs(v1.step) > std::fabs(v1.enteredStep)) v1.step = v1.enteredStep;
            }
            rejectCount = 0;
          }
        } else if (v1.method == kDcAuto && accepted < 2) {
          // The first two points only fetch y, so that previousY is ready for the third.
          sink.FirstCurvePoint(point, &x, &y);
        }
        if (!rejected) {
          if ((r = sink.AcceptPoint(point))) break;
          if ((r = WriteSavedAnalysisPoint(v1.value, s.g_solution.data()))) break;
          ++accepted;
          previousY = y;
          if (v1.high != v1.low)
            Ui().ShowProgress(static_cast<int>((v1.value - v1.low) / (v1.high - v1.low) * 100.0));
          // Shifts from the oldest entry down, so no step is overwritten before it is copied.
          for (int i = 6; i >= 1; --i) s.g_timeStepHistory[i] = s.g_timeStepHistory[i - 1];
          s.g_timeStepHistory[0] = v1.step;
          s.g_timeStep = v1.step;
          RotateAcceptedState();
          AcceptMosfetHistory();
        }
      }
      if (PollRunKeyboard(nullptr, 6) == kKeyEscape) RequestRunStop();
      // A retry neither advances the list index nor asks for the end of the curve, as no point was
      // added.
      if (rejected) continue;
      v1.listIndex += 1;
      if (!MoreDcSweepValues(v1)) break;
    }
    if (r || stopped) break;
    v2.listIndex += 1;
  } while (MoreDcSweepValues(v2));
  (void)t;
  // An error that has already ended the run takes precedence over the user's stop.
  if (stopped && !r) r = kMsgStoppedByUser;
  return finish(r);
}

}  // namespace qv
