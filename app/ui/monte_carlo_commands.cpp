/*
 * Runs the Monte Carlo options and statistics commands on the plot document of the current
 * circuit's current analysis. Each command repeats the test behind its enabled state before
 * acting, so calling it at the wrong time does nothing. The statistics path asks for an
 * expression, measures it over the runs, writes a report and opens it as text, returning an empty
 * path if any step before the opening fails.
 */
#include "app/ui/monte_carlo_commands.h"

#include "core/document_types.h"
#include "app/run_entry.h"
#include "app/ui/file_commands.h"
#include "circuit/cct_doc.h"
#include "circuit/io_doc.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "platform/doc_frames.h"
#include "plot/g2d_doc.h"
#include "plot/monte_carlo_options.h"
#include "plot/run_state.h"
#include "plot/ui/monte_carlo_dialog.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

CG2DDoc* CurrentAnalysisDocument() {
  auto* circuit = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
  const int kind = CurrentAnalysis().g_analysisKind;
  // The kind is also used as an index into the per-analysis options, so a value outside 0 to
  // kLimitsKindCount - 1 yields no document.
  if (!circuit || kind < 0 || kind >= kLimitsKindCount) return nullptr;
  return &AnalysisDocumentOf(*circuit);
}

// A paused run still counts as running, which keeps both commands disabled.
bool Running() { return PlotRun().g_runActive || PlotRun().g_runPaused; }

// The expression proposed the first time: the highest value of the first curve.
std::string& LastExpression() {
  static std::string expression;
  return expression;
}

}  // namespace

bool MonteCarloOptionsEnabled() { return CurrentAnalysisDocument() && !Running(); }

void RunMonteCarloOptionsCommand(QWidget* parent) {
  CG2DDoc* doc = CurrentAnalysisDocument();
  if (!doc || Running()) return;
  if (RunMonteCarloOptionsDialog(*doc, CurrentAnalysis().g_analysisKind, parent) && doc->circuit)
    doc->circuit->SetDirty(1);
}

bool MonteCarloStatisticsEnabled() {
  CG2DDoc* doc = CurrentAnalysisDocument();
  if (!doc || Running() || doc->PanelCount() == 0 || doc->BranchCount() < 1) return false;
  return (doc->monteCarloOptions[static_cast<std::size_t>(CurrentAnalysis().g_analysisKind)] & kMonteCarloOn) != 0;
}

std::string RunMonteCarloStatisticsCommand(QWidget* parent) {
  if (!MonteCarloStatisticsEnabled()) return {};
  // The enabled test above has already shown that the document exists and has a panel, so this
  // dereference and Panel(0) below are valid.
  CG2DDoc& doc = *CurrentAnalysisDocument();
  const int kind = CurrentAnalysis().g_analysisKind;
  std::string expression = LastExpression();
  // With V(1) as the first panel's y text, the proposal is High_Y(V(1),1).
  if (expression.empty()) expression = "High_Y(" + doc.Panel(0).yText + ",1)";
  if (!AskMonteCarloStatisticsExpression(expression, parent)) return {};
  // Stored before measuring, so an expression that fails is proposed again for correction.
  LastExpression() = expression;
  std::vector<double> values;
  if (MeasureMonteCarloRuns(doc, expression, values) != kMsgOk) return {};
  const std::string path = MonteCarloReportFileName(doc.CircuitPath(), kind);
  // A window already open on an older report makes way for the new one.
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    // A report window with unsaved edits is left open.
    if (io && io->PathName() == path && !io->IsDirty()) {
      CloseDocument(io);
      // The loop must end here, because the closed document's link to the next one can no longer
      // be relied on.
      break;
    }
  }
  if (!WriteMonteCarloReport(doc, kind, expression, values, path)) return {};
  OpenDocumentInWindow(path, kDocumentSpiceText);
  return path;
}

}  // namespace qv
