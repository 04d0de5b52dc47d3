// The quasivolt program. Until the analyses exist it prints its version and the
// command-line forms it accepts.
#include <cstdio>
#include <cstring>

#include "qv_version.h"

namespace {

void PrintUsage() {
  std::printf(
      "Usage:\n"
      "  quasivolt [circuit] [/T | /A | /D] [/PROBE] [/SAVE] [/PC] [/PA] [/DEBUG]\n"
      "  quasivolt @batchlist\n"
      "  quasivolt --version\n"
      "\n"
      "  circuit   a schematic (.CIR) or SPICE netlist (.CKT) to open\n"
      "  /T /A /D  run a transient, AC or DC analysis at start\n"
      "  @file     run the circuits of a batch list, then end\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("Quasivolt %s\n", QV_VERSION_TEXT);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) return 0;
  }
  PrintUsage();
  return 0;
}
