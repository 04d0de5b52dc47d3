#pragma once
// The program's start-up without windows: folders, the command line, the start-up log,
// the settings file and the text macros, in the order the program with windows follows.
#include <string>

#include "app/command_line.h"

namespace qv {

struct StartupResult {
  bool fatal = false;  // start-up must end: the reason was reported and the settings frozen
  StartupCommandLine commandLine;
};

// Reads the command line (batch mode, start-up analysis, "/DEBUG"), opens the start-up
// log, refuses an unknown switch (10150, fatal), loads the settings file, the shape
// libraries and the component libraries (fatal when no component library to load can be
// read).
StartupResult LoadStartupLibraries(const std::string& commandLine);

// A file named on the command line: relative to the working folder when it is there,
// else completed along the kind's path list.
std::string CommandLinePath(const std::string& name, int pathKind);

}  // namespace qv
