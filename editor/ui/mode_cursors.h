#pragma once
// The pointer of each editing mode over a schematic pane: a small crosshair whose hot
// spot is the point a press acts on, with the mode's sign beside it (a resistor for
// Component, a T for Text, a wire's corner for Wire and Diagonal Wire, a flag, a question
// mark for Help, an i for Info, the shape of each drawing mode). Select keeps the arrow.
// The pictures are drawn here, in one style, once per mode.
#include <QCursor>

namespace qv {

QCursor ModeCursor(int mode);

}  // namespace qv
