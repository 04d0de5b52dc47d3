#pragma once
// The window layer as a module. The program's window code (app/ui/, platform/ and Qt) is
// the shared library quasivolt-windows.so beside the program, loaded only when the
// program is about to open windows, so a run without windows never maps Qt. The module
// has no engine of its own: the program exports its symbols and the module uses them,
// so every global of the engine exists once.
#include <string>
#include <vector>

namespace qv {

// What the module offers, reached through its one exported C name.
struct WindowModuleEntry {
  int interfaceVersion;  // kWindowModuleInterface of the build that made the module
  const char* version;   // the program version of that build
  int (*runWindowProgram)(int& argc, char** argv, const std::vector<std::string>& arguments);
  // The Qt application with the Qt UiServices for a program without its main window (its
  // messages then appear in the program's own boxes); null when the display cannot be
  // opened. endSession takes it down again.
  void* (*startSessionIfDisplay)(int& argc, char** argv);
  void (*endSession)(void* session);
};

inline constexpr int kWindowModuleInterface = 1;
inline constexpr const char* kWindowModuleEntryName = "QuasivoltWindowModule";
inline constexpr const char* kWindowModuleFileName = "quasivolt-windows.so";

// The module's path: in the running program's own folder, read from /proc/self/exe (never
// the current folder, a search path or the environment, which could name another
// library); empty when the program's path cannot be read.
std::string WindowModulePath();

// Loads the module once (it stays loaded until the program ends) and checks that it
// belongs to this build. Null when it cannot be loaded: message 10169 says why.
const WindowModuleEntry* LoadWindowModule();

// main() of the program built with windows: the main window through the module when the
// arguments ask for it (app/window_program.h), else the program without windows, which
// loads the module for its message boxes only when there is a display. Without the module
// the program reports 10169 and ends with status 1.
int RunProgramWithWindowModule(int& argc, char** argv, const std::vector<std::string>& arguments);

}  // namespace qv
