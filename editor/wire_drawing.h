#pragma once
// Wires drawn with the mouse: an orthogonal wire is two legs (the one the first movement
// chose comes first), a diagonal wire one straight line. The ends snap onto a pin or
// wire within one grid unit when Node Snap is on; one undo step "Wire" covers the pair.
#include <vector>

#include "circuit/cir_doc.h"

namespace qv {

// Leg orders of an orthogonal wire.
inline constexpr int kWireVerticalFirst = 0;
inline constexpr int kWireHorizontalFirst = 1;

// The legs of a wire from `from` to `to`: one straight line when diagonal, else the two
// legs in the orientation's order (a leg of zero length left out).
std::vector<GridRect> WireLegs(GridPoint from, GridPoint to, bool diagonal, int orientation);

// Adds the wire drawn on the page from `from` to `to`; the new wires are selected and
// everything else deselected. The number of wires made (0: a click without movement).
int AddDrawnWire(CCirDoc& document, int page, GridPoint from, GridPoint to, bool diagonal, int orientation);

// Moves one end of a wire to `to` (a drag on the end's handle in Select mode): one undo
// step "Wire change"; with Node Snap the end snaps as a drawn wire's does, and the wires
// are tidied at the next numbering (a wire pulled to zero length goes). False when the
// end stays where it was.
bool ChangeWireEnd(CCirDoc& document, CircuitElement& wire, bool secondEnd, GridPoint to);

}  // namespace qv
