#pragma once
// A user's hands for the window tests. Offscreen they are QTest's synthesised events; on
// a real X server (Xvfb, run_on_xvfb) they are real key and mouse events that xdotool
// sends through the server, so they travel the whole way a user's do: X, Qt's platform
// plugin, shortcuts, focus and the widgets. The same test drives either.
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace qv::test {

// Whether the windows run on a real X server.
bool OnRealX();
// Shows the widget's window, makes it active and gives the widget the focus (waits until
// the server says so). On X the window manager first places every shown window, so none
// it has still to frame takes the focus afterwards.
void FocusForInput(QWidget* widget);
// Types the characters (letters, digits, blanks and punctuation).
void TypeText(QWidget* widget, const QString& text);
// Presses and releases a key with modifiers.
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The left button pressed at one point of the widget, moved to the other, released.
void DragMouse(QWidget* widget, QPoint from, QPoint to);
void ClickMouse(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void DoubleClickMouse(QWidget* widget, QPoint at);
// Lets the events arrive and be handled.
void LetEventsArrive();

}  // namespace qv::test
