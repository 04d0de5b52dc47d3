#pragma once
// The program's entry with its main window (built in app/ui/window_program.cpp when the
// window layer is; main() calls it only then).
#include <string>
#include <vector>

namespace qv {

// Whether the arguments ask for the main window: no batch list, no run switch (/T, /A,
// /D: those print their numeric output), no --version or --help, and a display to show it on (or --exit-when-idle, which also runs offscreen).
bool WantsMainWindow(const std::vector<std::string>& arguments);

// main() with windows: the QApplication, start-up, the event loop, the end. Developer
// switches: --exit-when-idle ends the program once its main window is idle (for timing
// start-up), --screenshot=FILE saves a picture of the main window first.
int RunWindowProgram(int& argc, char** argv, const std::vector<std::string>& arguments);

}  // namespace qv
