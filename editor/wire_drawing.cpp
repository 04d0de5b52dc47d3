/*
 * Turns a mouse-drawn line into wire elements and moves one end of an existing wire. Both paths
 * snap first, give up when nothing would change, and only then save the undo step, so a click
 * without movement leaves no step behind. The tidying of the wires is only requested along the way
 * and runs when the circuit is next numbered.
 */
#include "editor/wire_drawing.h"

#include <algorithm>

#include "circuit/selection_ops.h"
#include "editor/editor_settings.h"
#include "editor/wire_index.h"

namespace qv {

// From (2,3) to (7,9), horizontal first gives (2,3)-(7,3) and (7,3)-(7,9); the other order bends
// at (2,9). Equal points give an empty list.
std::vector<GridRect> WireLegs(GridPoint a, GridPoint b, bool diagonal, int orientation) {
  std::vector<GridRect> legs;
  auto add = [&](GridPoint p, GridPoint q) {
    if (!(p == q)) legs.push_back(GridRect{p.x, p.y, q.x, q.y});
  };
  if (diagonal) {
    add(a, b);
  } else if (orientation == kWireHorizontalFirst) {
    add(a, {b.x, a.y});
    add({b.x, a.y}, b);
  } else {
    add(a, {a.x, b.y});
    add({a.x, b.y}, b);
  }
  return legs;
}

int AddDrawnWire(CCirDoc& d, int page, GridPoint from, GridPoint to, bool diagonal, int orientation) {
  if (EditorPrefs().nodeSnap) {
    const GridPoint a = SnapToNearestGridPoint(d.circuit, page, from);
    const GridPoint b = SnapToNearestGridPoint(d.circuit, page, to);
    from = a;
    // Both ends on one point: the moving end keeps where the user let go.
    if (!(b == a)) to = b;
  }
  const std::vector<GridRect> legs = WireLegs(from, to, diagonal, orientation);
  if (legs.empty()) return 0;
  d.SaveUndo("Wire");
  SetSelection(d.circuit, kSelectElements | kSelectGridTexts, false);
  // NewWire works on the circuit's current page, so that is switched for the loop and put back
  // afterwards.
  const int current = d.circuit.currentPage;
  d.circuit.currentPage = page;
  int made = 0;
  for (const GridRect& leg : legs)
    if (CircuitElement* wire = AddWireSegment(d.circuit, leg.left, leg.top, leg.right, leg.bottom)) {
      wire->page = page;
      ++made;
    }
  d.circuit.currentPage = current;
  return made;
}

bool ChangeWireEnd(CCirDoc& d, CircuitElement& wire, bool secondEnd, GridPoint to) {
  if (wire.kind != kElementWire) return false;
  const GridPoint fixed = secondEnd ? GridPoint{wire.x1, wire.y1} : GridPoint{wire.x2, wire.y2};
  if (EditorPrefs().nodeSnap) {
    const GridPoint snapped = SnapToNearestGridPoint(d.circuit, wire.page, to);
    // Snapping onto the fixed end would collapse the wire, so the unsnapped point is kept then.
    if (!(snapped == fixed)) to = snapped;
  }
  const GridPoint moving = secondEnd ? GridPoint{wire.x2, wire.y2} : GridPoint{wire.x1, wire.y1};
  if (to == moving || to.x < 0 || to.y < 0) return false;
  d.SaveUndo("Wire change");
  (secondEnd ? wire.x2 : wire.x1) = to.x;
  (secondEnd ? wire.y2 : wire.y1) = to.y;
  // The maximum keeps a higher request that is already pending.
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.circuit.renumberNeeded = true;
  d.OnDocumentChanged();
  return true;
}

}  // namespace qv
