#pragma once
// The program with its main window: start-up in the program's order (one instance per
// user, the document templates, the main frame, settings and libraries, the bars, the
// files of the command line or an empty schematic, then the analysis the command line
// names or the tip of the day), the event loop, and the end (documents closed, settings
// saved).
#include <string>
#include <vector>

#include "app/window_program.h"

namespace qv {

struct WindowStartOptions {
  bool singleInstance = true;  // hand the files to a running program, else listen
  bool showTip = true;         // the tip of the day at start-up (when its setting is on)
};

// Starts the main window in a running QApplication. 0: the main window is up; -1: the
// files went to the program already running (nothing was made); else a failure's exit
// status (the reason was reported).
int StartMainWindow(const std::vector<std::string>& arguments, const WindowStartOptions& options);
// Opens the files a second start handed over, by type, and brings the main window
// forward; while a run is in progress or a modal dialog is open they wait for it to end.
void OpenHandedFiles(const std::vector<std::string>& paths);
// Closes every document without asking, saves the settings and removes the main window.
void EndMainWindow();

}  // namespace qv
