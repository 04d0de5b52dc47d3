/*
 * Carries one drag of a page's selection from start to release. Begin saves the undo step, makes
 * the copy if asked and collects the wire ends that must follow; Step and Rotate then change the
 * circuit itself as the pointer moves, and End snaps, restores the flags and reports the change.
 * Shifts go through ApplyDelta, which moves the selection and then sets the following wire ends.
 * The drag holds raw pointers to wires from Begin to End, so those elements must stay at their
 * addresses meanwhile.
 */
#include "editor/move_selection.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "editor/box_operations.h"
#include "editor/editor_settings.h"
#include "editor/element_transfer.h"
#include "editor/wire_index.h"

namespace qv {
namespace {

bool Selected(const CircuitElement& e) { return (e.style.flags & kStyleSelected) != 0; }

// x fills the upper 32 bits and y the lower; the cast to unsigned 32 bits keeps a negative y from
// spreading its sign bits over x.
std::uint64_t Key(GridPoint p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

// The connection points of an element: a part's pins, a wire's two ends.
template <class Visit>
void ForEachConnection(const CircuitElement& e, Visit&& visit) {
  if (e.kind == kElementWire) {
    visit(GridPoint{e.x1, e.y1});
    visit(GridPoint{e.x2, e.y2});
  } else if (e.kind == kElementPart && e.definition) {
    const int pins = static_cast<int>(GetPartPins(e).size());
    for (int p = 0; p < pins; ++p) visit(GetPinPosition(&e, p));
  }
}

// Only points strictly between the ends count; a slanting wire gives false. A wire from (2,5) to
// (8,5) passes through (4,5) but not (8,5).
bool WirePassesThrough(const CircuitElement& w, GridPoint p) {
  if (w.x1 == w.x2 && w.x1 == p.x) return p.y > std::min(w.y1, w.y2) && p.y < std::max(w.y1, w.y2);
  if (w.y1 == w.y2 && w.y1 == p.y) return p.x > std::min(w.x1, w.x2) && p.x < std::max(w.x1, w.x2);
  return false;
}

}  // namespace

void SelectionMove::Begin(CCirDoc& d, int page, GridPoint world, const MoveOptions& options, const TextMeasure& measure) {
  document_ = &d;
  measure_ = measure;
  page_ = page;
  rubberBand_ = options.rubberBand && options.saveUndo;
  // Saved before the copy is made, so that one undo step covers the copy and the move.
  if (options.saveUndo) d.SaveUndo("Move");
  if (options.copy) {
    const int current = d.circuit.currentPage;
    d.circuit.currentPage = page;
    TransferElements(d, 0, 0, 0, kTransferFromDocument | kTransferToDocument | kTransferDuplicate, kStyleSelected);
    d.circuit.currentPage = current;
    // A copy leaves the original with its wires, so nothing needs to stretch after it.
    rubberBand_ = false;
  }
  items_.clear();
  stretched_.clear();
  savedFlags_.clear();
  if (rubberBand_) BuildRubberBand();
  start_ = world;
  anchor_ = {-10000, 0};
  total_ = {0, 0};
  bounds_ = SelectionBounds();
}

GridRect SelectionMove::SelectionBounds() {
  GridRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (CircuitElement& e : document_->circuit.elements) {
    if (e.origin != 1 || e.page != page_ || !Selected(e)) continue;
    const GridRect b = GetElementBounds(e);
    // Fine units become world units, eight to one, rounded outward: a left edge of 17 gives 2, a
    // right edge of 17 gives 3.
    r = UnionRect(r, GridRect{b.left / 8, b.top / 8, (b.right + 7) / 8, (b.bottom + 7) / 8});
  }
  for (const GridTextRecord& t : document_->circuit.gridTexts)
    if (t.created == 1 && t.page == page_ && (t.style.flags & kStyleSelected)) r = UnionRect(r, GridRect{t.x, t.y, t.x, t.y});
  // The start value is still there when nothing is selected; the document's box, if there is one,
  // then sets the limits.
  if (r.left == INT_MAX) return HasBox(*document_) ? BoxRect(*document_) : GridRect{};
  return r;
}

void SelectionMove::BuildRubberBand() {
  CircuitModel& circuit = document_->circuit;
  // Unselected connection points of the page: wire ends and part pins.
  struct Connection {
    CircuitElement* element;
    bool firstEnd;
  };
  std::unordered_multimap<std::uint64_t, Connection> unselected;
  std::vector<CircuitElement*> throughWires;
  for (CircuitElement& e : circuit.elements) {
    if (e.origin != 1 || e.page != page_ || Selected(e)) continue;
    if (e.kind == kElementWire) {
      unselected.emplace(Key({e.x1, e.y1}), Connection{&e, true});
      unselected.emplace(Key({e.x2, e.y2}), Connection{&e, false});
      throughWires.push_back(&e);
    } else if (e.kind == kElementPart && e.definition) {
      const int pins = static_cast<int>(GetPartPins(e).size());
      for (int p = 0; p < pins; ++p) unselected.emplace(Key(GetPinPosition(&e, p)), Connection{&e, false});
    }
  }
  WireIndex index;
  index.Build(circuit);
  std::unordered_set<std::uint64_t> seen;
  std::vector<GridPoint> newWires;
  for (CircuitElement& e : circuit.elements) {
    if (e.origin != 1 || e.page != page_ || !Selected(e)) continue;
    const bool wire = e.kind == kElementWire;
    ForEachConnection(e, [&](GridPoint p) {
      // Two selected elements may share a point; handling it once avoids a second item for the
      // same wire end.
      if (!seen.insert(Key(p)).second) return;
      int wires = 0;
      bool pin = false;
      Connection last{nullptr, false};
      auto range = unselected.equal_range(Key(p));
      for (auto it = range.first; it != range.second; ++it) {
        if (it->second.element->kind == kElementWire) {
          ++wires;
          last = it->second;
        } else {
          pin = true;
        }
      }
      bool through = false;
      for (std::vector<CircuitElement*>* list : {index.Row(p.y), index.Column(p.x)})
        if (list)
          for (CircuitElement* w : *list)
            through |= w->page == page_ && !Selected(*w) && w->origin == 1 && WirePassesThrough(*w, p);
      if (!wires && !pin && !through) return;
      // A lone wire end stretches if no wire runs through the point and no moved part pin rests on
      // another pin there. Otherwise a new wire bridges the gap: with two wires ending on a moved
      // pin, stretching one would tear it from the other.
      if (wires == 1 && !through && !(pin && !wire)) items_.push_back(Item{p, last.element, last.firstEnd});
      else newWires.push_back(p);
    });
  }
  for (GridPoint p : newWires) {
    const int current = circuit.currentPage;
    circuit.currentPage = page_;
    // The new wire starts with both ends at p: the first stays there as the fixed end while the
    // item carries the second.
    CircuitElement* w = NewWire(circuit, p.x, p.y, p.x, p.y);
    circuit.currentPage = current;
    if (!w) continue;
    w->page = page_;
    items_.push_back(Item{p, w, false});
  }
  // End puts these flags back, since SelectStretched overwrites the selected bit during the drag.
  for (const Item& item : items_) {
    stretched_.push_back(item.wire);
    savedFlags_.push_back(item.wire->style.flags);
  }
  SelectStretched(true);
}

void SelectionMove::SelectStretched(bool select) {
  for (CircuitElement* w : stretched_) {
    if (select) w->style.flags |= kStyleSelected;
    else w->style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
  }
}

void SelectionMove::ApplyDelta(int dx, int dy) {
  // With the bit cleared, MoveSelectedObjects leaves the stretched wires alone; it would otherwise
  // shift both their ends, and one must stay.
  SelectStretched(false);
  MoveSelectedObjects(*document_, page_, dx, dy);
  SelectStretched(true);
  for (Item& item : items_) {
    item.point.x += dx;
    item.point.y += dy;
    CircuitElement& w = *item.wire;
    if (item.movesFirstEnd) {
      w.x1 = item.point.x;
      w.y1 = item.point.y;
    } else {
      w.x2 = item.point.x;
      w.y2 = item.point.y;
    }
    MarkElementStale(w);
  }
  if (HasBox(*document_)) SetBox(*document_, OffsetRect(BoxRect(*document_), dx, dy));
  bounds_ = OffsetRect(bounds_, dx, dy);
  total_.x += dx;
  total_.y += dy;
}

bool SelectionMove::Step(GridPoint p, bool axisLock) {
  if (!document_) return false;
  // Nothing may move beyond the drawing's far edges.
  p.x = std::min(p.x, start_.x + kMaxWorldCoordinate - bounds_.right);
  p.y = std::min(p.y, start_.y + kMaxWorldCoordinate - bounds_.bottom);
  if (anchor_.x == -10000) anchor_ = p;
  if (axisLock) {
    // The axis is chosen again at each step from the distance to the anchor, a tie going to the
    // vertical: 3 across and 5 down holds x.
    if (std::abs(p.y - anchor_.y) >= std::abs(p.x - anchor_.x)) p.x = anchor_.x;
    else p.y = anchor_.y;
  }
  const int dx = p.x - start_.x, dy = p.y - start_.y;
  if (!dx && !dy) return false;
  ApplyDelta(dx, dy);
  // start_ follows the pointer, so the next step applies only the further distance.
  start_ = p;
  return true;
}

void SelectionMove::Rotate(GridPoint p, bool axisLock) {
  if (!document_) return;
  CCirDoc& d = *document_;
  const int selected = CountSelected(d.circuit, kSelectElements, nullptr);
  if (selected >= 2) {
    // The whole selection turns about its box (a box of the selection's own extent
    // stands in while the document has none).
    const bool hadBox = HasBox(d);
    if (!hadBox) SetBox(d, bounds_);
    RotateBox(d, page_, false, measure_);
    if (!hadBox) ClearBox(d);
  } else {
    for (CircuitElement& e : d.circuit.elements)
      if (e.origin == 1 && e.page == page_ && Selected(e) && e.kind == kElementPart) {
        e.rotation = static_cast<std::int16_t>(NextRotationCode(e.rotation));
        MarkElementStale(e);
      }
  }
  // Stretched wires follow the turned pins: each item's end goes to the nearest
  // connection point of the selection.
  if (!items_.empty()) {
    std::vector<GridPoint> points;
    for (CircuitElement& e : d.circuit.elements)
      if (e.origin == 1 && e.page == page_ && Selected(e)) ForEachConnection(e, [&](GridPoint q) { points.push_back(q); });
    for (Item& item : items_) {
      GridPoint best = item.point;
      long bestDistance = LONG_MAX;
      for (GridPoint q : points) {
        const long distance = std::labs(static_cast<long>(q.x) - item.point.x) + std::labs(static_cast<long>(q.y) - item.point.y);
        if (distance < bestDistance) bestDistance = distance, best = q;
      }
      item.point = best;
    }
    // A zero shift moves no object but writes the new item points into the wire ends.
    ApplyDelta(0, 0);
  }
  // Step limits the pointer by bounds_, and the turn may have changed the extent.
  bounds_ = SelectionBounds();
  Step(p, axisLock);
}

void SelectionMove::End(GridPoint p, bool axisLock) {
  if (!document_) return;
  Step(p, axisLock);
  CCirDoc& d = *document_;
  SelectedItem last;
  if (EditorPrefs().nodeSnap && CountSelected(d.circuit, kSelectElements | kSelectGridTexts, &last) == 1 && last.element) {
    const int x = last.element->x1, y = last.element->y1;
    if (SnapElementToNearbyPoints(d.circuit, *last.element)) {
      // An element snapped from x 10 to 12 is put back at 10, and ApplyDelta(2, 0) then moves it
      // through the usual path.
      const int dx = last.element->x1 - x, dy = last.element->y1 - y;
      // The snap moved the element alone; the stretched wires follow it.
      last.element->x1 = x, last.element->y1 = y;
      if (last.element->kind != kElementPart) last.element->x2 -= dx, last.element->y2 -= dy;
      ApplyDelta(dx, dy);
    }
  }
  for (std::size_t i = 0; i < stretched_.size(); ++i) {
    stretched_[i]->style.flags = savedFlags_[i];
    MarkElementStale(*stretched_[i]);
  }
  KeepPageInPositiveCoordinates(d, page_, true, measure_);
  // A higher request already pending is kept.
  d.circuit.wireCleanupRequest = std::max(d.circuit.wireCleanupRequest, 1);
  d.OnDocumentChanged();
  // A null document marks the drag as over: Step, Rotate and End return at once until the next
  // Begin.
  document_ = nullptr;
  items_.clear();
  stretched_.clear();
  savedFlags_.clear();
}

}  // namespace qv
