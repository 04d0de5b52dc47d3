#pragma once
// Waiting for real input on an X display without a pause: after xdotool has sent its
// events (they are queued for the program by then: xdotool waits for the server before it
// ends), the program sends itself a marker through the server. Events reach a client in
// the order the server made them, so once the marker comes back every earlier event has
// been through Qt's event handling. Offscreen (or on no X server) it only handles what is
// pending.
#include <QPoint>

class QWidget;

namespace qv::test {

void SyncWithXServer();

// A point of a widget on the screen, for a pointer moved through the server: once the
// widget's window stands where Qt thinks it does. A window manager places, moves and
// frames a window some time after the program asked; until it has, and Qt has heard of
// it, a point worked out from Qt's geometry would miss the widget.
QPoint PlacedGlobalPoint(QWidget* widget, QPoint local);
// Waits until the server has the widget's window where Qt has it (true at once offscreen).
bool WaitUntilPlaced(QWidget* widget);
// Waits until the server shows the widget's window above every other window on the screen
// (the window manager stacks a window some time after it was asked to); false when it
// stays under another one. Offscreen, where nothing is stacked, whether it is shown.
bool WaitUntilOnTop(QWidget* widget);
// Whether the server has the pointer at the screen point. xdotool's "mousemove --sync"
// waits for the pointer to move: a move to where it already is would wait about 15 s for a
// move that never comes, so such a move is left out.
bool PointerIsAt(QPoint global);

}  // namespace qv::test
