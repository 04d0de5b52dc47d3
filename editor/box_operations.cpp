/*
 * Selects, turns, mirrors and shifts the elements and grid texts of one schematic page. Positions
 * are kept in world units, while element bounds and text rectangles come in eighths of a unit,
 * hence the factors of 8. SelectInRect writes the selection flags that RotateBox, FlipBox and
 * MoveSelectedObjects later read. Turning and flipping first ask GetBoxOperationRect for their
 * rectangle, transform the selected objects about it, and can then leave objects at negative
 * positions, which KeepPageInPositiveCoordinates corrects by shifting the whole page together with
 * the box region.
 */
#include "editor/box_operations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"

namespace qv {
namespace {

constexpr std::uint8_t kMarked = 0x08;

bool OnPage(const CircuitElement& e, int page) { return e.origin == 1 && e.page == page; }

bool Selected(const ObjectStyle& s) { return (s.flags & kStyleSelected) != 0; }

// Rounds towards minus infinity, where plain division would round towards zero: -1 gives -1 and -9
// gives -2. KeepPageInPositiveCoordinates relies on this to notice an object that reaches only a
// fraction of a unit below zero.
int FloorDiv8(int v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

// Whether an element counts for a rectangle selection (fine rectangle f, world w).
bool ElementInRect(CircuitElement& e, const GridRect& f, const GridRect& w) {
  if (!RectsMeet(GetElementBounds(e), GridRect{f.left, f.top, f.right - 1, f.bottom - 1})) return false;
  if (e.kind == kElementWire) {
    // A wire that only touches the box from outside does not count.
    if (e.y1 != e.y2) {
      // For a wire with differing y values, the end with the larger y lying exactly on the top
      // edge means the wire comes from above and stops there. With top 10, a wire from y 4 to 10
      // is left out, one from 4 to 11 counts.
      const int lower = std::max(e.y1, e.y2), upper = std::min(e.y1, e.y2);
      if (lower == w.top || upper == w.bottom) return false;
    } else {
      const int right = std::max(e.x1, e.x2), left = std::min(e.x1, e.x2);
      if (right == w.left || left == w.right) return false;
    }
  } else if (e.kind == kElementPart && e.PinCount() >= 2 && e.definition) {
    // A part with two or more pins needs at least one pin inside the rectangle; overlapping bounds
    // alone are not enough. Parts with fewer pins, or without a definition, are judged by their
    // bounds.
    const int pins = static_cast<int>(GetPartPins(e).size());
    bool any = false;
    for (int p = 0; p < pins && !any; ++p) any = RectContains(w, GetPinPosition(&e, p));
    if (pins >= 2 && !any) return false;
  }
  return true;
}

// An object outside the rectangle loses its whole flag byte, not just the selected bit, unless
// toggling, which leaves it as it was. Inside, the mode bits are applied in turn to the old flags,
// so select and toggle together would cancel out for an unselected object.
std::uint8_t NewFlags(std::uint8_t old, bool counts, unsigned mode) {
  if (!counts) return (mode & kRectToggle) ? old : 0;
  std::uint8_t flags = old;
  if (mode & kRectMark) flags |= kMarked;
  if (mode & kRectSelect) flags |= kStyleSelected;
  if (mode & kRectToggle) flags ^= kStyleSelected;
  return flags;
}

// The point turned a quarter about the operation rectangle (+x goes to -y on screen).
GridPoint TurnPoint(GridPoint p, const GridRect& r) {
  // The bottom edge lands on x = cx + hh and the right edge on y = cy - hw, matching the box
  // RotateBox stores. In the rectangle (0,0)-(8,4), hw is 4, hh 2 and the centre (4,2), so the
  // point (8,2) goes to (4,-2).
  const int hw = (r.right - r.left) / 2, hh = (r.bottom - r.top) / 2;
  const int cx = r.left + hw, cy = r.top + hh;
  return {p.y - r.bottom + cx + hh, cy - hw - p.x + r.right};
}

void NormalisePoints(CircuitElement& e) {
  if (e.x1 > e.x2) std::swap(e.x1, e.x2);
  if (e.y1 > e.y2) std::swap(e.y1, e.y2);
}

bool IsPicture(const CircuitElement& e) { return e.kind == kElementGraphic && e.objectType == 10; }

}  // namespace

// Attribute display offsets mirrored along x (axis 1) or y (axis 0): the text keeps its
// reading direction and lands on the other side of the origin.
void MirrorAttributeOffsets(CircuitElement& e, int axis, const TextMeasure& measure) {
  for (AttributeRecord& a : e.attributes) {
    if (!(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
    const GridRect r = MeasureAttributeText(e, a, measure);
    // The text's extent is subtracted because the offset names its near edge, which must become
    // the far edge after mirroring. An offset of 10 with a width of 30 covers 10 to 40 and becomes
    // -40, covering -40 to -10.
    if (axis == 1) a.offsetX = -a.offsetX - (r.right - r.left);
    else a.offsetY = -a.offsetY - (r.bottom - r.top);
  }
}

// Only the left edge is tested, so a box with a negative left also reads as absent.
bool HasBox(const CDoc& d) { return d.box.left >= 0; }
void ClearBox(CDoc& d) { d.box = DocumentBox{-1, -1, -1, -1}; }
void SetBox(CDoc& d, GridRect w) {
  w = NormalizeRect(w);
  d.box = DocumentBox{w.left, w.top, w.right, w.bottom};
}
GridRect BoxRect(const CDoc& d) { return GridRect{d.box.left, d.box.top, d.box.right, d.box.bottom}; }

// The two groups step in opposite directions and never mix: codes 0 to 3 go down and wrap from 0
// to 3, codes 4 to 7 go up and wrap from 7 to 4. Only FlipBox moves a code from one group to the
// other.
int NextRotationCode(int code) {
  if (code < 4) return (code + 3) % 4;
  return 4 + (code - 4 + 1) % 4;
}

bool GetBoxOperationRect(CCirDoc& d, GridRect& out) {
  if (HasBox(d)) {
    out = BoxRect(d);
    return true;
  }
  // Without a box region exactly one element must be selected; none or several give no rectangle.
  // The box region above is returned as it stands, without the evening-out done below.
  SelectedItem last;
  if (CountSelected(d.circuit, kSelectElements, &last) != 1 || !last.element) return false;
  CircuitElement& e = *last.element;
  const GridRect b = GetElementBounds(e);
  // Converts eighths to world units: left and top are cut off, right and bottom rounded to the
  // nearest unit, so a right edge of 35 gives 4 and 36 gives 5.
  GridRect r{b.left / 8, b.top / 8, (b.right + 4) / 8, (b.bottom + 4) / 8};
  const int code = e.rotation;
  if (code >= 0 && code <= 7) {
    // An odd width would put the centre between grid points, so one side moves by a unit; the
    // orientation decides which side and which way. With code 0, left 10 and right 17 the right
    // edge becomes 16. The height is treated likewise below.
    if ((r.right - r.left) % 2) {
      if (code == 1 || code == 5) ++r.right;
      else if (code == 2 || code == 4) ++r.left;
      else if (code == 3 || code == 7) --r.left;
      else --r.right;
    }
    if ((r.bottom - r.top) % 2) {
      if (code == 1 || code == 5) --r.bottom;
      else if (code == 2 || code == 4) ++r.bottom;
      else if (code == 3 || code == 7) ++r.top;
      else --r.top;
    }
  }
  out = r;
  return true;
}

bool SelectInRect(CCirDoc& d, int page, GridRect w, unsigned mode, bool selectedOnly, const TextMeasure& measure) {
  w = NormalizeRect(w);
  // The extra eighth on the right and bottom is taken off again wherever this rectangle is passed
  // to RectsMeet, so the tests run against the exact edges.
  const GridRect f{8 * w.left, 8 * w.top, 8 * w.right + 1, 8 * w.bottom + 1};
  bool changed = false;
  for (CircuitElement& e : d.circuit.elements) {
    if (!OnPage(e, page) || (selectedOnly && !Selected(e.style))) continue;
    const std::uint8_t flags = NewFlags(e.style.flags, ElementInRect(e, f, w), mode);
    changed |= flags != e.style.flags;
    e.style.flags = flags;
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (t.created != 1 || t.page != page || (selectedOnly && !Selected(t.style))) continue;
    // Grid texts are judged by their measured rectangle alone, without the exceptions made for
    // wires and parts.
    const GridRect r = GridTextRect(t, measure);
    const std::uint8_t flags = NewFlags(t.style.flags, RectsMeet(r, GridRect{f.left, f.top, f.right - 1, f.bottom - 1}), mode);
    changed |= flags != t.style.flags;
    t.style.flags = flags;
  }
  return changed;
}

bool RotateBox(CCirDoc& d, int page, bool withUndo, const TextMeasure& measure) {
  GridRect r;
  if (!GetBoxOperationRect(d, r)) return false;
  // Saved only after a rectangle was found, so a refused command leaves no undo step behind.
  if (withUndo) d.SaveUndo("Rotate");
  for (CircuitElement& e : d.circuit.elements) {
    if (!OnPage(e, page) || !Selected(e.style)) continue;
    const GridPoint a = TurnPoint({e.x1, e.y1}, r);
    e.x1 = a.x;
    e.y1 = a.y;
    // A part has one position and its orientation code, so its second point is not turned; other
    // elements are defined by both points.
    if (e.kind != kElementPart) {
      const GridPoint b = TurnPoint({e.x2, e.y2}, r);
      e.x2 = b.x;
      e.y2 = b.y;
    }
    if (e.kind == kElementPart || IsPicture(e)) e.rotation = static_cast<std::int16_t>(NextRotationCode(e.rotation));
    // The turn can exchange which corner is left or top, so a picture's corners are put back in
    // order.
    if (IsPicture(e)) NormalisePoints(e);
    MarkElementStale(e);
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (t.created != 1 || t.page != page || !Selected(t.style)) continue;
    const GridPoint a = TurnPoint({t.x, t.y}, r);
    t.x = a.x;
    t.y = a.y;
  }
  if (HasBox(d)) {
    // Width and height change places about the same centre: the box (0,0)-(8,4) becomes
    // (2,-2)-(6,6).
    const int hw = (r.right - r.left) / 2, hh = (r.bottom - r.top) / 2;
    const int cx = r.left + hw, cy = r.top + hh;
    d.box = DocumentBox{cx - hh, cy - hw, cx + hh, cy + hw};
  }
  // A caller that passes false has to handle the undo step, the change notice and negative
  // coordinates itself.
  if (withUndo) {
    d.OnDocumentChanged();
    KeepPageInPositiveCoordinates(d, page, true, measure);
  }
  return true;
}

bool FlipBox(CCirDoc& d, int page, int axis, const TextMeasure& measure) {
  GridRect r;
  if (!GetBoxOperationRect(d, r)) return false;
  d.SaveUndo("Flip");
  for (CircuitElement& e : d.circuit.elements) {
    if (!OnPage(e, page) || !Selected(e.style)) continue;
    const bool part = e.kind == kElementPart;
    if (axis == 0) {
      // Reflection by the sum of the edges needs no centre, so an odd height loses nothing: with
      // top 10 and bottom 20, y 12 becomes 18.
      e.y1 = r.top + r.bottom - e.y1;
      if (!part) e.y2 = r.top + r.bottom - e.y2;
    } else {
      e.x1 = r.left + r.right - e.x1;
      if (!part) e.x2 = r.left + r.right - e.x2;
    }
    if (part || IsPicture(e)) {
      // Axis 0 pairs codes 0-4, 1-5, 2-6 and 3-7; axis 1 pairs 0-6, 1-7, 2-4 and 3-5. Flipping
      // twice about the same axis restores the code.
      e.rotation = static_cast<std::int16_t>(e.rotation ^ (axis == 0 ? 4 : 6));
      MirrorAttributeOffsets(e, axis, measure);
    }
    if (e.kind == kElementGraphic) {
      std::swap(e.x1, e.x2);
      std::swap(e.y1, e.y2);
      if (IsPicture(e)) NormalisePoints(e);
    }
    MarkElementStale(e);
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (t.created != 1 || t.page != page || !Selected(t.style)) continue;
    if (axis == 0) t.y = r.top + r.bottom - t.y;
    else t.x = r.left + r.right - t.x;
  }
  KeepPageInPositiveCoordinates(d, page, true, measure);
  d.OnDocumentChanged();
  return true;
}

bool KeepPageInPositiveCoordinates(CCirDoc& d, int page, bool clampOnly, const TextMeasure& measure) {
  int minX = INT_MAX, minY = INT_MAX;
  for (CircuitElement& e : d.circuit.elements) {
    if (!OnPage(e, page)) continue;
    const GridRect b = GetElementBounds(e);
    minX = std::min(minX, FloorDiv8(b.left));
    minY = std::min(minY, FloorDiv8(b.top));
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (t.created != 1 || t.page != page) continue;
    const GridRect r = GridTextRect(t, measure);
    minX = std::min(minX, FloorDiv8(r.left));
    minY = std::min(minY, FloorDiv8(r.top));
  }
  // INT_MAX survives only when the page holds no objects, and then there is nothing to shift.
  if (minX == INT_MAX) return false;
  int dx = 0, dy = 0;
  if (clampOnly) {
    // The axes are handled separately, and a minimum of zero or more stays put. A smallest x of -3
    // gives a shift of 5, which brings it to 2.
    if (minX < 0) dx = 2 - minX;
    if (minY < 0) dy = 2 - minY;
  } else {
    // Here the shift can also go left or up: a smallest x of 20 gives -14.
    dx = 6 - minX;
    dy = 6 - minY;
  }
  if (!dx && !dy) return false;
  for (CircuitElement& e : d.circuit.elements) {
    if (!OnPage(e, page)) continue;
    e.x1 += dx;
    e.y1 += dy;
    e.x2 += dx;
    e.y2 += dy;
    MarkElementStale(e);
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (t.created != 1 || t.page != page) continue;
    t.x += dx;
    t.y += dy;
  }
  if (HasBox(d)) SetBox(d, OffsetRect(BoxRect(d), dx, dy));
  return true;
}

int HitTestResizeHandles(GridRect r, GridPoint p, int t, int mask) {
  int left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  // Midpoints are taken before the handles are pushed out, and through min and abs, so a rectangle
  // with exchanged edges works too.
  const int midX = std::min(r.left, r.right) + std::abs(r.right - r.left) / 2;
  const int midY = std::min(r.top, r.bottom) + std::abs(r.bottom - r.top) / 2;
  if ((mask & 0x100) && t > 0) {
    const int push = t / 2 + 1;
    left -= push, top -= push, right += push, bottom += push;
  }
  struct Handle {
    int bit, x, y, code;
  };
  const Handle handles[] = {{0x1, left, top, 0x500},      {0x8, midX, top, 0x400},     {0x20, right, top, 0x600},
                            {0x40, right, midY, 0x200},   {0x80, right, bottom, 0xA00}, {0x10, midX, bottom, 0x800},
                            {0x4, left, bottom, 0x900},   {0x2, left, midY, 0x100}};
  // The first match wins, so on a rectangle small enough for handles to overlap the table order
  // decides.
  for (const Handle& h : handles) {
    if (!(mask & h.bit)) continue;
    // The range includes t on both sides of the handle; the separate equality test keeps an exact
    // hit valid even for a negative tolerance.
    if ((p.x == h.x && p.y == h.y) || (p.x >= h.x - t && p.x < h.x + t + 1 && p.y >= h.y - t && p.y < h.y + t + 1))
      return h.code;
  }
  return 0;
}

void MoveSelectedObjects(CCirDoc& d, int page, int dx, int dy) {
  if (!dx && !dy) return;
  for (CircuitElement& e : d.circuit.elements) {
    if (!OnPage(e, page) || !Selected(e.style)) continue;
    e.x1 += dx;
    e.y1 += dy;
    e.x2 += dx;
    e.y2 += dy;
    // A plain shift keeps the size, so valid cached bounds are moved along in eighths instead of
    // being measured again; stale ones are left alone.
    if (!e.boundsStale) e.bounds = OffsetRect(e.bounds, 8 * dx, 8 * dy);
    e.attributesChanged = 1;
  }
  for (GridTextRecord& t : d.circuit.gridTexts) {
    if (t.created != 1 || t.page != page || !Selected(t.style)) continue;
    t.x += dx;
    t.y += dy;
  }
}

}  // namespace qv
