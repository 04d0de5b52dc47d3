// The quasivolt program. Without its window layer it works from the command line: it
// opens the SPICE text circuit named there and runs the analysis its switch asks for
// (/T transient, /A AC, /D DC), printing the numeric output of the run, or it runs a
// batch list (@list) and writes the batch report.
#include <string>
#include <vector>

#include "app/headless_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return qv::RunHeadlessProgram(arguments);
}
