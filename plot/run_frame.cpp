// The run hooks of the 2D analysis document: the start of a run, every run branch, every
// accepted point, the end of each branch and the end of the run, and the RunSink that
// calls them in their order for the analysis drivers.
#include <cmath>
#include <cstdint>

#include "analysis/limits_parse.h"
#include "core/clock_text.h"
#include "core/last_error.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "expr/device_read_flags.h"
#include "expr/evaluator.h"
#include "expr/math_errors.h"
#include "expr/run_data.h"
#include "expr/running_functions.h"
#include "models/temperature_update.h"
#include "models/transmission_lines.h"
#include "netlist/builders/device_expressions.h"
#include "plot/case_workers.h"
#include "plot/data_point_reduction.h"
#include "plot/difference_errors.h"
#include "plot/digital_states_read.h"
#include "plot/fft_preparation.h"
#include "plot/g2d_doc.h"
#include "plot/numeric_output_devices.h"
#include "plot/run_random_values.h"
#include "plot/run_step.h"
#include "plot/saved_data_settings.h"
#include "plot/watch_values.h"
#include "plot/run_state.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "core/analysis_kind.h"
#include "solver/run_log.h"

namespace qv {
namespace {

constexpr MessageId kMsgCheckNumericOutput = 13590;
constexpr double kValueLimit = 1e50;
constexpr double kStoredLogZero = 1e-50;
constexpr std::uint32_t kRecordValuesFlags = 0x03;  // all but bit 4 (devices record values)
// The run events of the running functions (UpdateRunningExpressions).
constexpr int kRunEventDelayBreakpoints = 1;
constexpr int kRunEventReset = 2;
constexpr int kRunEventCommit = 3;
constexpr int kRunEventDelayRecord = 4;

double AxisValue(double re, double im, bool linear) {
  double value = im != 0.0 ? std::hypot(re, im) : re;
  if (value > kValueLimit) value = kValueLimit;
  if (value < -kValueLimit) value = -kValueLimit;
  if (!linear && value <= 0.0) value = kStoredLogZero;
  return value;
}

double Clamped(double value) { return value > kValueLimit ? kValueLimit : value < -kValueLimit ? -kValueLimit : value; }

// The state a digital curve's Y value stands for: the value held to 0 .. 2^32 - 1, whole.
std::int64_t DigitalCurveState(double y) {
  if (!(y > 0.0)) return 0;
  return y >= 4294967295.0 ? 4294967295LL : static_cast<std::int64_t>(y);
}

}  // namespace

bool CG2DDoc::Quiet() const {
  return LimitsGlobals().g_dynamicMode != kDynamicNone || backgroundRun != 0 || hiddenRun != 0;
}

MessageId CG2DDoc::BeginRun() {
  PlotRunState& run = PlotRun();
  // Fault flags left by anything before the run (the windows' own arithmetic) are not its.
  ResetMathErrors();
  MessageId result = kMsgOk;
  const std::size_t kind = static_cast<std::size_t>(analysisKind);
  if (monteCarloOptions[kind] & 0x1000) {
    MessageId error = kMsgOk;
    const double seed = monteCarloSeed[kind].empty() ? 0.0 : EvaluateNumberText(monteCarloSeed[kind].c_str(), &error);
    monteCarloSeedValue = error ? 0 : ClampToInt(seed);
  }
  ++run.g_activeRunCount;
  run.g_runActive = 1;
  FreePlotData();
  SetRunAborted(false);
  const int runOption = limits.kinds[kind].runOption;
  runStoreOption = probeState == 1 ? 1 : probeState == 3 ? 2 : runOption;
  PrepareSavedDataForRun(*this, analysisKind, runStoreOption);
  RunData().vars.frequency = 0.0;
  if (!Quiet() && windowKind != kWindowFilterResponse && windowKind != kWindowAttributePlot) {
    result = OpenNumericOutput();
    // The failure was reported with the file's name and its cause.
    if (result && NumericOutputWriteFailure()) result = kMsgAlreadyReported;
  }
  ClearRunStopRequest();
  return result;
}

void CG2DDoc::ResetRunState() {
  PlotRunState& run = PlotRun();
  RunKeyboard().g_runPendingKey = 0;  // an earlier Esc press is not seen
  // Devices keep their values for the displays only where something reads them.
  const bool record = analysisKind == kLimitsDc || LimitsGlobals().g_dynamicMode != kDynamicNone || hiddenRun;
  if (!record) MaskDeviceFlags(kRecordValuesFlags);
  // The operating point report lists every device's currents and powers: the devices
  // compute them during the operating point (the report clears the request).
  if (analysisKind == kLimitsTransient || analysisKind == kLimitsAc) {
    const NumericOutputSettings& output = numericOutput[static_cast<std::size_t>(analysisKind)];
    if (output.write && output.writeOperatingPoint) {
      SetDeviceFlags(kReportDeviceFlag);
      if (!OwnAllDevicePowers()) ReportMessage("E", kMsgOutOfMemory);
    }
  }
  run.g_runWarningsPending = 0;
  runStepped = 0;
  NumericOutput().g_numericOutputMessagesWritten = false;
  run.g_runStartSeconds = SecondsClock();
  run.g_lastRunKey = 0;
  run.g_temperatureStepped = 0;
  run.g_branchCounter = run.g_currentBranchNumber = 0;
  run.g_enginePointCounter = 0;
  run.g_runStopFlag = 0;
  ++run.g_runNumber;
  ResetLastPoints();
  if (LimitsGlobals().g_dynamicMode == kDynamicNone) ResetRuns();
  bannerWritten.clear();
  cursorStepMode = kCursorStepDefault;
  activeCursor = 0;
  cursorFunction = kCursorFunctionDefault;
  ResetMathErrors();
  breakpointBranch = -1;
  ResetRunStep();
  // The run's expressions: the panels' and the compiled circuit's.
  runningExpressions.panels.clear();
  for (auto& panel : panels)
    runningExpressions.panels.push_back({{&panel->xExpression}, {&panel->yExpression}});
  runningExpressions.circuitExpressions = CompiledDeviceExpressions();
  UpdateRunningExpressions(runningExpressions, kRunEventReset);
  BeginRunRandomValues(runningExpressions, analysisKind);
}

MessageId CG2DDoc::BeginRunBranch() {
  PlotRunState& run = PlotRun();
  run.g_currentBranchNumber = ++run.g_branchCounter;
  run.g_branchPointIndex = -1;
  ApplyModelParameters(models);
  if (caseControl)
    if (MessageId r = caseControl->ApplyCaseValues(*this)) return r;
  runStepped = runStepped || run.g_steppingActive;
  BeginBranchRandomValues();
  double temperature = run.g_runTemperature;
  RunData().vars.temperature = temperature;
  if (MessageId r = UpdateModelTemperatures(temperature)) return r;
  if (MessageId r = UpdateDeviceTemperatures(temperature)) return r;
  return kMsgOk;
}

MessageId CG2DDoc::EvaluatePointValues() {
  const ExprRunVariables& vars = RunData().vars;
  MathErrorState& math = MathErrors();
  for (int axis = kAxisX; axis <= kAxisY; ++axis) {
    for (auto& p : panels) {
      PlotPanel& panel = *p;
      CompiledExpression& expression = axis == kAxisX ? panel.xExpression : panel.yExpression;
      for (std::size_t i = 0; i < panel.importCurves[axis].size() && i < panel.importRecords[axis].size(); ++i)
        InterpolateImportedCurve(panel.importCurves[axis][i], analysisVariable, panel.importRecords[axis][i].value);
      // The value's two parts travel in registers: a pair written as two doubles and read
      // back as one (the copies below) would wait for the stores at every point.
      double re = 0.0, im = 0.0;
      if (ReadPointerOperand(expression, axis == kAxisY && expression.IsWholeWaveform(), re, im)) {
        math.g_mathErrorCode = 0;
      } else {
        double value[2] = {0.0, 0.0};
        if (MessageId r = EvaluateExpression(expression, value, axis == kAxisY ? &panel.waveform : nullptr)) {
          const std::string& text = axis == kAxisX ? panel.xText : panel.yText;
          ReportMessage("PLtE", nullptr, 1, text.c_str(), r);
          PlotRun().g_runStopFlag = 1;
          return kMsgAlreadyReported;
        }
        re = value[0];
        im = value[1];
      }
      if (axis == kAxisX) {
        // The bare F of a time-domain run (or T of an AC run) is the run's own variable.
        if (panel.xLetter == 'F' && (analysisKind == kLimitsTransient || analysisKind == kLimitsDistortion))
          re = vars.time, im = 0.0;
        else if (panel.xLetter == 'T' && analysisKind == kLimitsAc)
          re = vars.frequency, im = 0.0;
      }
      panel.expressionValues[axis * 2] = re;
      panel.expressionValues[axis * 2 + 1] = im;
      if (panel.digital && axis == kAxisY)
        panel.plotValue[axis] = re;
      else if (panel.digital)
        panel.plotValue[axis] = Clamped(re);
      else
        panel.plotValue[axis] = AxisValue(re, im, panel.linear[axis] != 0);
      if (axis == kAxisY && panel.plotType != kPlotRectangular) {
        panel.plotValue[kAxisX] = re;
        panel.plotValue[kAxisY] = im;
      }
    }
  }
  return kMsgOk;
}

MessageId CG2DDoc::StorePanelPoint(PlotPanel& panel, bool forced) {
  const PlotRunState& run = PlotRun();
  const int every = displayEvery[static_cast<std::size_t>(analysisKind)];
  if (!panel.digital && run.g_branchPointIndex > 0 && every > 1 && run.g_enginePointCounter % every != 0 && !forced) {
    panel.pending = 1;
    return kMsgOk;
  }
  panel.pending = 0;
  if (caseRecorder) caseRecorder->StorePoint(*this, panel);
  // A digital curve holds one state per instant: a new state at the time of the last
  // stored point of the branch takes that point's place.
  const bool overwrite = panel.digital && !panel.branchStarts.empty() && panel.lastPoint >= panel.branchStarts.back() &&
                         panel.plotValue[kAxisX] == panel.lastStoredX;
  if (overwrite) {
    --panel.lastPoint;
    panel.branchEnds.back() = panel.lastPoint;
  }
  if (!AdvanceBranchIndex(panel)) return kMsgOk;  // the store degrades to keeping nothing more
  const int index = panel.lastPoint;
  panel.lastStoredX = panel.plotValue[kAxisX];
  SetPointValue(panel.xColumn, index, &panel.plotValue[kAxisX]);
  SetPointValue(panel.yColumn, index, &panel.plotValue[kAxisY]);
  if (analysisKind == kLimitsAc) {
    const double values[6] = {panel.expressionValues[0], panel.plotValue[kAxisX], panel.plotValue[kAxisY],
                              panel.expressionValues[1], panel.expressionValues[2], panel.expressionValues[3]};
    for (int i = 0; i < 6; ++i) SetPointValue(panel.acColumns[i], index, &values[i]);
  }
  if (!panel.digital) SetPointValue(0, index, &analysisVariable);
  if (store.Failed()) {
    // The point did not fit whole (a column had no room): it is none of the curve's points
    // (a point it was to replace keeps its place).
    if (overwrite) return kMsgOk;
    --panel.lastPoint;
    if (!panel.branchEnds.empty()) panel.branchEnds.back() = panel.lastPoint;
    return kMsgOk;
  }
  panel.hasData = 1;
  return kMsgOk;
}

void CG2DDoc::StorePoints(bool forced) {
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    if (forced) {
      // The end of a branch: held-back analog points, and every digital curve's last state
      // at the branch's last time.
      if (panel.pending || panel.digital) StorePanelPoint(panel, true);
      continue;
    }
    if (panel.skipNextStore) {
      panel.skipNextStore = 0;
      continue;
    }
    // A digital curve takes a point only where its state changes (every digital change of
    // the circuit is an accepted point, most of them of other nodes).
    if (panel.digital) {
      const std::int64_t state = DigitalCurveState(panel.plotValue[kAxisY]);
      if (state == panel.lastDigitalState) continue;
      panel.lastDigitalState = state;
    }
    StorePanelPoint(panel, false);
  }
}

void CG2DDoc::AcceptPoint() {
  if (LimitsGlobals().g_dynamicMode != kDynamicNone && !hiddenRun) return;
  const int branchPoint = PlotRun().g_branchPointIndex;
  if (caseRecorder) caseRecorder->AcceptPoint(*this, branchPoint);
  for (auto& panel : panels) panel->UpdateDataExtent(panel->lastPoint, branchPoint);
}

void CG2DDoc::OnRunPoint(int& stop, MessageId& error, int outputPoint, int& derivedDone) {
  (void)stop;
  (void)error;
  derivedDone = 0;
  if (LimitsGlobals().g_dynamicMode != kDynamicNone) return;
  StorePoints(true);
  ReportDifferenceErrors(*this, true);
  UpdateRunningExpressions(runningExpressions, kRunEventCommit);
  if (analysisKind != kLimitsDc && PrepareFftCurves(*this) < 0) PlotRun().g_runStopFlag = 1;
  if (hiddenRun || !numericOutput[static_cast<std::size_t>(analysisKind)].write) return;
  // A worker's tables go into its recording with the state they were written from.
  if (caseRecorder) {
    caseRecorder->ValueTables(*this, outputPoint);
    return;
  }
  AutoScaleFromData(false);
  WriteValueTables(outputPoint);
}

MessageId CG2DDoc::EndRun(MessageId error) {
  PlotRunState& run = PlotRun();
  if (error == kMsgOk) error = ReportMathError();
  ResetMathErrors();
  // The watch values at the end of every run, then the breakpoints go.
  UpdateWatchValues(*this);
  FreeBreakpoints();
  ResetMathErrors();
  // The device expressions go with the devices at the end of the analysis.
  EndRunRandomValues();
  runningExpressions.circuitExpressions.clear();
  if (error == kMsgOutOfMemory || RunAborted()) FreePlotData();
  run.g_runEndSeconds = SecondsClock();
  run.g_monteCarloStatisticsReady = 0;
  if (!IsSilentMessage(error)) {
    ReportMessage("dE", nullptr, error);
    error = kMsgAlreadyReported;
  }
  if (run.g_runWarningsPending || NumericOutput().g_numericOutputMessagesWritten)
    ReportMessage("PE", nullptr, kMsgCheckNumericOutput);
  FreeTransmissionLineHistories();
  if (probeState == 3) probeState = 5;
  if (run.g_runActive) --run.g_activeRunCount;
  run.g_runActive = 0;
  const bool quiet = Quiet();
  // Curves of more than a million points: the user may keep every n-th point only.
  if (!quiet && (error == kMsgOk || error == kMsgStoppedByUser) && !RunAborted()) ReduceDataPointsQuery(*this);
  if (!quiet && (error == kMsgOk || error == kMsgStoppedByUser) && probeState != 1 && !RunAborted())
    AutoScaleFromData(true);
  if (!quiet) {
    const NumericOutputSettings& settings = numericOutput[static_cast<std::size_t>(analysisKind)];
    if (settings.write && NumericOutputOpen()) {
      std::vector<NumericOutputWarning> warnings = ModelWarningsForOutput();
      WriteTemperatureWarnings(NumericOutputFile(), warnings);
    }
    CloseNumericOutput();
    // How the solver got there, for the circuit's Info page.
    AppendRunLogToInfoPage(analysisKind, run.g_runEndSeconds - runStartClock);
  }
  runEnded = 1;
  return error;
}

void CG2DDoc::StartCurveBranch(double dcSource2) {
  if (!branchOpen) return;
  // Each value of a DC sweep's second variable has a table of its own in an imported file.
  auto importBranch = [&](const BranchRecord& record) {
    if (analysisKind != kLimitsDc || limits.dcSweep2Method == kSweepNone) return;
    if (LoadImportCurves(record) != kMsgOk) RequestRunStop();
  };
  if (BranchCount() > 0 && (panels.empty() || BranchPointCount(0, BranchCount() - 1) == 0)) {
    store.branches.back().dcSource2 = dcSource2;
    if (caseRecorder) caseRecorder->SecondSweepValue(*this, dcSource2);
    importBranch(store.branches.back());
    return;
  }
  CloseBranch();
  PlotRunState& run = PlotRun();
  run.g_currentBranchNumber = ++run.g_branchCounter;
  run.g_branchPointIndex = -1;
  BranchRecord record;
  record.temperature = run.g_runTemperature;
  if (caseControl) caseControl->DescribeBranch(*this, record);  // the case's stepped values
  record.dcSource2 = dcSource2;
  if (caseRecorder) caseRecorder->Branch(*this, record);
  StartBranch(record);
  branchOpen = true;
  WriteNumericOutput(0, 0);
  importBranch(record);
  NotifyWindow(WindowEvent::BranchStarted);
}

void CG2DDoc::CloseBranch() {
  if (!branchOpen) return;
  branchOpen = false;
  int stop = 0, derived = 0;
  MessageId error = kMsgOk;
  OnRunPoint(stop, error, valueTablePoints, derived);
  if (caseRecorder) caseRecorder->BranchClosed();
  NotifyWindow(WindowEvent::BranchEnded);
  if (stop || PlotRun().g_runStopFlag) RequestRunStop();
}

// ---- The drivers' side

MessageId G2DRunSink::BeginRun(RunKind) {
  CG2DDoc& d = doc_;
  if (d.continuingRun) {
    // A further case of an open run: one more branch of the same store and output.
    d.firstPointSeen = false;
    MessageId r = d.BeginRunBranch();
    if (!r) {
      BranchRecord record;
      record.temperature = PlotRun().g_runTemperature;
      d.caseControl->DescribeBranch(d, record);
      if (d.caseRecorder) d.caseRecorder->Branch(d, record);
      d.StartBranch(record);
      d.branchOpen = true;
      r = d.LoadImportCurves(record);
      d.NotifyWindow(CG2DDoc::WindowEvent::BranchStarted);
    }
    return r;
  }
  d.branchOpen = false;
  d.firstPointSeen = false;
  d.runEnded = 0;
  d.runResult = kMsgOk;
  MessageId r = d.BeginRun();
  if (!r && d.limitsFailed) r = kMsgAlreadyReported;
  if (!r) {
    d.BuildPlotPanels(true, false);
    if (RunAborted()) r = kMsgAlreadyReported;
  }
  // A breakpoint that does not compile is reported and disabled; the run does not start.
  if (!r) r = d.CompileBreakpoints();
  if (!r) d.ResetRunState();
  if (!r && d.NotifyWindow(CG2DDoc::WindowEvent::RunStarted)) r = kMsgAlreadyReported;
  if (!r) r = d.BeginRunBranch();
  if (!r) {
    BranchRecord record;
    record.temperature = PlotRun().g_runTemperature;
    if (d.caseControl) d.caseControl->DescribeBranch(d, record);
    d.StartBranch(record);
    d.branchOpen = true;
    r = d.LoadImportCurves(record);
    d.NotifyWindow(CG2DDoc::WindowEvent::BranchStarted);
  }
  return r;
}

void G2DRunSink::BeginBranch(const RunPoint& first) { doc_.StartCurveBranch(first.sweep2); }

MessageId G2DRunSink::AcceptPoint(const RunPoint& point) {
  CG2DDoc& d = doc_;
  if (!d.branchOpen) return kMsgAlreadyReported;
  if (MessageId r = d.BindPoint(point)) return r;
  if (!d.firstPointSeen) {
    d.firstPointSeen = true;
    // The operating point report follows the operating point: an AC run always has one,
    // a transient run when it solved one, a DC sweep never.
    const int flags = d.limits.kinds[static_cast<std::size_t>(d.analysisKind)].optionFlags;
    const int report = d.analysisKind == kLimitsAc ||
                       (d.analysisKind == kLimitsTransient && (flags & (kOptionOperatingPoint | kOptionOperatingPointOnly)));
    d.WriteNumericOutput(report, 0);
  }
  PlotRunState& run = PlotRun();
  ++run.g_enginePointCounter;
  ++run.g_branchPointIndex;
  // Every branch (a case, a temperature, a curve of the second DC variable) starts its
  // running integrals, differences and phases afresh from its own first point.
  if (run.g_branchPointIndex == 0) {
    UpdateRunningExpressions(d.runningExpressions, kRunEventReset);
    d.runningPointWork = AcceptedPointWork(d.runningExpressions);
    d.differenceCurves = HasDifferenceCurves(d);
    FindDigitalStatesRead(d);
  }
  if (MessageId r = d.EvaluatePointValues()) return r;
  d.StorePoints(false);
  // A store that could not grow ends the run: what is stored so far is kept and printed.
  if (d.store.Failed()) return d.store.Failure();
  d.AcceptPoint();
  d.NotifyWindow(CG2DDoc::WindowEvent::PointAccepted);
  if (d.differenceCurves) ReportDifferenceErrors(d);
  // The point is accepted: the running functions take it into their history, and DELAY
  // keeps the time-domain values it looks back on.
  const int work = d.runningPointWork;
  if (work & kPointCommit) UpdateRunningExpressions(d.runningExpressions, kRunEventCommit);
  if ((work & kPointDelayRecord) && point.kind == RunKind::Transient)
    UpdateRunningExpressions(d.runningExpressions, kRunEventDelayRecord);
  if (work & kPointExtremes) CommitRunningExtremes(d.runningExpressions);
  // The watch window and the breakpoints see the accepted point; a breakpoint may pause here.
  return AfterAcceptedPoint(d);
}

const std::vector<const void*>* G2DRunSink::OnlyDigitalStatesRead() const {
  const PlotRunState& run = PlotRun();
  const CG2DDoc& d = doc_;
  if (!d.branchOpen || run.g_branchPointIndex < 0 || d.digitalStatesBranch != run.g_currentBranchNumber) return nullptr;
  return &d.digitalStatesRead;
}

void G2DRunSink::SetUpBreakpoints() { UpdateRunningExpressions(doc_.runningExpressions, kRunEventDelayBreakpoints); }

void G2DRunSink::EndRun(MessageId result) {
  CG2DDoc& d = doc_;
  d.CloseBranch();
  if (d.caseRecorder) {
    // A worker's case ends here: the run's own process decides what follows it.
    d.caseRecorder->EndCase(d, result);
    d.caseClosed = true;
    return;
  }
  d.FinishCase(result);
}

void CG2DDoc::FinishCase(MessageId result) {
  if (caseControl && !IsRunStopped() && caseControl->ContinueAfter(*this, result)) {
    if (moreCasesFollow) {
      caseClosed = true;
      return;
    }
    result = kMsgOk;  // a last case that was left out ends the run like the others
  }
  runResult = EndRun(result);
  NotifyWindow(CG2DDoc::WindowEvent::RunEnded, runResult);
}

MessageId CG2DDoc::BindPoint(const RunPoint& point) {
  ExprRunData& rd = RunData();
  ExprSolutionState& s = rd.solution;
  switch (point.kind) {
    case RunKind::Ac:
      analysisVariable = rd.vars.frequency = point.frequency;
      s.acSolution = const_cast<double*>(point.solution);
      return kMsgOk;
    case RunKind::DcSweep:
      analysisVariable = rd.vars.dcInput1 = point.sweep1;
      break;
    default:
      analysisVariable = rd.vars.time = point.time;
      break;
  }
  // Node operands point into the solution vector bound when the panels were compiled.
  if (point.solution != s.solution) {
    SetLastErrorText("The simulator's solution moved after the plot expressions were compiled.");
    ReportMessage("E", kMsgLastError);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

void CG2DDoc::BindRunData() {
  ExprRunData& rd = RunData();
  CurrentAnalysis().g_analysisKind = analysisKind;
  SolverState& s = Solver();
  if (SizeRunVectors() == kMsgOk) {
    rd.solution.solution = s.g_solution.data();
    rd.solution.acSolution = s.g_acSolution.data();
    rd.solution.size = s.g_equationCount + 1;
    rd.solution.exists = true;
    rd.solution.dcSolution = &s.g_dcSolution;
  }
}

}  // namespace qv
