// The quasivolt program. Without its window layer it works from the command line: it
// opens the SPICE text circuit named there and runs the analysis its switch asks for
// (/T transient, /A AC, /D DC), printing the numeric output of the run, or it runs a
// batch list (@list) and writes the batch report. With the window layer and a display,
// its messages appear in the program's own message boxes.
#include <memory>
#include <string>
#include <vector>

#include "app/headless_program.h"
#ifdef QV_WITH_WINDOWS
#include "platform/window_layer.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef QV_WITH_WINDOWS
  std::unique_ptr<qv::WindowSession> windows;
  return qv::RunHeadlessProgram(arguments, [&] { windows = qv::WindowSession::StartIfDisplay(argc, argv); });
#else
  return qv::RunHeadlessProgram(arguments);
#endif
}
