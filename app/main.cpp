// The quasivolt program. With a display it opens its main window (and the circuits the
// command line names in it). Without one it works from the command line: it
// opens the SPICE text circuit named there and runs the analysis its switch asks for
// (/T transient, /A AC, /D DC), printing the numeric output of the run, or it runs a
// batch list (@list) and writes the batch report. With the window layer and a display,
// its messages appear in the program's own message boxes. The window layer is a module
// loaded only then (app/window_module.h): the program itself links no Qt.
#include <string>
#include <vector>

#include "app/headless_program.h"
#ifdef QV_WITH_WINDOWS
#include "app/window_module.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef QV_WITH_WINDOWS
  return qv::RunProgramWithWindowModule(argc, argv, arguments);
#else
  return qv::RunHeadlessProgram(arguments);
#endif
}
