/*
 * Connects a run in the analysis document with the plot window and holds the defaults for new plot
 * documents. NotifyWindow turns run events into calls through the hook table, doing the panel,
 * label and title work that belongs before them. A hook that is not installed is simply passed
 * over. The hooks, the defaults and the keeper are shared by the whole process.
 */
#include "plot/plot_window_hooks.h"

#include "core/state_registry.h"
#include "plot/distortion_titles.h"
#include "plot/g2d_doc.h"
#include "plot/plot_labels.h"
#include "plot/plot_layout.h"
#include "plot/run_fault_flags.h"
#include "plot/run_state.h"

namespace qv {
namespace {

PlotWindowHooks g_hooks;
PlotWindowDefaults g_defaults;
PlotDefaultsKeeper g_defaultsKeeper = nullptr;
void ResetDefaults() { g_defaults = PlotWindowDefaults{}; }
// The initializer matters for its side effect: it registers ResetDefaults, which renews the
// defaults but leaves the hooks and the keeper in place.
const bool g_registered = RegisterStateReset(&ResetDefaults);

}  // namespace

PlotWindowHooks& PlotWindowHookTable() { return g_hooks; }

PlotWindowDefaults& PlotDefaults() {
  (void)g_registered;
  return g_defaults;
}

void SetPlotDefaultsKeeper(PlotDefaultsKeeper keeper) { g_defaultsKeeper = keeper; }
PlotDefaultsKeeper GetPlotDefaultsKeeper() { return g_defaultsKeeper; }

void KeepPlotDefaults() {
  if (g_defaultsKeeper) g_defaultsKeeper();
}

void TakeNumericOutputDefaults(NumericOutputSettings& s) {
  // Until defaults are published, the caller's settings stay as they are.
  if (!g_defaults.published) return;
  const NumericOutputSettings& d = g_defaults.numericOutput;
  s.write = d.write, s.writeModels = d.writeModels, s.writeZeroModels = d.writeZeroModels;
  s.writeUndefinedModels = d.writeUndefinedModels, s.writeLimits = d.writeLimits, s.writeValues = d.writeValues;
  s.writeOperatingPoint = d.writeOperatingPoint;
}

void TakeFftDefaults(FftParameters& p, const FftParameters& d) {
  if (!g_defaults.published) return;
  if (!d.rangeEnd.empty()) p.rangeEnd = d.rangeEnd;
  if (!d.rangeStart.empty()) p.rangeStart = d.rangeStart;
  if (!d.pointsText.empty()) p.pointsText = d.pointsText;
  if (!d.harmonicsText.empty()) p.harmonicsText = d.harmonicsText;
  // A flag has no empty state that could mean "keep", so unlike the texts above it is copied in
  // either case.
  p.includeDcHarmonic = d.includeDcHarmonic;
}

int CG2DDoc::NotifyWindow(WindowEvent event, MessageId result) {
  // A worker process has no windows: the run's own process tells them as it replays.
  if (Quiet() || caseRecorder) return 0;
  // Every accepted point comes here: that path keeps its flags itself where it needs to.
  if (event == WindowEvent::PointAccepted) {
    if (g_hooks.pointAccepted) g_hooks.pointAccepted(*this);
    return 0;
  }
  KeepRunFaultFlags keep;
  switch (event) {
    case WindowEvent::RunStarted:
      if (!g_hooks.runStarted) return 0;
      outerValueFrozen = 0;
      PreparePanelGroups(*this);
      // A non-zero result stops the run, so a failed group check ends it before the window's own
      // start hook is called.
      if (!CheckPlotGroups(*this)) return 1;
      ReanchorObjects(*this);
      return g_hooks.runStarted(*this);
    case WindowEvent::BranchStarted:
      if (g_hooks.branchStarted) g_hooks.branchStarted(*this);
      return 0;
    case WindowEvent::PointAccepted:
      if (g_hooks.pointAccepted) g_hooks.pointAccepted(*this);
      return 0;
    case WindowEvent::BranchEnded:
      if (g_hooks.branchEnded) g_hooks.branchEnded(*this);
      return 0;
    case WindowEvent::RunEnded:
      if (!g_hooks.runEnded) return 0;
      // Labels and distortion titles are built before the hook, so they are ready for the window's
      // final redraw.
      BuildAllPointLabels(*this);
      if (analysisKind == kLimitsDistortion) PlaceDistortionTitles(*this);
      g_hooks.runEnded(*this, result);
      return 0;
  }
  return 0;
}

std::string CG2DDoc::MakePlotTitle(int rangeForm) const {
  if (!autoTitle) return ExpandRunMacros(titleTemplate, rangeForm, false);
  const std::string label = MakeBranchLabel(rangeForm, 0, false);
  std::string runText;
  const AnalysisKindLimits* kind = limits.Kind(analysisKind);
  // The run number is added only to the title of a multi-run transient analysis in range form 0.
  // runIndex counts from 0, so the first run reads "Run=1".
  if (analysisKind == kLimitsTransient && kind && kind->stateVariables == 3 && runCount > 1 && rangeForm == 0)
    runText = " Run=" + std::to_string(runIndex + 1);
  // An empty branch label would leave the separating space at the end, so trailing spaces are
  // removed.
  std::string title = CircuitFileName() + runText + " " + label;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

}  // namespace qv
