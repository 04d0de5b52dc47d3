#pragma once
// Resizing the pin box of an AutoMacro part by its handles, and moving one of its pins:
// the box is kept clear of the pins (every pin must keep a stub), and after either the
// part's origin follows the box and pins while everything stays where it was drawn.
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

// A handle code that names a pin of the box rather than a side: the pin index with this bit.
inline constexpr int kPinBoxPinHandle = 0x10000000;

// Whether pin `pin` of the part may move to a drawn (world) point: the point lies outside
// the box, not on its edge.
bool PinBoxAcceptsPin(const CircuitElement& part, int pin, GridPoint world);

// Moves pin `pin` to a drawn point (undo step "Resize Object"): the point is turned back by
// the part's orientation and kept relative to its origin, which then follows the box and
// pins; false when the move is refused or changes nothing.
bool MovePinBoxPin(CCirDoc& document, CircuitElement& part, int pin, GridPoint world);

// Gives the part a new drawn box (undo step "Resize Object") and moves its origin to the
// top-left of the box and pins; false when the box is refused or unchanged.
bool ResizePinBox(CCirDoc& document, CircuitElement& part, const GridRect& drawn);

}  // namespace qv
