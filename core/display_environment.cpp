#include "core/display_environment.h"

#include <cstdlib>
#include <string>

namespace qv {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool HasInteractiveDisplay() {
  const std::string platform = Environment("QT_QPA_PLATFORM");
  if (!platform.empty()) return platform.rfind("offscreen", 0) != 0 && platform.rfind("minimal", 0) != 0;
  return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
}

}  // namespace qv
