/*
 * Reports errors in an analysis setup, over the limits window where possible and otherwise over
 * the main window. The work goes through a replaceable services object, so this code needs no
 * direct knowledge of windows or documents. A shared flag, g_setupErrorShown, holds back further
 * messages for a document until it is cleared, which a state reset does.
 */
#include "core/analysis_errors.h"

#include <string>

#include "core/last_error.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/string_table.h"
#include "core/ui_services.h"

namespace qv {
namespace {

AnalysisErrorState g_state;
void ResetAnalysisErrors() { g_state = AnalysisErrorState{}; }
const bool g_registered = RegisterStateReset(&ResetAnalysisErrors);

AnalysisSetupServices g_defaultServices;
// Points to an object that is not owned, so an installed one must outlive its use. A state reset
// leaves it in place.
AnalysisSetupServices* g_services = &g_defaultServices;

int ReportOwned(void* owner, const char* text, MessageId id, const char* a1, const char* a2,
                const char* a3, const char* a4) {
  return ReportMessage("DtE", owner, text ? text : "", id, a1, a2, a3, a4);
}

}  // namespace

AnalysisErrorState& AnalysisErrors() {
  (void)g_registered;
  return g_state;
}

AnalysisSetupServices& AnalysisSetup() { return *g_services; }

// Null brings back the default services. The returned pointer can be passed in again later to
// restore the former ones.
AnalysisSetupServices* InstallAnalysisSetupServices(AnalysisSetupServices* services) {
  AnalysisSetupServices* previous = g_services;
  g_services = services ? services : &g_defaultServices;
  return previous;
}

int ReportAnalysisSetupError(void* document, int kind, int row, int column, const char* text,
                             MessageId id, const char* a1, const char* a2, const char* a3,
                             const char* a4) {
  AnalysisSetupServices& s = AnalysisSetup();
  a1 = a1 ? a1 : "";
  a2 = a2 ? a2 : "";
  a3 = a3 ? a3 : "";
  a4 = a4 ? a4 : "";
  // Internal runs, and errors without an analysis document, go over the main window.
  if (s.InternalRunActive() || !document) {
    const int result = ReportOwned(s.MainWindow(), text, id, a1, a2, a3, a4);
    g_state.g_setupErrorShown = 1;
    return result;
  }
  s.EraseView(document);
  int result = 0;
  // Once the flag is set, a further error for a document still erases the view but shows nothing
  // and returns 0. The main-window route above does not test the flag.
  if (!g_state.g_setupErrorShown) {
    s.ResetPlottedPoints(document);
    const int runState = s.RunState(document);
    if (!s.IsAttributePlot(document) && (runState == 0 || runState == 1 || s.BatchMode())) {
      // Opening the window may read files and leave its own last-error texts behind;
      // the subject of this error must survive it.
      LastErrorState saved = LastError();
      ClearLastErrorTexts();
      if (s.OptimizerRunning(document)) s.RestoreOptimizerSettings();
      s.OpenLimitsWindow(document);
      LastError() = saved;
      void* window = s.LimitsWindow();
      result = ReportOwned(window ? window : s.MainWindow(), text, id, a1, a2, a3, a4);
      // The offending field gets the focus after the message, and only if a limits window exists.
      if (window) s.FocusLimitsField(window, kind, row, column);
    }
  }
  // Outside the flag test, so the results are cleared for a held-back error too.
  if (s.RunState(document) == 0) s.ClearMonteCarloResults(document);
  g_state.g_setupErrorShown = 1;
  return result;
}

// With no current analysis document the error takes the main-window route.
int ReportSetupError(int kind, int row, int column, const char* text, MessageId id) {
  return ReportAnalysisSetupError(AnalysisSetup().CurrentAnalysisDoc(), kind, row, column, text,
                                  id);
}

int ReportSetupErrorText(int kind, int row, int column, const char* text, MessageId id,
                         const char* a1, const char* a2) {
  return ReportAnalysisSetupError(AnalysisSetup().CurrentAnalysisDoc(), kind, row, column, text,
                                  id, a1, a2);
}

}  // namespace qv
