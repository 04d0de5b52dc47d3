#pragma once
// Dragging the selection of a schematic page: begin, steps and end of one drag. The
// selected objects move by whole world units; with rubberbanding the unselected wires
// that end on a moved pin or wire end stretch to follow it, and a pin that touched an
// unselected pin directly gets a new wire. A step may also turn what is dragged (one
// part about its place, two or more about their box). Only one drag runs at a time.
#include <vector>

#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"

namespace qv {

struct MoveOptions {
  bool saveUndo = true;     // a step "Move" first (a part just placed has its own step)
  bool rubberBand = false;  // wires follow the moved pins and wire ends
  bool copy = false;        // Ctrl at the start: drag a copy, the original stays
};

class SelectionMove {
 public:
  // Starts a drag at a world point of the page.
  void Begin(CCirDoc& document, int page, GridPoint world, const MoveOptions& options, const TextMeasure& measure);
  // The pointer at a world point (Shift: along the axis the first step chose). False
  // when nothing moved.
  bool Step(GridPoint world, bool axisLock);
  // Turns what is dragged a quarter, then brings it back under the pointer.
  void Rotate(GridPoint world, bool axisLock);
  // Ends the drag at the release point: snaps a single element onto a nearby grid point
  // (Node Snap), keeps the page in positive coordinates and asks for the wires to be
  // tidied before the next numbering.
  void End(GridPoint world, bool axisLock);
  bool Active() const { return document_ != nullptr; }
  int Page() const { return page_; }

 private:
  struct Item {
    GridPoint point;
    CircuitElement* wire = nullptr;
    bool movesFirstEnd = false;
  };
  void SelectStretched(bool select);
  void BuildRubberBand();
  void ApplyDelta(int dx, int dy);
  GridRect SelectionBounds();

  CCirDoc* document_ = nullptr;
  TextMeasure measure_;
  int page_ = 0;
  GridPoint start_;
  GridPoint anchor_{-10000, 0};
  GridPoint total_;
  GridRect bounds_;
  bool rubberBand_ = false;
  std::vector<Item> items_;
  std::vector<CircuitElement*> stretched_;
  std::vector<std::uint8_t> savedFlags_;
};

}  // namespace qv
