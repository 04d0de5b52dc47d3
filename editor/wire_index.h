#pragma once
// Wire geometry and tidying. Wires are elements of kind 1 with two end points in world
// units. The rewiring pass splits wires where other wires, pins or node-name texts touch
// them in their middle and merges collinear pieces that meet without a junction; two
// temporary indexes make it fast: wires by grid column (vertical) and row (horizontal),
// and connection points (wire ends, pins, node-name texts) by row.
#include <unordered_set>
#include <vector>

#include "circuit/circuit_model.h"
#include "circuit/grid_rect.h"

namespace qv {

// The grid points of an element: every point of a horizontal or vertical wire (both
// ends), a diagonal wire's two ends, a part's pin positions, a graphic object's points.
std::vector<GridPoint> GetGridPoints(const CircuitElement& element);

// Wires by the column (vertical wires) or row (horizontal wires) they lie in; diagonal
// wires are in neither.
class WireIndex {
 public:
  void Build(CircuitModel& circuit);
  void Add(CircuitElement* wire);
  void Remove(CircuitElement* wire);
  // Wires of a column or row; empty outside the index.
  std::vector<CircuitElement*>* Column(int x);
  std::vector<CircuitElement*>* Row(int y);

 private:
  struct Buckets {
    int first = 0;
    std::vector<std::vector<CircuitElement*>> slots;
    std::vector<CircuitElement*>* At(int v);
    void Add(int v, CircuitElement* wire);
  };
  Buckets columns_, rows_;
};

// Connection points by row: wire ends, pins of parts with a definition, node-name texts.
class ConnectionPointIndex {
 public:
  // Elements in `skip` (wires a pass has deleted but not yet removed) are left out.
  void Build(const CircuitModel& circuit, const std::unordered_set<const CircuitElement*>* skip = nullptr);
  // How many connection points lie at the point on the page.
  int CountAt(int x, int y, int page) const;
  // Fewer than three points there: two wire ends meeting alone may be merged.
  bool IsNotJunction(int x, int y, int page) const { return CountAt(x, y, page) < 3; }

 private:
  struct Point {
    const void* owner;
    int x;
    int page;
  };
  int first_ = 0;
  std::vector<std::vector<Point>> rows_;
};

// One rewiring pass over a schematic (nothing for other documents). With an element only
// the wires it touches are split (and, for a wire, merged); splitAlong also cuts every
// wire that crosses a horizontal or vertical wire anywhere along it. Zero-length wires
// are deleted. True when anything changed.
bool CleanUpWires(CircuitModel& circuit, CircuitElement* element, bool splitAlong);
// The hook node numbering calls before it numbers a changed circuit: the pass over the
// whole circuit, then the document's change notification when anything changed.
void CleanUpWiresBeforeNumbering(CircuitModel& circuit, bool splitAlong);

// The nearest grid point of any part or wire on the page within one world unit in x and
// in y (smallest |dx| + |dy|); the point itself when none.
GridPoint SnapToNearestGridPoint(const CircuitModel& circuit, int page, GridPoint point);
// Moves an element so that its nearest grid point (within one unit) lands on a grid
// point of another part or wire of its page; true when it moved.
bool SnapElementToNearbyPoints(CircuitModel& circuit, CircuitElement& element);

// A new wire (unselected, no definition, node unknown) on the current schematic page;
// null when out of memory.
CircuitElement* NewWire(CircuitModel& circuit, int x1, int y1, int x2, int y2);
// A wire segment the user drew: none for a zero-length segment; otherwise a new selected
// wire, and a rewiring request for the next numbering.
CircuitElement* AddWireSegment(CircuitModel& circuit, int x1, int y1, int x2, int y2);

}  // namespace qv
