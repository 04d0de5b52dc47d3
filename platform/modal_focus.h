#pragma once
// The keyboard focus comes back after a modal window: when a dialog, message box or file
// chooser closes, the control that had the focus before it opened (the schematic, a text
// window) is made active and focused again, so its keys (Ctrl+Z, Delete ...) work at once.
// A window manager does this; without one (no frames around the windows) nothing else
// would, and the program does it itself.
namespace qv {

// Watches the application's modal windows (installed with the window services).
void KeepFocusAcrossModalWindows(bool install);

}  // namespace qv
