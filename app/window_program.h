#pragma once
// The program's entry with its main window. The window code (app/ui/, platform/) is a
// module beside the program (app/window_module.h); the program decides here, without Qt,
// whether it needs it.
#include <string>
#include <vector>

#include "core/display_environment.h"

namespace qv {

// Developer switch: start the main window on any Qt platform (offscreen too) and end the
// program once it is idle (timing start-up, pictures of the window).
inline constexpr const char* kExitWhenIdleSwitch = "--exit-when-idle";

// Whether the arguments ask for the main window: no batch list, no run switch (/T, /A,
// /D: those print their numeric output), no --version or --help, and a display to show
// it on (or --exit-when-idle, which also runs offscreen).
bool WantsMainWindow(const std::vector<std::string>& arguments);

// main() with windows (in the window module): the QApplication, start-up, the event loop,
// the end. Developer switches: --exit-when-idle ends the program once its main window is
// idle, --screenshot=FILE saves a picture of the main window first.
int RunWindowProgram(int& argc, char** argv, const std::vector<std::string>& arguments);

}  // namespace qv
