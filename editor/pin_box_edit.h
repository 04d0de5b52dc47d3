#pragma once
// Resizing the pin box of an AutoMacro part by its handles: the box is kept clear of the
// pins (every pin must keep a stub), and after a resize the part's origin follows the box
// while its pins, box and attribute texts stay where they were drawn.
#include "circuit/cir_doc.h"
#include "circuit/circuit_element.h"

namespace qv {

// The part's pin box as drawn, world units (turned by the part's orientation, normalised).
GridRect PinBoxWorldRect(const CircuitElement& part);

// The drawn box after dragging the handle with `sides` (0x100 left, 0x200 right, 0x400
// top, 0x800 bottom) to a world point; normalised.
GridRect DraggedPinBoxRect(const GridRect& drawn, int sides, GridPoint world);

// Whether the part may take a drawn box: not empty, and no pin inside it or on its edge.
bool PinBoxAccepts(const CircuitElement& part, const GridRect& drawn);

// Gives the part a new drawn box (undo step "Resize Object") and moves its origin to the
// top-left of the box and pins; false when the box is refused or unchanged.
bool ResizePinBox(CCirDoc& document, CircuitElement& part, const GridRect& drawn);

}  // namespace qv
