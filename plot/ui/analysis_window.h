#pragma once
// The 2D analysis window: opened when an analysis is set up, closed when it ends (its
// document stays with the circuit), its menus on the main frame while it is open, and the
// run's commands (stop, pause, print values) and hooks into the document's run.
#include <functional>

#include "core/message_id.h"

namespace qv {

class CG2DDoc;
class CG2DView;
class CMDIView;

// Adds the installer of the plot window's hooks (the run's window hooks, pause and print
// values of the run-time keys) to the window services; call before they are installed.
void RegisterPlotWindowHooks();
// Registers the window kind's template. mainCommand runs a main-frame command (Run, Exit
// Analysis, Numeric Output).
void InstallPlotWindows(std::function<void(int command)> mainCommand);
// Runs a command through the main frame (nothing when none was given).
void AnalysisWindowMainCommand(int command);

// The commands of an analysis window's own tool bar (the 2D window and the derived
// windows), taken as the analysis menus take them: the state is -1 when the window has
// no such command, else 1 enabled or 0 disabled now.
int AnalysisBarCommandState(CMDIView& view, int id);
bool AnalysisBarCommandChecked(CMDIView& view, int id);
// Runs the command when it is enabled.
void RunAnalysisBarCommand(CMDIView& view, int id);
// How a switch of a derived window shows on the menus and the bar: 1 on, 0 off, -1 not a
// switch the window keeps itself (set by the derived windows' code).
std::function<int(const CMDIView& view, int id)>& DerivedSwitchState();

// Opens (or brings forward) the window of the document for an analysis kind; 15002 when
// it cannot be made. Nothing without a main frame.
MessageId OpenAnalysisWindow(CG2DDoc& document, int kind);
// Closes it, keeping the document. During a run the run is stopped and the window
// closes when it ends; while paused, the pause ends and the window stays. With
// endAnalysis the analysis ends too.
void CloseAnalysisWindow(CG2DDoc& document, bool endAnalysis);

// The run's commands: stop after the current branch, pause and resume.
void StopRun();
void TogglePause();

}  // namespace qv
