#include "app/limits_write_back.h"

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
void ResetState() { g_state = LimitsWriteBackState{}; }
const bool g_registered = RegisterStateReset(&ResetState);

}  // namespace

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
  AnalysisWriteContext context;
  context.dialect = document.spiceDialect;
  context.circuit = Expansion().g_currentCircuitDoc;
  TextBuffer rewritten;
  rewritten.SetText(page->Text());
  if (MessageId r = WriteBackAnalysisLimits(rewritten, analysis.limits, &analysis.stepping, kind, context)) return r;
  RewriteMonteCarloStatement(rewritten, analysis, kind);
  if (rewritten.Text() == page->Text()) return kMsgOk;
  if (g_hooks.replaceText && g_hooks.replaceText(document, rewritten.Text(), kLimitsChangeLabel)) return kMsgOk;
  document.SaveTextPageUndo(0, kLimitsChangeLabel);
  page->SetText(rewritten.Text());
  document.MarkEdited();
  return kMsgOk;
}

}  // namespace qv
