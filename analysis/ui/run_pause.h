#pragma once
// A run paused at a breakpoint waits inside its accepted point: the main status bar's mode
// pane says "Hit Ctrl+SPACE to continue.", the windows keep working, and the run goes on
// at Ctrl+Space (or the Continue command) or stops at Esc.
namespace qv {

inline constexpr int kContinueCommand = 16070;
inline constexpr int kContinuePrompt = 17898;

// Waits; true when the user stopped the run.
bool PauseRunAtBreakpoint();
// Whether a run waits at a breakpoint now.
bool RunWaitsAtBreakpoint();
// Ctrl+Space, the Continue command: the run goes on.
void ContinuePausedRun();
// Esc: the run stops.
void StopPausedRun();

}  // namespace qv
