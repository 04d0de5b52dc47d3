/*
 * Ties the analysis set-up windows to menu commands and to the course of a run. Commands are first
 * recognised, then checked against the run state, then carried out; the other entry points open,
 * refresh or close windows as an analysis starts, accepts a point, finishes a run or ends. State
 * is asked of the installed links at each call, and only the last seen running state is kept here.
 */
#include "analysis/ui/analysis_windows.h"

#include <QWidget>

#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/breakpoints_dialog.h"
#include "analysis/ui/data_point_reduction_dialog.h"
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/limits_window.h"
#include "analysis/ui/run_pause.h"
#include "analysis/ui/state_variables_dialog.h"
#include "analysis/ui/watch_window.h"

namespace qv {
namespace {

constexpr int kLimitsCommand = 16071;
bool g_lastRunning = false;

// A true result also guarantees that the links and their limits are not null, which the callers
// rely on when they use them unchecked.
bool AnalysisCurrent() {
  AnalysisWindowLinks* links = AnalysisLinks();
  return links && links->Limits() && links->Kind() >= 0;
}

}  // namespace

void RegisterAnalysisWindows() { RegisterWatchTemplate(); }

bool IsAnalysisWindowCommand(int id) {
  switch (id) {
    case kLimitsCommand: case kWatchCommand: case kBreakpointsCommand: case kStateVariablesCommand:
    case kReduceDataPointsCommand: case kContinueCommand: return true;
    default: return false;
  }
}

bool AnalysisWindowCommandEnabled(int id) {
  AnalysisWindowLinks* links = AnalysisLinks();
  if (!AnalysisCurrent()) return false;
  const bool running = links->RunInProgress();
  switch (id) {
    // A run waiting at a breakpoint counts as idle here, so the limits can be opened during the
    // pause.
    case kLimitsCommand: return !running || RunWaitsAtBreakpoint();
    case kWatchCommand: return !WatchWindow();
    case kBreakpointsCommand: return !running || RunWaitsAtBreakpoint();
    case kStateVariablesCommand: return links->StateRowCount() > 0 && (!running || RunWaitsAtBreakpoint());
    case kReduceDataPointsCommand: return !running;
    case kContinueCommand: return RunWaitsAtBreakpoint();
    default: return false;
  }
}

bool RunAnalysisWindowCommand(int id) {
  if (!IsAnalysisWindowCommand(id)) return false;
  // A disabled command still returns true: it belongs to these windows and is dealt with by doing
  // nothing. False means that the id is not one of theirs.
  if (!AnalysisWindowCommandEnabled(id)) return true;
  switch (id) {
    case kLimitsCommand: OpenLimitsWindow(true); break;
    case kWatchCommand: OpenWatchWindow(); break;
    case kBreakpointsCommand: RunBreakpointsDialog(); break;
    case kStateVariablesCommand: OpenStateVariablesEditor(); break;
    case kReduceDataPointsCommand: RunDataPointReductionCommand(); break;
    case kContinueCommand: ContinuePausedRun(); break;
    default: break;
  }
  return true;
}

void AnalysisStarted() {
  AnalysisWindowLinks* links = AnalysisLinks();
  // A batch run opens no windows.
  if (!AnalysisCurrent() || links->BatchMode()) return;
  OpenLimitsWindow(false);
  const AnalysisKindLimits* k = links->Limits()->Kind(links->Kind());
  // The watch window has separate shown flags for probe mode and for normal runs, so each mode
  // brings back its own choice.
  if (k && (links->ProbeMode() ? k->watch.shownInProbe : k->watch.shown)) OpenWatchWindow();
}

void AnalysisEnding() {
  CloseLimitsWindow();
  CloseStateVariablesEditor();
  CloseWatchWindow(true);
}

void AnalysisPointAccepted() {
  if (CWatchView* watch = WatchWindow()) {
    watch->UpdateValues(-1);
    // repaint draws at once, whereas update would wait for the event loop, which may not get a
    // turn between the points of a run.
    watch->List()->viewport()->repaint();
  }
  if (CStateVariablesDlg* editor = StateVariablesEditor()) editor->Refresh();
}

void AnalysisRunEnded() {
  if (CWatchView* watch = WatchWindow()) watch->UpdateValues(-1);
  if (CAnalysisLimitsDlg* window = LimitsWindow()) window->FillRows();
  if (CStateVariablesDlg* editor = StateVariablesEditor()) editor->Refresh();
}

void UpdateAnalysisWindows() {
  if (!AnalysisCurrent()) {
    // With no analysis left, windows still open would show limits and state that are gone, so they
    // are closed together.
    if (LimitsWindow() || WatchWindow() || StateVariablesEditor()) AnalysisEnding();
    return;
  }
  AnalysisWindowLinks* links = AnalysisLinks();
  // A limits window belongs to one analysis kind; after a switch it is closed, and nothing here
  // opens one for the new kind.
  if (CAnalysisLimitsDlg* window = LimitsWindow(); window && window->Kind() != links->Kind()) CloseLimitsWindow();
  const bool running = links->RunInProgress() && !RunWaitsAtBreakpoint();
  // The rows are refilled only when the state flips, and a pause at a breakpoint counts as a flip
  // to not running. The window is looked up again because it may just have been closed above.
  if (running != g_lastRunning) {
    g_lastRunning = running;
    if (CAnalysisLimitsDlg* window = LimitsWindow()) window->FillRows();
  }
}

}  // namespace qv
