/*
 * Solves a circuit's operating point for a calculation and evaluates compiled expressions against
 * it. Begin suspends the transient kind's stepping, Monte Carlo and run options, compiles the
 * circuit and runs the transient driver; End closes the analysis and puts the options back.
 * Expressions are compiled after a successful Begin, since they take the current analysis kind,
 * and are then evaluated as often as needed. A file-wide counter tells the rest of the program
 * that such a context exists.
 */
#include "app/analysis_run_context.h"

#include "analysis/limits_fields.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/math_errors.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "plot/g2d_doc.h"
#include "plot/plot_compile_context.h"
#include "solver/transient_state.h"
#include "sweep/stepping_entry.h"

namespace qv {

namespace {
constexpr std::uint32_t kReadDeviceValues = 0x01;  // the outputs' devices keep their values
int g_currentContexts = 0;
}  // namespace

bool CalculationRunActive() { return g_currentContexts > 0; }

// The values are saved before they are cleared, so a second call without Restore between would
// save the cleared ones and lose the user's settings.
void SteppingSuspension::Suspend(int kind, CG2DDoc& analysis) {
  kind_ = kind;
  auto& entries = analysis.stepping.entries[static_cast<std::size_t>(kind)];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    stepFlags_[i] = entries[i].flags & kStepEnabled;
    entries[i].flags &= ~kStepEnabled;
  }
  monteCarlo_ = analysis.monteCarloOptions[static_cast<std::size_t>(kind)];
  analysis.monteCarloOptions[static_cast<std::size_t>(kind)] = 0;
  runOption_ = analysis.limits.kinds[static_cast<std::size_t>(kind)].runOption;
  analysis.limits.kinds[static_cast<std::size_t>(kind)].runOption = 0;
}

// Clears without saving: the values kept by Suspend stay the ones Restore puts back.
void SteppingSuspension::SuspendInstalled(CG2DDoc& analysis) {
  if (kind_ < 0) return;
  for (SteppingEntry& entry : analysis.stepping.entries[static_cast<std::size_t>(kind_)]) entry.flags &= ~kStepEnabled;
  analysis.monteCarloOptions[static_cast<std::size_t>(kind_)] = 0;
  analysis.limits.kinds[static_cast<std::size_t>(kind_)].runOption = 0;
}

void SteppingSuspension::Restore(CG2DDoc& analysis) {
  if (kind_ < 0) return;
  auto& entries = analysis.stepping.entries[static_cast<std::size_t>(kind_)];
  // Only the saved bit is added back, so other flag bits changed in the meantime survive.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].flags |= stepFlags_[i];
  analysis.monteCarloOptions[static_cast<std::size_t>(kind_)] = monteCarlo_;
  analysis.limits.kinds[static_cast<std::size_t>(kind_)].runOption = runOption_;
  kind_ = -1;
}

MessageId AnalysisRunContext::Begin(CCTDoc& document, double analysisNumber) {
  // A context still open must restore its options before Suspend reads them again.
  End();
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  suspension_.Suspend(kLimitsTransient, analysis);
  document_ = &document;
  // Counted before the compile, so CalculationRunActive already holds while RunAnalysis works.
  ++g_currentContexts;
  MessageId r = RunAnalysis(document, kLimitsTransient, false);
  if (r != kMsgOk) {
    // The run entry ended the analysis it could not prepare.
    document_ = nullptr;
    --g_currentContexts;
    suspension_.Restore(analysis);
    return kMsgAlreadyReported;
  }
  // The compile may have switched stepping on again, so this has to come after RunAnalysis and
  // before ExecuteRun.
  suspension_.SuspendInstalled(analysis);
  RunData().vars.analysis = analysisNumber;
  // The transient driver computes the operating point and nothing more, from zero, and
  // shows nothing of it.
  AnalysisKindLimits& transient = analysis.limits.kinds[kLimitsTransient];
  const int flags = transient.optionFlags, stateVariables = transient.stateVariables, hidden = analysis.hiddenRun;
  transient.optionFlags |= kOptionOperatingPoint | kOptionOperatingPointOnly;
  transient.stateVariables = kStateZero;
  analysis.hiddenRun = 1;
  r = analysis.ExecuteRun(kLimitsTransient);
  // Put back before the result is looked at, so a failed run leaves the transient limits unchanged
  // too.
  transient.optionFlags = flags;
  transient.stateVariables = stateVariables;
  analysis.hiddenRun = hidden;
  if (r != kMsgOk) {
    End();
    // A silent message keeps its own code for the caller; others become the already reported one.
    return IsSilentMessage(r) ? r : kMsgAlreadyReported;
  }
  return kMsgOk;
}

void AnalysisRunContext::End() {
  if (!document_) return;
  CCTDoc& document = *document_;
  // Cleared first, so a nested or repeated End returns at once and the counter drops once per
  // Begin.
  document_ = nullptr;
  --g_currentContexts;
  if (CurrentAnalysis().g_analysisKind >= 0) EndAnalysis(document, true);
  ClearCurrentCircuit();
  suspension_.Restore(AnalysisDocumentOf(document));
}

MessageId OutputExpression::Compile(const std::string& text, const CCTDoc& owner) {
  if (compiled_) FreeExpression(expression_);
  compiled_ = false;
  std::string normalized = text;
  NormalizeExpressionText(normalized);
  CompileContext context;
  InitPlotCompileContext(context, normalized, &expression_, CurrentAnalysis().g_analysisKind);
  context.owner = &owner;
  context.deviceFlagMask = kReadDeviceValues;
  const MessageId r = CompileExpression(context);
  if (r) return kMsgAlreadyReported;
  compiled_ = true;
  return kMsgOk;
}

MessageId OutputExpression::Evaluate(double* value) {
  if (!compiled_) return kMsgAlreadyReported;
  // Errors left by an earlier evaluation would otherwise be reported against this expression.
  ResetMathErrors();
  // The evaluator gets room for two numbers, of which the first is handed on; on an error the
  // caller's value stays untouched.
  double result[2] = {0.0, 0.0};
  if (MessageId r = EvaluateExpression(expression_, result)) return r;
  if (MessageId r = ReportMathError()) return r;
  *value = result[0];
  return kMsgOk;
}

OutputExpression::~OutputExpression() {
  if (compiled_) FreeExpression(expression_);
}

}  // namespace qv
