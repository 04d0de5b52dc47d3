#pragma once
// The start-up of a benchmark that measures the program's main window: the program's
// fonts, a clean state, the engine and the main window, in the order the program itself
// starts. Call it after the QApplication is made.
#include "app/engine_startup.h"
#include "app/ui/window_program.h"
#include "core/state_registry.h"
#include "platform/program_fonts.h"

namespace qv::bench {

inline bool StartProgramWindow() {
  UseProgramFonts();
  ResetAllState();
  InstallEngine();
  return StartMainWindow({}, WindowStartOptions{false, false}) == 0;
}

}  // namespace qv::bench
