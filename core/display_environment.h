#pragma once
// Whether the program runs where a user can see windows, read from the environment alone
// (no window system is asked).
namespace qv {

// Whether the environment names a display a user looks at: DISPLAY or WAYLAND_DISPLAY,
// or a QT_QPA_PLATFORM entry other than offscreen and minimal that can open (xcb only
// with DISPLAY set, wayland only with WAYLAND_DISPLAY).
bool HasInteractiveDisplay();

}  // namespace qv
