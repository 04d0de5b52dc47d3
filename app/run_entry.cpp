#include "app/run_entry.h"

#include "app/limits_write_back.h"
#include "app/preferences.h"
#include "app/user_sources.h"

#include "circuit/cct_doc.h"
#include "circuit/circuit_settings.h"
#include "core/report_message.h"
#include "core/clock_text.h"
#include "expr/math_errors.h"
#include "expr/run_data.h"
#include "devices/source_records.h"
#include "models/temperature_update.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expr_circuit.h"
#include "netlist/models/model_document.h"
#include "plot/distortion_setup.h"
#include "plot/g2d_doc.h"
#include "plot/plot_window_hooks.h"
#include "plot/run_state.h"
#include "solver/ac_run.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "solver/noise_sources.h"
#include "solver/solver_state.h"
#include "solver/sparse_matrix.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "core/analysis_kind.h"
#include "app/run_warnings.h"
#include "app/warning_sections.h"

namespace qv {
namespace {

RunEntryState g_runEntry;

// Window kinds of analysis documents that the run entry treats specially.
constexpr int kFilterResponseWindow = 9;
constexpr int kAttributePlotWindow = 10;

// Solver preparation of the transient and distortion kinds.
MessageId PrepareTransientSolver() {
  SolverState& s = Solver();
  s.g_nonConvergence.count = 0;
  s.g_dcSolution = 1;
  return InitSolverGlobals(true, s.g_operatingPointMatrix);
}

MessageId PrepareKind(CCTDoc& document, int kind) {
  switch (kind) {
    case 0:
      return PrepareTransientSolver();
    case 3:
      if (!HasDistortionInputSource()) {
        ReportMessage("E", kMsgNeedsSineSource);
        (void)document;
        return kMsgAlreadyReported;
      }
      return PrepareTransientSolver();
    default:
      return kMsgOk;  // AC and DC prepare their matrices in their drivers
  }
}

}  // namespace

MessageId PrepareSolverForKind(CCTDoc& document, int kind) { return PrepareKind(document, kind); }

RunEntryState& RunEntry() { return g_runEntry; }

CDoc* MakeAnalysisDocument(CCTDoc& circuit) {
  CG2DDoc* analysis = CreateAnalysisDocument();
  analysis->circuit = &circuit;
  // Optimizer values show in the preferences' format until the circuit file sets its own.
  analysis->optimizer.format = Preferences().optimizeFormat;
  return analysis;
}

CG2DDoc& AnalysisDocumentOf(CCTDoc& document) {
  if (!document.analysisDocument) document.analysisDocument = MakeAnalysisDocument(document);
  return *static_cast<CG2DDoc*>(document.analysisDocument);
}

void SetAnalysisKind(int kind, double number) {
  CurrentAnalysis().g_analysisKind = kind;
  RunData().vars.analysis = number;
}

MessageId CompileForRun(CCTDoc& document) {
  document.windowsAdjusted = 0;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  CircuitCompileData& data = CompileDataOf(document);
  data.analysisTarget.limits = &analysis.limits;
  data.analysisTarget.stepping = &analysis.stepping;
  data.analysisTarget.monteCarloFlags = &analysis.monteCarloOptions;
  data.analysisTarget.monteCarloRuns = &analysis.monteCarloRuns;
  data.analysisTarget.monteCarloSeed = &analysis.monteCarloSeed;
  data.analysisTarget.monteCarloZeroTolerance = &analysis.monteCarloZeroTolerance;
  data.analysisTarget.monteCarloReportWhen = &analysis.reportWhen;
  // .TF statements update the circuit's transfer function outputs and input source.
  data.analysisTarget.transferFunctionOutputs = &document.transferFunction.Outputs();
  data.analysisTarget.transferFunctionInput = document.transferFunction.inputSource;
  analysis.models = &data.models;
  // Every compile reads all the .MODEL statements again (a SPICE text's, a schematic's
  // text pages', the libraries'): the previous compile's entries would make each of them
  // a duplicate of itself (a second analysis of an unchanged circuit failed). Their
  // warnings go with them: kept, a second run listed each of them twice.
  data.models.ClearModels();
  Models().g_modelWarnings.clear();
  analysis.modelValuesDependOnRun = analysis.analysisNumbersDependOnRun = false;
  const MessageId result = CompileCircuitDocument(document, true);
  document.transferFunction.inputSource = data.analysisTarget.transferFunctionInput;
  document.lastCompileResult = result;
  return result;
}

MessageId DispatchAnalysis(CCTDoc& document, int kind) {
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  ResetLimitVariables();
  double number = kind;
  if (g_runEntry.dynamicMode) number = kind == 0 ? 5 : 4;
  SetAnalysisKind(kind, number);
  Solver().g_runPhase = 1;

  auto fail = [&](MessageId result) {
    if (!IsSilentMessage(result)) ReportMessage("E", result);
    EndAnalysis(document, true);
    ClearCurrentCircuit();
    analysis.CloseNumericOutput();
    return IsSilentMessage(result) ? result : kMsgAlreadyReported;
  };

  MessageId result = CompileForRun(document);
  if (result != kMsgOk) return fail(result);

  const bool special = analysis.windowKind == kFilterResponseWindow;
  if (!special) {
    analysis.LoadKindSettings(kind);
    Solver().g_integrationOrder = 1;
    // A hidden run (the IBIS coefficient solver's) shows nothing and writes no output.
    // An output that cannot be created stops the run here, reported once with its cause.
    if (!analysis.hiddenRun && analysis.OpenNumericOutput() != kMsgOk) {
      analysis.StoreKindSettings(kind);
      return fail(kMsgAlreadyReported);
    }
    CG2DDoc::ApplyModelParameters(analysis.models);
    double temperature = 27.0;
    result = UpdateModelTemperatures(temperature);
    if (result == kMsgOk) result = UpdateDeviceTemperatures(temperature);
  }
  if (result == kMsgOk) result = PrepareKind(document, kind);
  if (result != kMsgOk) {
    analysis.StoreKindSettings(kind);
    return fail(result);
  }

  // Model warnings of the compile go to the numeric output at once.
  if (!special && !g_runEntry.dynamicMode && !Models().g_modelWarnings.empty() &&
      analysis.windowKind != kAttributePlotWindow)
    analysis.WriteNumericOutput(0, 0);
  analysis.CloseNumericOutput();
  return kMsgOk;
}

MessageId RunAnalysis(CCTDoc& document, int kind, bool probe) {
  // The analysis owns the floating-point fault flags from its start (see ExecuteRun).
  ResetMathErrors();
  const double start = SecondsClock();
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  MakeCurrent(document);
  ClearRunWarnings(document);  // the compile reads the circuit's .WARNING statements again
  analysis.probeMode = probe ? 1 : 0;
  g_runEntry.pendingHelpContext = 0;
  const MessageId result = DispatchAnalysis(document, kind);
  if (result == kMsgOk) RememberAnalysisLimits(document, kind);
  // The statements were read again: titles no warning has any more lose their place.
  if (result == kMsgOk) FreeUnusedWarningSlots(document);
  // A kind that was run keeps its limits, rows and watch lines in the circuit file.
  if (result == kMsgOk && kind >= 0 && kind < kLimitsKindCount)
    analysis.limits.kinds[static_cast<std::size_t>(kind)].present = true;
  g_runEntry.pendingHelpContext = 0;
  document.runDuration = SecondsClock() - start;
  document.runDuration2 = 0;
  return result;
}

void EndAnalysis(CCTDoc& document, bool noWriteBack) {
  if (document.analysisDocument && PlotWindowHookTable().analysisEnded)
    PlotWindowHookTable().analysisEnded(AnalysisDocumentOf(document));
  const int kind = CurrentAnalysis().g_analysisKind;
  // The limits the user left go back into a SPICE text's analysis statements.
  if (!noWriteBack && !g_runEntry.dynamicMode) {
    const MessageId r = WriteBackAnalysisLimitsOf(document, kind);
    if (r != kMsgOk) ReportMessage("E", r);
  }
  if (kind == 0 || kind == 3) EndAnalysisCleanup();
  if (kind == 1) {
    AbortAcRun();
    FreeNoiseSources();
  }
  if (document.analysisDocument) AnalysisDocumentOf(document).DeleteEmptyNumericOutput();
  FreeSecondaryMatrices();
  FreeSimulationData();
  ForgetCompiledDeviceExpressions();  // the devices owned them
  ForgetUserSourceWaveforms();
  // The matrices keep freed blocks for the next run of the analysis; leaving the
  // analysis gives that memory back.
  sparse_memory::ReleaseKept();
  WithdrawCircuitFromExpressions();
  SetAnalysisKind(-1, -1.0);
}

}  // namespace qv
