#pragma once
// The analysis windows float over the main window; the main window's keys (F2 Run, F9,
// Ctrl+W, Alt+F9, F12 ...) work in them as in the main window itself.
class QKeyEvent;

namespace qv {

// Runs the main window's enabled command whose key the event is; false when none is.
bool ForwardMainWindowKey(QKeyEvent* event);

}  // namespace qv
