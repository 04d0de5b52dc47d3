#pragma once
// Moving the mouse pointer for the program itself (the demo player): where a control or a
// point of a window lies on the screen, and setting the pointer there. The window system
// sees the move as it sees the user's: the widget under the pointer gets its move event.
#include <QPoint>

class QWidget;

namespace qv {

// The screen point of the control's vertical middle, at its horizontal centre or 4 pixels
// from its left edge (where a click lands on an edit's text or a check box's box).
QPoint ControlScreenPoint(const QWidget* control, bool centre);
// The screen point of a point in the window's own (client) coordinates.
QPoint ClientScreenPoint(const QWidget* window, QPoint client);
// Whether the point lies on the screen (a pointer sent beyond it ends the demo).
bool PointOnScreen(QPoint screen);
void MovePointerTo(QPoint screen);

}  // namespace qv
