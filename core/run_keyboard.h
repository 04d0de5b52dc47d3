#pragma once
// Run-time keyboard polling. Long operations call PollRunKeyboard from their inner loops;
// every n-th call lets the window messages run (through UiServices) and reads one key:
// Esc requests a stop, P switches the printing of values during the run, Pause pauses or
// resumes the run. Headless (no keys ever queued) it is a cheap no-op.
namespace qv {

inline constexpr int kKeyPause = 0x13;
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyP = 0x50;

struct RunKeyboardState {
  int g_runPollCounter = 0;          // calls modulo n, shared by every caller
  unsigned char g_runPendingKey = 0;  // last key read and not consumed (upper case)
  int g_runStopRequested = 0;        // set by Esc; cleared by the analysis code
};
RunKeyboardState& RunKeyboard();

// What the poll asks of the analysis documents and views; every hook may stay null
// (no analysis document, no view).
struct RunKeyboardHooks {
  // The main frame's internal-run flag (transfer function, sensitivity ... runs).
  bool (*internalRunActive)() = nullptr;
  // A current analysis document exists and its optimizer flag is set.
  bool (*optimizerRunning)() = nullptr;
  // The current analysis document is in probe mode, waiting between runs (state 3).
  bool (*probeWaiting)() = nullptr;
  // Runs the current 2D analysis view's pause/resume command, when there is a view.
  void (*pauseRun)() = nullptr;
  // The part attribute dialog is running its own analyses.
  bool (*inAttributeDialog)() = nullptr;
  // Inverts the current analysis document's print-values flag, redraws the scales of all
  // plot groups with the draw context and runs the idle processing once.
  void (*togglePrintValues)(void* drawContext) = nullptr;
};
RunKeyboardHooks& RunKeyboardHookTable();

// Returns the pending key after the poll (0 when none).
int PollRunKeyboard(void* drawContext, int n);

}  // namespace qv
