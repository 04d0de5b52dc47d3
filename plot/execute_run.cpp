// The run dispatcher of the 2D analysis document: the limits of the analysis kind are
// filled with their defaults and parsed into the driver's records, and the driver runs
// with the document as its RunSink (the transient once per retrace run).
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "analysis/default_limits.h"
#include "analysis/limits_parse.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_settings.h"
#include "core/clock_text.h"
#include "core/file_base.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "solver/dc_sweep.h"
#include "solver/saved_data.h"
#include "core/value_list.h"
#include "expr/compiler.h"
#include "expr/run_data.h"
#include "expr/math_errors.h"
#include "plot/distortion_setup.h"
#include "plot/distortion_titles.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/run_log.h"
#include "core/analysis_kind.h"
#include "core/paths.h"
#include "analysis/numeric_output.h"

namespace qv {
namespace {

constexpr int kStateRetrace = 3;
constexpr int kStringTransientAnalysis = 13984;  // + kind: the analysis window titles

// The run-time line: "<analysis title> <seconds>" appended to the kind's numeric output
// after a run, followed by the run's message text (its log: how the solver got there).
void WriteRunTimeLine(const CG2DDoc& doc, int kind, double seconds) {
  // Appended to the numeric output this run wrote (closed by the end of the run); none
  // when the output is off or was not made.
  if (seconds <= 0 || !doc.numericOutput[static_cast<std::size_t>(kind)].write) return;
  const std::string path = NumericOutputFileName(doc.CircuitPath(), kind);
  if (path.empty() || NumericOutputWriteFailure() || FileExists(path) != kMsgOk) return;
  errno = 0;
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (!out) {
    NoteNumericOutputWriteFailure(path, ErrnoToMessageId());
    return;
  }
  const bool written = std::fprintf(out, "\r\n%s %g\r\n%s", LoadStringShared(kStringTransientAnalysis + kind),
                                    seconds, RunLogData().g_runLogText.c_str()) >= 0;
  if (std::fclose(out) != 0 || !written) {
    const MessageId cause = ErrnoToMessageId();
    NoteNumericOutputWriteFailure(path, cause ? cause : kMsgWriteFailed);
  }
}

// The smallest and largest value of a number-list text; false when it holds none.
bool ListRange(const std::string& text, double& low, double& high) {
  int count = 0;
  MessageId error = kMsgOk;
  std::vector<double> values = ParseNumberList(text.c_str(), count, error);
  values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(std::max(count, 0))));
  if (error || values.empty()) return false;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  low = *lo;
  high = *hi;
  return true;
}

std::string FieldText(int field) {
  MessageId error = kMsgOk;
  return GetLimitsFieldText(field, &error);
}

}  // namespace

double CG2DDoc::ParseRunTemperature(int field) {
  double first = 27.0, second = 0.0, third = 0.0;
  int count = 0;
  if (ParseLimitsField(field, &first, &second, &third, &count) || count == 0) first = 27.0;
  PlotRun().g_runTemperature = first;
  return first;
}

bool CG2DDoc::ConfirmValueTableRows(int kind) const {
  const NumericOutputSettings& settings = numericOutput[static_cast<std::size_t>(kind)];
  if (valueTablePoints <= kMaxUnaskedValueRows || !settings.write || !settings.writeValues || Quiet()) return true;
  // A DC sweep beyond its own limit is refused by the driver, with the sweep named.
  if (kind == kLimitsDc && valueTablePoints >= kMaxDcSweepPoints) return true;
  // No, the safe answer, is the default (and the answer without a user to ask).
  return ReportMessage("ES", kMsgManyValueRows, kStyleYesNoDefaultNo, valueTablePoints) == kButtonYes;
}

MessageId CG2DDoc::ExecuteRun(int kind) {
  // The run owns the floating-point fault flags from here: whatever raised them before
  // (window code painting between the commands) is not the run's fault.
  ResetMathErrors();
  runStartClock = SecondsClock();
  // The run's message text, written after the run-time line: emptied once for the whole
  // run, so the first stepped case's line (logged before its run starts) stays.
  ClearRunLog();
  if (kind < 0 || kind >= kLimitsKindCount) return kMsgAlreadyReported;
  analysisKind = kind;
  CurrentAnalysis().g_analysisKind = kind;
  ChooseLimitsTemplate(limits, kind, probeState != 0, nullptr);
  // The defaults are derived again the same way each time: filling them is no change of
  // the user's (a run does not make the circuit ask to be saved).
  DefaultLimits(limits, kind);
  MessageId result = kMsgOk;
  switch (kind) {
    case kLimitsTransient: {
      runCount = 1;
      if (limits.kinds[kLimitsTransient].stateVariables == kStateRetrace && !Quiet() && probeState == 0) {
        SetRunAborted(false);
        double value = 1.0;
        ParseLimitsValue(kTranRetraceRuns, &value);
        runCount = ClampToInt(value);
      }
      lastRun = 0;
      runIndex = 0;
      if (runCount < 1) lastRun = 1;
      for (runIndex = 0; runIndex < runCount; ++runIndex) {
        if (runIndex == runCount - 1) lastRun = 1;
        if ((result = RunCases(kind, &CG2DDoc::RunTransientOnce))) break;
      }
      break;
    }
    case kLimitsAc: result = RunCases(kind, &CG2DDoc::RunAcOnce); break;
    case kLimitsDc: result = RunCases(kind, &CG2DDoc::RunDcOnce); break;
    default:
      // The amplitude entry (the 21st of the kind) is filled before the cases are counted:
      // each amplitude is a case of its own.
      if (SetUpDistortionLimits(*this, true) == kMsgOk && PrepareDistortionInput(*this) != kMsgOk) {
        result = kMsgAlreadyReported;
        break;
      }
      result = RunCases(kind, &CG2DDoc::RunDistortionOnce);
      PlaceDistortionTitles(*this);
      break;
  }
  runFinished = 1;
  if (circuit) {
    circuit->runDuration = SecondsClock() - runStartClock;
    if (!Quiet()) {
      WriteRunTimeLine(*this, kind, circuit->runDuration);
      // The same line and log after the circuit report of the Info page.
      AppendRunLogToInfoPage(kind, circuit->runDuration);
    }
  }
  return result;
}

MessageId CG2DDoc::RunCases(int kind, MessageId (CG2DDoc::*once)()) {
  RunCaseControl* control = GetRunCaseControl();
  // Hidden and background runs (the optimizer's trials) have their cases too; the dynamic
  // modes and probe runs run once.
  if (!control || probeState != 0 || LimitsGlobals().g_dynamicMode != kDynamicNone) return (this->*once)();
  int cases = 1;
  MessageId r = control->BeginCases(*this, kind, cases);
  if (r) return r;
  caseControl = control;
  runEnded = 0;
  // Ends the run that the earlier cases left open, with the failure.
  auto endOpenRun = [&](MessageId failure) {
    caseControl = nullptr;  // nothing of this case is left out
    moreCasesFollow = false;
    if (continuingRun && !runEnded) {
      sink_.EndRun(failure);
      return runResult;
    }
    return failure;
  };
  for (int i = 0; i < cases; ++i) {
    continuingRun = i > 0;
    moreCasesFollow = i + 1 < cases;
    caseClosed = false;
    if ((r = control->PrepareCase(*this, i))) {
      r = endOpenRun(r);
      break;
    }
    SavedData().continuingCase = continuingRun;  // the saved data file goes on from the last case
    r = (this->*once)();
    SavedData().continuingCase = false;
    if (runEnded) break;
    if (!caseClosed) {  // the driver did not run the case (a stop before it started)
      r = endOpenRun(r ? r : kMsgStoppedByUser);
      break;
    }
    r = kMsgOk;
    // With the run open, the other cases may go to worker processes.
    if (i == 0) {
      const int next = RunCasesInWorkers(cases, once, r);
      if (next >= cases) break;
      i = next - 1;
    }
  }
  caseControl = nullptr;
  continuingRun = moreCasesFollow = false;
  return control->EndCases(*this, r);
}

MessageId CG2DDoc::RunDistortionOnce() { return RunDistortion(*this); }

// Each run parses the limits afresh: a field that does not parse is reported once and
// ends the run when the driver hands over to the document.
MessageId CG2DDoc::RunTransientOnce() {
  ResetLimitVariables();
  SetRunAborted(false);
  const AnalysisKindLimits& k = limits.kinds[kLimitsTransient];
  TransientLimits t;
  double stop = 0.0, start = 0.0;
  int count = 0;
  ParseLimitsField(kTranTimeRange, &stop, &start, nullptr, &count);
  t.stopTime = stop;
  t.startTime = start;
  ParseLimitsValue(kTranMaxTimeStep, &t.maxTimeStep);
  t.pointCount = ParsePointCount(kTranPointCount);
  t.repeatedRun = runCount > 1;
  ParseRunTemperature(kTranTemperature);
  t.stateVariablesMode = k.stateVariables;
  t.flagWord = k.optionFlags;
  // A dynamic mode needs the operating point only.
  t.dynamicMode = LimitsGlobals().g_dynamicMode != kDynamicNone;
  valueTablePoints = t.pointCount;
  if (!ConfirmValueTableRows(kLimitsTransient)) return kMsgStoppedByUser;
  ExprRunVariables& v = RunData().vars;
  v.tmin = start;
  v.tmax = stop;
  transientLimits = t;
  limitsFailed = RunAborted();
  runEnded = 0;
  const MessageId r = RunTransient(transientLimits, sink_);
  return runEnded ? runResult : r;
}

MessageId CG2DDoc::RunAcOnce() {
  ResetLimitVariables();
  SetRunAborted(false);
  const AnalysisKindLimits& k = limits.kinds[kLimitsAc];
  AcLimits a;
  a.stepMethod = limits.acSweepMethod;
  a.frequencyRange = FieldText(kAcFrequencyRange);
  a.pointCount = FieldText(kAcPointCount);
  ParseLimitsValue(kAcMaxChange, &a.maxChangePercent);
  a.operatingPoint = (k.optionFlags & kOptionOperatingPoint) != 0;
  a.temperature = ParseRunTemperature(kAcTemperature);
  a.newOperatingPoint = true;
  // Dynamic AC solves the frequencies of its own list.
  if (LimitsGlobals().g_dynamicMode == kDynamicAc) {
    a.stepMethod = kAcList;
    a.frequencyRange = limits.dynamicAcFrequencies;
  }
  valueTablePoints = ParsePointCount(kAcPointCount);
  if (!ConfirmValueTableRows(kLimitsAc)) return kMsgStoppedByUser;
  // The frequency range is known before the run so that "FMAX" and "FMIN" mean something
  // to the plot ranges; the driver reports a range that does not parse.
  ExprRunVariables& v = RunData().vars;
  double low = 0.0, high = 0.0;
  if (a.stepMethod == kAcList) {
    if (ListRange(a.frequencyRange, low, high)) v.fmin = low, v.fmax = high;
  } else {
    int count = 0;
    MessageId error = kMsgOk;
    const std::vector<double> values = ParseNumberList(a.frequencyRange.c_str(), count, error);
    if (!error && count >= 1 && !values.empty()) {
      v.fmax = values[0];
      v.fmin = count >= 2 && values.size() >= 2 ? values[1] : values[0];
    }
  }
  acLimits = a;
  acSweep = AcSweepRecord{};
  limitsFailed = RunAborted();
  runEnded = 0;
  const MessageId r = RunAc(acLimits, acSweep, sink_);
  return runEnded ? runResult : r;
}

MessageId CG2DDoc::RunDcOnce() {
  ResetLimitVariables();
  SetRunAborted(false);
  DcSweepRecord d;
  d.variables[0].method = limits.dcSweep1Method;
  d.variables[0].name = FieldText(kDcName1);
  d.variables[0].range = FieldText(kDcRange1);
  d.variables[1].method = limits.dcSweep2Method;
  d.variables[1].name = FieldText(kDcName2);
  d.variables[1].range = FieldText(kDcRange2);
  ParseLimitsValue(kDcMaxChange, &d.maxChangePercent);
  // Values compiled from TEMP follow a swept temperature only through a compile per point.
  d.valuesDependOnRun = modelValuesDependOnRun || analysisNumbersDependOnRun;
  ParseRunTemperature(kDcTemperature);
  valueTablePoints = ParsePointCount(kDcPointCount);
  if (!ConfirmValueTableRows(kLimitsDc)) return kMsgStoppedByUser;
  DcSweepVariable first = d.variables[0];
  if (ParseDcSweepRange(first) == kMsgOk) {
    RunData().vars.dcmin = first.low;
    RunData().vars.dcmax = first.high;
  }
  dcSweep = d;
  limitsFailed = RunAborted();
  runEnded = 0;
  const MessageId r = RunDcSweep(dcSweep, sink_);
  return runEnded ? runResult : r;
}

}  // namespace qv
