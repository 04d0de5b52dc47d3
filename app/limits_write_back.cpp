#include "app/limits_write_back.h"

#include "analysis/default_limits.h"
#include "app/monte_carlo_statement.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "core/state_registry.h"
#include "core/text_buffer.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/statements/statement_analysis_write.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr int kSpiceTextWindow = 2;

LimitsWriteBackHooks g_hooks;
LimitsWriteBackState g_state;

// The limits as the analysis began (read from the statements, defaults filled): what the
// user left unchanged is not written back.
struct LimitsAtStart {
  const CCTDoc* document = nullptr;
  int kind = -1;
  AnalysisLimitsData limits;
  SteppingTable stepping;
  // The Monte Carlo set-up the .MC statement is written from.
  int monteCarloOptions = 0, monteCarloZeroTolerance = 0;
  std::string monteCarloRuns, monteCarloSeed, reportWhen;
  bool SameMonteCarlo(const CG2DDoc& analysis) const {
    const auto k = static_cast<std::size_t>(kind);
    return analysis.monteCarloOptions[k] == monteCarloOptions && analysis.monteCarloZeroTolerance[k] == monteCarloZeroTolerance &&
           analysis.monteCarloRuns[k] == monteCarloRuns && analysis.monteCarloSeed[k] == monteCarloSeed &&
           analysis.reportWhen[k] == reportWhen;
  }
};
LimitsAtStart g_atStart;

void ResetState() {
  g_state = LimitsWriteBackState{};
  g_atStart = LimitsAtStart{};
}
const bool g_registered = RegisterStateReset(&ResetState);

// The circuit's text with the kind's statements written from the limits.
MessageId RewriteStatements(CCTDoc& document, const std::string& text, AnalysisLimitsData& limits, SteppingTable& stepping,
                            int kind, TextBuffer& rewritten) {
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  AnalysisWriteContext context;
  context.dialect = document.spiceDialect;
  context.circuit = Expansion().g_currentCircuitDoc;
  rewritten.SetText(text);
  if (MessageId r = WriteBackAnalysisLimits(rewritten, limits, &stepping, kind, context)) return r;
  RewriteMonteCarloStatement(rewritten, analysis, kind);
  return kMsgOk;
}

}  // namespace

void RememberAnalysisLimits(CCTDoc& document, int kind) {
  g_atStart = LimitsAtStart{};
  if (!document.analysisDocument || kind < 0 || kind > 3) return;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  g_atStart.document = &document;
  g_atStart.kind = kind;
  g_atStart.limits = analysis.limits;
  g_atStart.stepping = analysis.stepping;
  const auto k = static_cast<std::size_t>(kind);
  g_atStart.monteCarloOptions = analysis.monteCarloOptions[k];
  g_atStart.monteCarloZeroTolerance = analysis.monteCarloZeroTolerance[k];
  g_atStart.monteCarloRuns = analysis.monteCarloRuns[k];
  g_atStart.monteCarloSeed = analysis.monteCarloSeed[k];
  g_atStart.reportWhen = analysis.reportWhen[k];
  // A run fills the missing texts with their defaults: no change of the user's either.
  DefaultLimits(g_atStart.limits, kind);
}

LimitsWriteBackHooks& LimitsWriteBackHookTable() { return g_hooks; }

LimitsWriteBackState& LimitsWriteBack() {
  (void)g_registered;
  return g_state;
}

MessageId WriteBackAnalysisLimitsOf(CCTDoc& document, int kind) {
  // Only a circuit the user edits in a window gets its statements rewritten: batch lists,
  // the command line and the optimizer leave the files they run as they were.
  if (!g_hooks.replaceText || LimitsWriteBack().g_rewriteSuppressed || document.windowKind != kSpiceTextWindow || kind < 0 || kind > 3 ||
      !document.analysisDocument)
    return kMsgOk;
  TextBuffer* page = document.PageText(0);
  if (!page) return kMsgOk;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  TextBuffer rewritten;
  if (MessageId r = RewriteStatements(document, page->Text(), analysis.limits, analysis.stepping, kind, rewritten)) return r;
  if (rewritten.Text() == page->Text()) return kMsgOk;
  // Limits that say what they said when the analysis began keep the user's own statements:
  // leaving an analysis changes nothing the user did not change.
  if (g_atStart.document == &document && g_atStart.kind == kind && g_atStart.SameMonteCarlo(analysis)) {
    TextBuffer unchanged;
    if (RewriteStatements(document, page->Text(), g_atStart.limits, g_atStart.stepping, kind, unchanged) == kMsgOk &&
        unchanged.Text() == rewritten.Text())
      return kMsgOk;
  }
  if (g_hooks.replaceText && g_hooks.replaceText(document, rewritten.Text(), kLimitsChangeLabel)) return kMsgOk;
  document.SaveTextPageUndo(0, kLimitsChangeLabel);
  page->SetText(rewritten.Text());
  document.MarkEdited();
  return kMsgOk;
}

}  // namespace qv
