#include <cctype>
#include <cstdlib>
#include <string>

#include "app/window_program.h"

namespace qv {
namespace {

bool IsPrintingRunSwitch(const std::string& a) {
  std::string upper = a;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "/T" || upper == "/A" || upper == "/D" || upper == "/TF" || upper == "/SENS";
}

}  // namespace

bool WantsMainWindow(const std::vector<std::string>& arguments) {
  bool exitWhenIdle = false;
  for (const std::string& a : arguments) {
    if (a == "--version" || a == "--help" || a == "-h" || (!a.empty() && a[0] == '@')) return false;
    // A run switch keeps the command-line form that prints the numeric output, which
    // scripts rely on whether a display is set or not (the transfer function and the
    // sensitivities too: the main window has no start-up command for them).
    if (IsPrintingRunSwitch(a)) return false;
    if (a == kExitWhenIdleSwitch) exitWhenIdle = true;
  }
  return exitWhenIdle || HasInteractiveDisplay();
}

}  // namespace qv
