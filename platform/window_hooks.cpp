/*
 * Holds the window layer's shared state and table of optional callbacks, each built on first use,
 * and wraps some callbacks so that callers need not test for an unset one.
 */
#include "platform/window_hooks.h"

namespace qv {

WindowGlobals& Windows() {
  static WindowGlobals globals;
  return globals;
}

WindowServices& WindowHooks() {
  static WindowServices services;
  return services;
}

namespace {
// Calling an empty std::function throws, so an unset one is caught here and answers false.
bool Ask(const std::function<bool()>& f) { return f && f(); }
}  // namespace

bool RunExecuting() { return Ask(WindowHooks().runInProgress); }
bool DemoPlaying() { return Ask(WindowHooks().demoPlaying); }
bool PrintBackgroundPreference() { return Ask(WindowHooks().printBackground); }
bool ShowAllPathsOpen() { return Ask(WindowHooks().showAllPathsOpen); }

void RequestHelp(int contextId) {
  if (WindowHooks().showHelp) WindowHooks().showHelp(contextId);
}
void FlushPendingSchematicRedraw() {
  if (WindowHooks().flushSchematicRedraw) WindowHooks().flushSchematicRedraw();
}
void HideSchematicCrosshair() {
  if (WindowHooks().hideCrosshair) WindowHooks().hideCrosshair();
}

}  // namespace qv
