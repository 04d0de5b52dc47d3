#pragma once
// Analysis set-up errors and the run status text. When a run's limits are wrong the run
// stops before it starts: the first such error of a run opens the Analysis Limits window,
// shows the message owned by it and focuses the offending field; later errors of the same
// run only erase the view. The analysis documents and the limits window belong to later
// subsystems; they reach this code through AnalysisSetupServices.
#include "core/message_id.h"

namespace qv {

// Field reference kinds of a set-up error.
inline constexpr int kSetupFieldUpper = 1;  // a field of the window's upper part (index)
inline constexpr int kSetupFieldCell = 2;   // a cell of the curve rows table (row, column)

struct AnalysisErrorState {
  int g_setupErrorShown = 0;  // cleared by the analysis drivers when a run starts
};
AnalysisErrorState& AnalysisErrors();

// What set-up error reporting needs of the analysis documents, the limits window and the
// main frame. Documents and windows are opaque. The defaults describe a program without
// those subsystems: no internal run, no view, no limits window.
class AnalysisSetupServices {
 public:
  virtual ~AnalysisSetupServices() = default;
  virtual bool InternalRunActive() { return false; }
  virtual void* MainWindow() { return nullptr; }
  virtual void* CurrentAnalysisDoc() { return nullptr; }
  virtual bool BatchMode() { return false; }
  // Erases the document's view background (when it has a view).
  virtual void EraseView(void* /*document*/) {}
  virtual void ResetPlottedPoints(void* /*document*/) {}
  virtual bool IsAttributePlot(void* /*document*/) { return false; }  // window kind 10
  virtual int RunState(void* /*document*/) { return 0; }
  virtual bool OptimizerRunning(void* /*document*/) { return false; }
  virtual void RestoreOptimizerSettings() {}
  virtual void OpenLimitsWindow(void* /*document*/) {}
  virtual void* LimitsWindow() { return nullptr; }  // g_limitsWindow
  virtual void FocusLimitsField(void* /*window*/, int /*kind*/, int /*row*/, int /*column*/) {}
  virtual void ClearMonteCarloResults(void* /*document*/) {}
};

AnalysisSetupServices& AnalysisSetup();
// Installs an implementation (null restores the default); the caller keeps ownership.
AnalysisSetupServices* InstallAnalysisSetupServices(AnalysisSetupServices* services);

// Reports a set-up error of the document's limits (see the header comment). The four
// texts are the printf arguments of the message. Returns the button that closed the box.
int ReportAnalysisSetupError(void* document, int kind, int row, int column, const char* text,
                             MessageId id, const char* a1 = "", const char* a2 = "",
                             const char* a3 = "", const char* a4 = "");
int ReportSetupError(int kind, int row, int column, const char* text, MessageId id);
int ReportSetupErrorText(int kind, int row, int column, const char* text, MessageId id,
                         const char* a1, const char* a2);

}  // namespace qv
