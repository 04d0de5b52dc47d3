#pragma once
// Whether the program runs where a user can see windows, read from the environment alone
// (no window system is asked).
namespace qv {

// Whether the environment names a display a user looks at: DISPLAY or WAYLAND_DISPLAY,
// or a QT_QPA_PLATFORM other than offscreen and minimal.
bool HasInteractiveDisplay();

}  // namespace qv
