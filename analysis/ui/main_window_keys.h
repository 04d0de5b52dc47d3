#pragma once
// The analysis windows float over the main window; the main window's keys (F2 Run, F9,
// Ctrl+W, Alt+F9, F12 ...) work in them as in the main window itself.
class QKeyEvent;

namespace qv {

// Runs the main window's enabled command whose key the event is; false when none is.
bool ForwardMainWindowKey(QKeyEvent* event);
// For an edit field of such a window, before the field sees the key: an Alt key that is a
// main window command (Alt+1 .. Alt+8 the analyses) runs it instead of typing its
// character into the field. False (the field has the key) for any other key.
bool ForwardAltKeyOfField(QKeyEvent* event);

}  // namespace qv
