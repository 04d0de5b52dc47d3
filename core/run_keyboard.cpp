/*
 * Throttled key polling for long runs. A counter shared by all callers lets one call in n through;
 * that call pumps the window messages, takes at most one key and acts on it through the hooks.
 * Esc, or a P that cannot be handled here, stays pending, and while it does the poll returns it
 * without pumping or reading again.
 */
#include "core/run_keyboard.h"

#include "core/char_class.h"
#include "core/state_registry.h"
#include "core/ui_services.h"

namespace qv {
namespace {

RunKeyboardState g_state;
RunKeyboardHooks g_hooks;
void ResetRunKeyboard() { g_state = RunKeyboardState{}; }
const bool g_registered = RegisterStateReset(&ResetRunKeyboard);

bool Hook(bool (*hook)()) { return hook && hook(); }

}  // namespace

RunKeyboardState& RunKeyboard() {
  (void)g_registered;
  return g_state;
}
RunKeyboardHooks& RunKeyboardHookTable() { return g_hooks; }

int PollRunKeyboard(void* drawContext, int n) {
  if (n < 1) n = 1;
  // With a steady n of 3 the counter goes 1, 2, 0, so the third call polls; n = 1 polls on each
  // call.
  g_state.g_runPollCounter = (g_state.g_runPollCounter + 1) % n;
  if (g_state.g_runPollCounter != 0) return g_state.g_runPendingKey;
  // Internal runs poll on their own; only an optimizer run reads keys here then.
  if (Hook(g_hooks.internalRunActive) && !Hook(g_hooks.optimizerRunning))
    return g_state.g_runPendingKey;
  if (g_state.g_runPendingKey) return g_state.g_runPendingKey;
  if (Hook(g_hooks.probeWaiting)) {
    g_state.g_runPendingKey = 0;
    return 0;
  }
  const int key = Ui().PumpMessagesUntilKey();
  // Codes outside 1 to 255 count as no key, which keeps the table index below in range.
  if (key <= 0 || key > 0xFF) {
    g_state.g_runPendingKey = 0;
    return 0;
  }
  g_state.g_runPendingKey = UpperCaseTable[static_cast<unsigned char>(key)];
  switch (g_state.g_runPendingKey) {
    case kKeyPause:
      if (g_hooks.pauseRun) g_hooks.pauseRun();
      g_state.g_runPendingKey = 0;
      return 0;
    case kKeyEscape:
      g_state.g_runStopRequested = 1;
      return g_state.g_runPendingKey;
    case kKeyP:
      // The windows draw through their own contexts: a run's poll passes none.
      if (Hook(g_hooks.inAttributeDialog) || !g_hooks.togglePrintValues) return g_state.g_runPendingKey;
      g_hooks.togglePrintValues(drawContext);
      g_state.g_runPendingKey = 0;
      return 0;
    default:
      g_state.g_runPendingKey = 0;
      return 0;
  }
}

}  // namespace qv
