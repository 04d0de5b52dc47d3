/*
 * Splits a schematic's wires where something touches them, joins collinear pieces that meet
 * without a junction, and snaps points and elements onto nearby pins and wires. CleanUpWires
 * normalises the wires, builds a WireIndex, splits through it, merges with the help of a
 * ConnectionPointIndex and takes the deleted wires out of the circuit last. The split and merge
 * tests compare start with end, so normalising has to come first. Both indexes hold plain pointers
 * to the circuit's elements and must not outlive them. AddWireSegment only raises a request;
 * CleanUpWiresBeforeNumbering runs the pass over the whole circuit.
 */
#include "editor/wire_index.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "circuit/pin_geometry.h"
#include "core/document_list.h"
#include "core/string_table.h"
#include "core/ui_services.h"
#include "circuit/cct_doc.h"
#include "editor/element_geometry.h"

namespace qv {
namespace {

constexpr int kRewiringText = 17896;

// A zero-length wire counts as vertical and not as horizontal, so a wire is at most one of the two
// and lands in at most one index.
bool IsVertical(const CircuitElement& w) { return w.x1 == w.x2; }
bool IsHorizontal(const CircuitElement& w) { return w.y1 == w.y2 && w.x1 != w.x2; }
bool IsWire(const CircuitElement& e) { return e.kind == kElementWire && e.origin == 1; }

// The pass's state: the index, the wires deleted so far (removed from the list at the end,
// so no iterator of the walk goes stale) and the wires made.
struct Rewiring {
  CircuitModel& circuit;
  WireIndex index;
  std::unordered_set<const CircuitElement*> deleted;
  bool changed = false;

  // The loops walk copies of buckets, which can still hold a wire merged away a moment ago, so
  // they ask this before using an entry.
  bool Alive(const CircuitElement* w) const { return w && !deleted.count(w); }

  // The element stays in the circuit's list until the end of CleanUpWires, so pointers to it in
  // copied buckets remain valid until then.
  void Delete(CircuitElement* w) {
    deleted.insert(w);
    index.Remove(w);
    changed = true;
  }

  // NewWire clears the flags and uses the current page, so both are copied from the cut wire. With
  // the flags goes the selection: the pieces of a selected wire are selected too.
  CircuitElement* MakePiece(const CircuitElement& from, int x1, int y1, int x2, int y2) {
    CircuitElement* piece = NewWire(circuit, x1, y1, x2, y2);
    if (!piece) return nullptr;
    piece->style.weight = from.style.weight;
    piece->style.colour = from.style.colour;
    piece->style.flags = from.style.flags;
    piece->page = from.page;
    index.Add(piece);
    changed = true;
    return piece;
  }

  // Cuts the straight wires that have the point strictly between their ends. A vertical wire from
  // y 2 to 9 cut at 5 becomes 2 to 5 plus a new piece 5 to 9; a cut at 2 or 9 does nothing, so no
  // zero-length piece arises. The caller passes the wire that supplies the point as excluded, so
  // that it doesn't cut itself.
  bool SplitAt(int x, int y, int page, const CircuitElement* excluded) {
    bool cut = false;
    if (auto* column = index.Column(x)) {
      // A copy: cutting adds to the bucket.
      const std::vector<CircuitElement*> wires = *column;
      for (CircuitElement* w : wires) {
        if (!Alive(w) || w == excluded || w->page != page || !IsVertical(*w)) continue;
        if (!(w->y1 < y && y < w->y2)) continue;
        const int far = w->y2;
        // Only the coordinate along the wire changes. Its column, the key of its bucket, stays the
        // same, so the index needs no update for the shortened wire.
        w->y2 = y;
        MarkElementStale(*w);
        cut = true;
        changed = true;
        if (!MakePiece(*w, x, y, x, far)) break;
      }
    }
    if (auto* row = index.Row(y)) {
      const std::vector<CircuitElement*> wires = *row;
      for (CircuitElement* w : wires) {
        if (!Alive(w) || w == excluded || w->page != page || !IsHorizontal(*w)) continue;
        if (!(w->x1 < x && x < w->x2)) continue;
        const int far = w->x2;
        w->x2 = x;
        MarkElementStale(*w);
        cut = true;
        changed = true;
        if (!MakePiece(*w, x, y, far, y)) break;
      }
    }
    return cut;
  }

  // Cuts the other wires at this element's contact points: the pins of a part, or the ends of a
  // wire. The element itself is left whole here; it is cut when the walk in CleanUpWires reaches
  // whatever touches it.
  bool SplitAtElement(CircuitElement& e, bool splitAlong) {
    bool cut = false;
    if (e.kind == kElementPart) {
      for (int pin = 0; pin < static_cast<int>(GetPartPins(e).size()); ++pin) {
        const GridPoint p = GetPinPosition(&e, pin);
        cut |= SplitAt(p.x, p.y, e.page, nullptr);
      }
    } else if (e.kind == kElementWire) {
      if (splitAlong && (IsVertical(e) || IsHorizontal(e))) {
        const int x1 = std::min(e.x1, e.x2), x2 = std::max(e.x1, e.x2);
        const int y1 = std::min(e.y1, e.y2), y2 = std::max(e.y1, e.y2);
        // The wire is straight, so one of the two loops runs just once and the pair visits each
        // grid point of the wire, both ends included.
        for (int x = x1; x <= x2; ++x)
          for (int y = y1; y <= y2; ++y) cut |= SplitAt(x, y, e.page, &e);
      } else {
        const int x2 = e.x2, y2 = e.y2;
        cut |= SplitAt(e.x1, e.y1, e.page, &e);
        cut |= SplitAt(x2, y2, e.page, &e);
      }
    }
    return cut;
  }

  // Joins the wires of the same row or column to this one, which grows while they are deleted. The
  // bucket is copied because Delete erases from it during the loop. Diagonal wires are in no
  // bucket and are never merged.
  bool MergeOne(CircuitElement* w, const ConnectionPointIndex& points) {
    if (!Alive(w)) return false;
    bool merged = false;
    const bool horizontal = IsHorizontal(*w);
    const bool vertical = IsVertical(*w);
    if (!horizontal && !vertical) return false;
    std::vector<CircuitElement*>* bucket = horizontal ? index.Row(w->y1) : index.Column(w->x1);
    if (!bucket || bucket->size() < 2) return false;
    const std::vector<CircuitElement*> others = *bucket;
    for (CircuitElement* o : others) {
      if (o == w || !Alive(o) || !Alive(w) || o->page != w->page) continue;
      if (horizontal != IsHorizontal(*o)) continue;
      // A starts first; B starts before A ends (overlap) or where A ends at no junction.
      const int wStart = horizontal ? w->x1 : w->y1, wEnd = horizontal ? w->x2 : w->y2;
      const int oStart = horizontal ? o->x1 : o->y1, oEnd = horizontal ? o->x2 : o->y2;
      const bool wFirst = wStart <= oStart;
      const int aEnd = wFirst ? wEnd : oEnd, bStart = wFirst ? oStart : wStart;
      bool join = bStart < aEnd;
      // Wires 2 to 5 and 5 to 9 meet at 5. Their own two ends count as 2 connection points there,
      // so they join into 2 to 9; a pin at the same spot makes it 3 and keeps them apart.
      if (!join && bStart == aEnd) {
        const int x = horizontal ? aEnd : w->x1, y = horizontal ? w->y1 : aEnd;
        join = points.IsNotJunction(x, y, w->page);
      }
      if (!join) continue;
      // The larger end is taken because the other wire may lie wholly inside: 2 to 9 with 4 to 6
      // stays 2 to 9. The bucket key is again unchanged.
      const int lo = std::min(wStart, oStart), hi = std::max(wEnd, oEnd);
      if (horizontal) {
        w->x1 = lo;
        w->x2 = hi;
      } else {
        w->y1 = lo;
        w->y2 = hi;
      }
      MarkElementStale(*w);
      Delete(o);
      merged = true;
    }
    return merged;
  }

  // The connection points are a snapshot taken at the start, without the wires deleted so far.
  // Ends that disappear during this run still count until the next call builds it again.
  bool Merge(CircuitElement* only) {
    ConnectionPointIndex points;
    points.Build(circuit, &deleted);
    bool merged = false;
    if (only) return MergeOne(only, points);
    for (CircuitElement& e : circuit.elements)
      if (IsWire(e) && Alive(&e)) merged |= MergeOne(&e, points);
    return merged;
  }
};

// Finds the owner by the address of its circuit. A circuit that belongs to no document in the list
// gives null, which the callers check.
CCTDoc* DocumentOf(const CircuitModel& circuit) {
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* c = dynamic_cast<CCTDoc*>(d); c && &c->circuit == &circuit) return c;
  return nullptr;
}

}  // namespace

std::vector<GridPoint> GetGridPoints(const CircuitElement& e) {
  std::vector<GridPoint> points;
  if (e.kind == kElementPart) {
    const int count = static_cast<int>(GetPartPins(e).size());
    points.reserve(static_cast<std::size_t>(count));
    for (int pin = 0; pin < count; ++pin) points.push_back(GetPinPosition(&e, pin));
  } else if (e.kind == kElementWire && (e.x1 == e.x2 || e.y1 == e.y2)) {
    // The direction comes from the signs, so the wire needn't be normalised. From (3,5) to (3,2)
    // dy is -1 and n is 3, giving the four points y 5, 4, 3, 2. A zero-length wire gives one
    // point.
    const int dx = e.x2 > e.x1 ? 1 : e.x2 < e.x1 ? -1 : 0;
    const int dy = e.y2 > e.y1 ? 1 : e.y2 < e.y1 ? -1 : 0;
    const int n = std::abs(e.x2 - e.x1) + std::abs(e.y2 - e.y1);
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) points.push_back({e.x1 + i * dx, e.y1 + i * dy});
  } else {
    points.push_back({e.x1, e.y1});
    points.push_back({e.x2, e.y2});
  }
  return points;
}

// ---- WireIndex ----

std::vector<CircuitElement*>* WireIndex::Buckets::At(int v) {
  const long i = static_cast<long>(v) - first;
  if (i < 0 || i >= static_cast<long>(slots.size())) return nullptr;
  return &slots[static_cast<std::size_t>(i)];
}

// Grows the range at either end to take v. With first 10 and three slots, v 8 inserts two slots in
// front and first becomes 8, while v 14 extends the range to five slots. Growing can invalidate
// bucket pointers handed out by At, so don't hold one across an Add.
void WireIndex::Buckets::Add(int v, CircuitElement* wire) {
  if (slots.empty()) first = v;
  if (v < first) {
    slots.insert(slots.begin(), static_cast<std::size_t>(first - v), {});
    first = v;
  }
  if (static_cast<long>(v) - first >= static_cast<long>(slots.size()))
    slots.resize(static_cast<std::size_t>(v - first) + 1);
  slots[static_cast<std::size_t>(v - first)].push_back(wire);
}

void WireIndex::Build(CircuitModel& circuit) {
  columns_ = {};
  rows_ = {};
  // Size the buckets first so that adding never moves them.
  int minX = 0, maxX = -1, minY = 0, maxY = -1;
  bool anyX = false, anyY = false;
  for (CircuitElement& e : circuit.elements) {
    if (!IsWire(e)) continue;
    if (IsVertical(e)) {
      minX = anyX ? std::min(minX, e.x1) : e.x1;
      maxX = anyX ? std::max(maxX, e.x1) : e.x1;
      anyX = true;
    } else if (IsHorizontal(e)) {
      minY = anyY ? std::min(minY, e.y1) : e.y1;
      maxY = anyY ? std::max(maxY, e.y1) : e.y1;
      anyY = true;
    }
  }
  // Columns 4 to 9 need 6 slots, the empty ones between included. Without a vertical wire the
  // index stays empty and Column returns null.
  if (anyX) {
    columns_.first = minX;
    columns_.slots.resize(static_cast<std::size_t>(maxX - minX) + 1);
  }
  if (anyY) {
    rows_.first = minY;
    rows_.slots.resize(static_cast<std::size_t>(maxY - minY) + 1);
  }
  for (CircuitElement& e : circuit.elements)
    if (IsWire(e)) Add(&e);
}

void WireIndex::Add(CircuitElement* w) {
  if (IsVertical(*w)) columns_.Add(w->x1, w);
  else if (IsHorizontal(*w)) rows_.Add(w->y1, w);
}

// Looks the wire up by its present x1 and y1, so call it before a change to the coordinate that
// keys its bucket. The erase in the other index simply finds nothing.
void WireIndex::Remove(CircuitElement* w) {
  for (auto* bucket : {columns_.At(w->x1), rows_.At(w->y1)})
    if (bucket) bucket->erase(std::remove(bucket->begin(), bucket->end(), w), bucket->end());
}

std::vector<CircuitElement*>* WireIndex::Column(int x) { return columns_.At(x); }
std::vector<CircuitElement*>* WireIndex::Row(int y) { return rows_.At(y); }

// ---- ConnectionPointIndex ----

void ConnectionPointIndex::Build(const CircuitModel& circuit, const std::unordered_set<const CircuitElement*>* skip) {
  rows_.clear();
  first_ = 0;
  // The points are collected first because the rows can be sized only when the lowest and highest
  // y are known.
  std::vector<std::pair<int, Point>> points;
  for (const GridTextRecord& t : circuit.gridTexts)
    if (t.flags & kGridTextNodeName) points.push_back({t.y, Point{&t, t.x, t.page}});
  for (const CircuitElement& e : circuit.elements) {
    if (e.origin != 1 || (skip && skip->count(&e))) continue;
    if (e.kind == kElementPart && e.definition) {
      for (int pin = 0; pin < static_cast<int>(GetPartPins(e).size()); ++pin) {
        const GridPoint p = GetPinPosition(&e, pin);
        points.push_back({p.y, Point{&e, p.x, e.page}});
      }
    } else if (e.kind == kElementWire) {
      // Both ends go in even when other points lie there, since CountAt relies on duplicates:
      // three wire ends on one spot make a junction.
      points.push_back({e.y1, Point{&e, e.x1, e.page}});
      points.push_back({e.y2, Point{&e, e.x2, e.page}});
    }
  }
  if (points.empty()) return;
  int lo = points.front().first, hi = lo;
  for (const auto& [y, p] : points) {
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  first_ = lo;
  rows_.resize(static_cast<std::size_t>(hi - lo) + 1);
  for (const auto& [y, p] : points) rows_[static_cast<std::size_t>(y - lo)].push_back(p);
}

int ConnectionPointIndex::CountAt(int x, int y, int page) const {
  const long i = static_cast<long>(y) - first_;
  if (i < 0 || i >= static_cast<long>(rows_.size())) return 0;
  int n = 0;
  for (const Point& p : rows_[static_cast<std::size_t>(i)])
    if (p.x == x && p.page == page) ++n;
  return n;
}

// ---- Rewiring ----

bool CleanUpWires(CircuitModel& circuit, CircuitElement* element, bool splitAlong) {
  if (!circuit.IsSchematic()) return false;
  const char* status = FindStringText(kRewiringText);
  Ui().ShowStatusText(status ? status : "Rewiring.");
  Rewiring pass{circuit, {}, {}, false};
  try {
    // Normalise, and drop wires whose ends coincide.
    for (CircuitElement& e : circuit.elements) {
      if (!IsWire(e)) continue;
      if (e.x1 == e.x2 && e.y1 == e.y2) {
        // The index isn't built yet, so the wire is only noted here and taken out of the index
        // after Build, which would otherwise leave it in as a vertical wire.
        pass.deleted.insert(&e);
        pass.changed = true;
        continue;
      }
      if (IsVertical(e) && e.y1 > e.y2) std::swap(e.y1, e.y2), MarkElementStale(e);
      if (IsHorizontal(e) && e.x1 > e.x2) std::swap(e.x1, e.x2), MarkElementStale(e);
    }
    pass.index.Build(circuit);
    for (const CircuitElement* gone : pass.deleted) pass.index.Remove(const_cast<CircuitElement*>(gone));
    if (element) pass.SplitAtElement(*element, splitAlong);
    // A part only cuts the wires at its pins. For a wire the other elements have their turn as
    // well, because their pins or ends may lie in the middle of it.
    if (!element || element->kind == kElementWire) {
      for (auto it = circuit.elements.begin(); it != circuit.elements.end();) {
        // The iterator moves on before the element is handled, and deleted wires stay in the list,
        // so the walk can go on while pieces are made.
        CircuitElement& e = *it++;
        if (&e == element || e.origin != 1 || !pass.Alive(&e)) continue;
        pass.SplitAtElement(e, splitAlong);
      }
      for (const GridTextRecord& t : circuit.gridTexts)
        if (t.flags & kGridTextNodeName) pass.SplitAt(t.x, t.y, t.page, nullptr);
      // A first merge can lengthen a wire until it reaches one already passed over, and it removes
      // ends that counted towards a junction. The second run works with fresh connection points
      // and picks up such pairs.
      if (pass.Merge(element)) pass.Merge(element);
    }
  } catch (const std::bad_alloc&) {
    // What was done stays; the rest waits for the next pass.
  }
  if (!pass.deleted.empty()) {
    // The selected attribute's part is cleared before its element is destroyed, so the circuit
    // keeps no pointer to it.
    if (circuit.selectedAttributePart && pass.deleted.count(circuit.selectedAttributePart)) {
      circuit.selectedAttributePart = nullptr;
      circuit.selectedAttribute = nullptr;
    }
    circuit.elements.remove_if([&](const CircuitElement& e) { return pass.deleted.count(&e) != 0; });
  }
  Ui().ShowStatusText("");
  return pass.changed;
}

void CleanUpWiresBeforeNumbering(CircuitModel& circuit, bool splitAlong) {
  // An unchanged circuit stops here, so it gets no change notification.
  if (!CleanUpWires(circuit, nullptr, splitAlong)) return;
  circuit.renumberNeeded = true;
  if (CCTDoc* document = DocumentOf(circuit)) document->OnDocumentChanged();
}

// ---- Snapping ----

GridPoint SnapToNearestGridPoint(const CircuitModel& circuit, int page, GridPoint point) {
  // Larger than any distance that can pass the test below, where the sum is at most 2. For the
  // point (10,10), a pin at (10,9) with sum 1 beats one at (11,11) with sum 2; on a tie the
  // element earlier in the list wins.
  int best = 30000;
  GridPoint winner = point;
  for (const CircuitElement& e : circuit.elements) {
    if (e.origin != 1 || e.page != page || (e.kind != kElementPart && e.kind != kElementWire)) continue;
    // Only points within one unit matter: skip elements whose box is farther away.
    const int lx = std::min(e.x1, e.x2), hx = std::max(e.x1, e.x2);
    const int ly = std::min(e.y1, e.y2), hy = std::max(e.y1, e.y2);
    // The box test is for wires alone, whose grid points lie between their ends. A part's pins
    // come from GetPinPosition and needn't lie within x1 to x2.
    if (e.kind == kElementWire && (point.x < lx - 1 || point.x > hx + 1 || point.y < ly - 1 || point.y > hy + 1))
      continue;
    for (const GridPoint p : GetGridPoints(e)) {
      const int dx = std::abs(p.x - point.x), dy = std::abs(p.y - point.y);
      if (dx > 1 || dy > 1) continue;
      if (dx + dy < best) {
        best = dx + dy;
        winner = p;
      }
    }
  }
  return winner;
}

// Compares each own grid point with those of the other parts and wires and moves by the smallest
// difference. A pin at (5,5) near a wire end at (6,5) gives the offset (1,0).
bool SnapElementToNearbyPoints(CircuitModel& circuit, CircuitElement& element) {
  const std::vector<GridPoint> own = GetGridPoints(element);
  int best = 30000;
  GridPoint offset{0, 0};
  for (const CircuitElement& e : circuit.elements) {
    if (&e == &element || e.origin != 1 || e.page != element.page) continue;
    if (e.kind != kElementPart && e.kind != kElementWire) continue;
    for (const GridPoint p : GetGridPoints(e))
      for (const GridPoint q : own) {
        const int dx = p.x - q.x, dy = p.y - q.y;
        if (std::abs(dx) > 1 || std::abs(dy) > 1) continue;
        if (std::abs(dx) + std::abs(dy) < best) {
          best = std::abs(dx) + std::abs(dy);
          offset = {dx, dy};
        }
      }
  }
  // Zero means either that nothing is near or that a point already touches exactly. An exact touch
  // has distance 0 and beats the others, so a connected element isn't pulled away.
  if (offset.x == 0 && offset.y == 0) return false;
  // A wire or graphic object moves as a whole, so it keeps its shape.
  element.x1 += offset.x;
  element.y1 += offset.y;
  // A part is moved through x1 and y1 alone; its second point is left as it was.
  if (element.kind != kElementPart) {
    element.x2 += offset.x;
    element.y2 += offset.y;
  }
  MarkElementStale(element);
  return true;
}

CircuitElement* NewWire(CircuitModel& circuit, int x1, int y1, int x2, int y2) {
  CircuitElement* wire = circuit.NewElement();
  if (!wire) return nullptr;
  wire->kind = kElementWire;
  wire->definition = nullptr;
  wire->x1 = x1;
  wire->y1 = y1;
  wire->x2 = x2;
  wire->y2 = y2;
  wire->style.flags = 0;
  wire->wireNode = 0;
  MarkElementStale(*wire);
  return wire;
}

// Unlike NewWire, which the rewiring pass uses for its pieces, this also selects the wire, asks
// for tidying and renumbering and notifies the document.
CircuitElement* AddWireSegment(CircuitModel& circuit, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return nullptr;
  CircuitElement* wire = NewWire(circuit, x1, y1, x2, y2);
  if (!wire) return nullptr;
  wire->style.flags |= kStyleSelected;
  circuit.wireCleanupRequest = std::max(circuit.wireCleanupRequest, 1);
  circuit.renumberNeeded = true;
  if (CCTDoc* document = DocumentOf(circuit)) document->OnDocumentChanged();
  return wire;
}

}  // namespace qv
