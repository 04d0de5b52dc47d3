#include "core/display_environment.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qv {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Whether one entry of QT_QPA_PLATFORM ("xcb", "wayland-egl", "offscreen:fontengine=..")
// names a platform that opens where a user sees it. An X or Wayland platform without its
// display variable cannot open: Qt would end the program on it.
bool PlatformShowsWindows(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find(':'));
  if (name.empty() || name == "offscreen" || name == "minimal") return false;
  if (name == "xcb") return !Environment("DISPLAY").empty();
  if (name.rfind("wayland", 0) == 0) return !Environment("WAYLAND_DISPLAY").empty();
  return true;
}

}  // namespace

bool HasInteractiveDisplay() {
  const std::string platform = Environment("QT_QPA_PLATFORM");
  if (platform.empty()) return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
  // Qt takes the first entry of a ';' list that opens.
  for (std::size_t start = 0; start <= platform.size();) {
    const std::size_t end = std::min(platform.find(';', start), platform.size());
    if (PlatformShowsWindows(std::string_view(platform).substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace qv
