#include <cstdlib>
#include <string>

#include "app/window_program.h"

namespace qv {

bool WantsMainWindow(const std::vector<std::string>& arguments) {
  bool exitWhenIdle = false;
  for (const std::string& a : arguments) {
    if (a == "--version" || a == "--help" || a == "-h" || (!a.empty() && a[0] == '@')) return false;
    // A run switch keeps the command-line form that prints the numeric output, which
    // scripts rely on whether a display is set or not.
    if (a.size() == 2 && a[0] == '/' && std::string("TtAaDd").find(a[1]) != std::string::npos) return false;
    if (a == kExitWhenIdleSwitch) exitWhenIdle = true;
  }
  return exitWhenIdle || HasInteractiveDisplay();
}

}  // namespace qv
