#pragma once
// The analysis set-up windows as the main window uses them: their commands (Limits F9,
// Watch Ctrl+W, Breakpoints Alt+F9, State Variables F12, Reduce Data Points, Continue),
// what happens when an analysis starts and ends, and what a run tells them after each
// accepted point and at its end.
namespace qv {

// The watch document's template (once, with the main window's templates).
void RegisterAnalysisWindows();
// Carries out one of the windows' commands; false for another id.
bool RunAnalysisWindowCommand(int id);
// Whether the command is one of theirs, and whether it can be given now.
bool IsAnalysisWindowCommand(int id);
bool AnalysisWindowCommandEnabled(int id);
// An analysis was started from the Analysis menu: its limits window opens, and the watch
// window when it was open when the kind's analysis ended last.
void AnalysisStarted();
// The analysis ends: the windows close (the watch window's state is kept for the kind).
void AnalysisEnding();
// After each accepted point of a run: the watch values and the state editor.
void AnalysisPointAccepted();
// The run ended: the watch values, the limits grid (ranges written back), the state.
void AnalysisRunEnded();
// Idle: windows whose analysis is gone close; the limits window follows a run's start
// and end.
void UpdateAnalysisWindows();

}  // namespace qv
