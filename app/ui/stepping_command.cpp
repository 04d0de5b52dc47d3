/*
 * Runs the Stepping dialog on the current circuit's entries for the current analysis kind, then
 * applies what a written result means for that circuit: Monte Carlo gives way to stepping and the
 * document becomes dirty.
 */
#include "app/ui/stepping_command.h"

#include "app/run_entry.h"
#include "app/stepping_choices.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "plot/ui/stepping_dialog.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

bool g_steppingOpen = false;  // one Stepping command at a time

}  // namespace

bool RunSteppingCommand(QWidget* parent, int firstTab) {
  auto* circuit = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
  const int kind = CurrentAnalysis().g_analysisKind;
  if (!circuit || kind < 0 || kind >= kSteppingKindCount || g_steppingOpen ||
      PlotRun().g_runActive) return false;
  // Set only after the refusals above, so a call refused during an open dialog does not clear that
  // dialog's mark.
  g_steppingOpen = true;
  CG2DDoc& analysis = AnalysisDocumentOf(*circuit);
  bool anyStepped = false;
  const bool written =
      RunSteppingDialog(analysis.stepping, kind, SteppingChoicesOf(analysis, kind), firstTab, parent, &anyStepped);
  g_steppingOpen = false;
  // Closing without writing still counts as run, but leaves the circuit's dirty state alone.
  if (!written) return true;
  // Stepping and Monte Carlo exclude each other: a stepped entry switches Monte Carlo off.
  if (anyStepped && kind < static_cast<int>(analysis.monteCarloOptions.size()))
    analysis.monteCarloOptions[static_cast<std::size_t>(kind)] &= ~kMonteCarloOn;
  circuit->SetDirty(1);
  return true;
}

}  // namespace qv
