// Whether the environment names a display a user sees: read from DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM alone. A platform whose display is not set cannot
// open (Qt would end the program on it), so it does not count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/display_environment.h"

namespace qv {
namespace {

// Sets the three variables for one case and puts them back afterwards.
class DisplayVariables {
 public:
  DisplayVariables() {
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
  }
  ~DisplayVariables() {
    for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

 private:
  std::optional<std::string> saved_[3];
};

TEST(DisplayEnvironment, OnlyAPlatformThatCanOpenIsADisplay) {
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool interactive;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, ":0", nullptr, true},
      {nullptr, nullptr, "wayland-0", true},
      {"offscreen", ":0", nullptr, false},
      {"minimal", ":0", nullptr, false},
      {"xcb", nullptr, nullptr, false},  // a command line run must not end on it
      {"xcb", ":0", nullptr, true},
      {"xcb;offscreen", nullptr, nullptr, false},
      {"wayland", ":0", nullptr, false},
      {"wayland-egl", nullptr, "wayland-0", true},
      {"wayland;xcb", ":0", nullptr, true},
      {"offscreen:fontengine=freetype", ":0", nullptr, false},
      {"vnc", nullptr, nullptr, true},
  };
  DisplayVariables keep;
  for (const Case& c : cases) {
    DisplayVariables::Set("QT_QPA_PLATFORM", c.platform);
    DisplayVariables::Set("DISPLAY", c.display);
    DisplayVariables::Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(HasInteractiveDisplay(), c.interactive)
        << (c.platform ? c.platform : "(no platform)") << " DISPLAY=" << (c.display ? c.display : "")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "");
  }
}

}  // namespace
}  // namespace qv
