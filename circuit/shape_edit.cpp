/*
 * Builds, edits, measures and hit-tests the primitive nodes of a shape. AddEditPrimitive checks a
 * packed payload with PayloadFits, and the later code reads its bytes at fixed offsets relying on
 * that. Geometry lives in both bounds and payload, so moving, resizing or turning must keep the
 * two in step; two-point primitives hold theirs in bounds alone. An included shape is expanded
 * into a sub-list that moves and turns with its node, and PackEditPrimitive reduces it again to
 * origin, orientation and name.
 */
#include "circuit/shape_edit.h"
#include "circuit/shape_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace qv {
namespace {

// Included shapes may include others; a shape that includes itself must not recurse forever.
constexpr int kMaxIncludeDepth = 16;
thread_local int t_includeDepth = 0;

constexpr std::size_t kPolygonRect = 4;
constexpr std::size_t kBlockRect = 4;
constexpr std::size_t kArcStart = 16;
constexpr std::size_t kArcEnd = 24;

GridPoint MapPoint(int code, int cx, int cy, GridPoint p) {
  return OrientAndOffsetPoint(code, p.x - cx, p.y - cy, cx, cy);
}

// Maps the two corners without sorting them, so after a turn left may exceed right. Callers that
// need an ordered rectangle add NormalizeRect.
GridRect MapRect(int code, int cx, int cy, const GridRect& r) {
  const GridPoint a = MapPoint(code, cx, cy, {r.left, r.top});
  const GridPoint b = MapPoint(code, cx, cy, {r.right, r.bottom});
  return GridRect{a.x, a.y, b.x, b.y};
}

GridPoint ReadPoint(const PrimitivePayload& p, std::size_t at) {
  return {ReadInt32(p, at), ReadInt32(p, at + 4)};
}

void WritePoint(PrimitivePayload& p, std::size_t at, GridPoint q) {
  WriteInt32(p, at, q.x);
  WriteInt32(p, at + 4, q.y);
}

int PolygonCount(const PrimitivePayload& p) { return std::max<int>(0, ReadInt16(p, 0)); }
std::size_t PolygonPoint(int i) { return kPolygonHeaderSize + kPolygonPointSize * i; }
int BlockCount(const PrimitivePayload& p) { return std::max<int>(0, ReadInt16(p, 0)); }
std::size_t BlockMark(int i) { return kBlockHeaderSize + kBlockMarkSize * i; }

// Checks that the bytes the stored count promises are present: a polygon claiming 5 points needs
// the header plus 5 point sizes. Longer payloads pass.
bool PayloadFits(int code, const PrimitivePayload& p) {
  switch (code) {
    case kPrimPolyClosed:
    case kPrimPolyOpen:
      return p.size() >= kPolygonHeaderSize &&
             PolygonPoint(PolygonCount(p)) <= p.size();
    case kPrimBlock:
      return p.size() >= kBlockHeaderSize && BlockMark(BlockCount(p)) <= p.size();
    case kPrimText:
      return p.size() >= kTextHeaderSize;
    case kPrimArc:
      return p.size() >= 32;
    case kPrimIncludedShape:
      return p.size() >= kIncludeRecordSize;
    default:
      return IsTwoPointPrimitive(code) && p.size() >= 16;
  }
}

std::string IncludeName(const PrimitivePayload& p) {
  const char* start = reinterpret_cast<const char*>(p.data() + 16);
  return std::string(start, strnlen(start, kIncludeNameSize));
}

// Rounds down rather than towards zero, so the centre shifts exactly with the rectangle: edges 5
// and 8 give 6, and moved by -8 to -3 and 0 they give -2. PackEditPrimitive depends on this.
GridPoint RectCentre(const GridRect& r) {
  return {static_cast<int>(std::floor((r.left + r.right) / 2.0)),
          static_cast<int>(std::floor((r.top + r.bottom) / 2.0))};
}

// Where an included shape's rectangle R lands for an include record at p: odd (quarter
// turn) orientations turn it about its centre.
GridRect IncludedBoundsAt(const GridRect& r, int orientation, GridPoint p) {
  // A 40 by 20 rectangle placed at (0, 0) has its centre at (20, 10); a quarter turn makes it span
  // 10..30 across and -10..30 down, so its top-left is no longer p.
  const GridRect placed = OffsetRect(r, p.x - r.left, p.y - r.top);
  if (orientation == 0) return placed;
  const GridPoint c = RectCentre(placed);
  return NormalizeRect(MapRect(orientation, c.x, c.y, placed));
}

void OffsetList(ShapeEditList& list, int dx, int dy) {
  for (ShapeEditPrimitive& node : list) OffsetShapePrimitive(node, dx, dy);
}

// The first mark outside the body decides, x being tested before y. Without one the proportions
// decide as in CreateBlockPayload, a square counting as top and bottom.
bool IsLeftRightBlock(const PrimitivePayload& p) {
  const GridRect r = NormalizeRect(ReadRect(p, kBlockRect));
  for (int i = 0; i < BlockCount(p); ++i) {
    const GridPoint m = ReadPoint(p, BlockMark(i) + 4);
    if (m.x < r.left || m.x > r.right) return true;
    if (m.y < r.top || m.y > r.bottom) return false;
  }
  return r.Height() > r.Width();
}

// After a transform the first half of the marks lies again on the left (or top) side,
// each side in increasing order along it.
void ReorderBlockMarks(PrimitivePayload& p, int code) {
  const int n = BlockCount(p);
  const int half = n / 2;
  std::vector<std::vector<std::uint8_t>> marks;
  for (int i = 0; i < n; ++i)
    marks.emplace_back(p.begin() + BlockMark(i), p.begin() + BlockMark(i) + kBlockMarkSize);
  const bool leftRight = IsLeftRightBlock(p);
  auto reverseAll = [&] { std::reverse(marks.begin(), marks.end()); };
  auto swapHalves = [&] { std::rotate(marks.begin(), marks.begin() + half, marks.end()); };
  auto reverseHalves = [&] {
    std::reverse(marks.begin(), marks.begin() + half);
    std::reverse(marks.begin() + half, marks.end());
  };
  // With marks 0 1 2 3, two per side, reverseAll gives 3 2 1 0, swapHalves 2 3 0 1 and
  // reverseHalves 1 0 3 2. Other codes leave the order as it is.
  switch (code) {
    case 2: case 5: reverseAll(); break;
    case 3: case 4: leftRight ? reverseHalves() : swapHalves(); break;
    case 1: case 6: leftRight ? swapHalves() : reverseHalves(); break;
    default: break;
  }
  for (int i = 0; i < n; ++i) std::copy(marks[i].begin(), marks[i].end(), p.begin() + BlockMark(i));
}

// Finds the shape, places its rectangle, then expands its primitives into the node's own list.
// Both refusals come before emplace_back, so a refused include leaves no node behind.
ShapeEditPrimitive* AddIncluded(ShapeEditList& list, const PrimitivePayload& record, int dx, int dy,
                                std::uint16_t flags, unsigned options) {
  const std::string name = IncludeName(record);
  const ShapeRecord* shape = FindShapeByName(name);
  if (!shape && !(options & kAddUnresolved)) return nullptr;
  // The outermost include sees depth 0, so sixteen nested levels are expanded and the seventeenth
  // is refused.
  if (t_includeDepth >= kMaxIncludeDepth) return nullptr;
  const int orientation = ReadInt32(record, 8) & 7;
  const GridPoint at{ReadInt32(record, 0) + dx, ReadInt32(record, 4) + dy};
  const GridRect r = shape ? shape->bounds : GridRect{};
  ShapeEditPrimitive& node = list.emplace_back();
  node.code = kPrimIncludedShape;
  node.flags = flags;
  node.included = std::make_unique<IncludedShapeList>();
  node.included->orientation = static_cast<std::int16_t>(orientation);
  node.included->shape = shape;
  node.included->name = name;
  node.bounds = IncludedBoundsAt(r, orientation, at);
  if ((flags & kPrimFilled) || !shape) return &node;
  const auto primitives = UnpackPrimitives(shape->primitives);
  if (!primitives) return &node;  // damaged shape data: drawn as its rectangle only
  // Primitives that cannot be added (too deep a nesting, unknown codes) are left out.
  ++t_includeDepth;
  // The shift carries the shape's own coordinates to the record's origin: bounds starting at x 8
  // and an origin at x 100 give 92. kAddMarkNew is not passed down, so it flags the outer node
  // alone.
  for (const PackedPrimitive& p : *primitives)
    AddEditPrimitive(node.included->primitives, p.payload, at.x - r.left, at.y - r.top, p.code,
                     p.flags, options & kAddUnresolved);
  --t_includeDepth;
  // Must use the same centre as IncludedBoundsAt, or the primitives would drift away from the
  // node's bounds.
  if (orientation != 0) {
    const GridRect placed = OffsetRect(r, at.x - r.left, at.y - r.top);
    const GridPoint c = RectCentre(placed);
    TransformPrimitives(node.included->primitives, orientation, kTransformAll, c.x, c.y);
  }
  return &node;
}

}  // namespace

ShapeEditPrimitive* AddEditPrimitive(ShapeEditList& list, const PrimitivePayload& payload, int dx,
                                     int dy, int code, std::uint16_t flags, unsigned options) {
  if (!PayloadFits(code, payload)) return nullptr;
  if (options & kAddMarkNew) flags |= kPrimNewlyAdded;
  try {
    if (IsTwoPointPrimitive(code)) {
      ShapeEditPrimitive& node = list.emplace_back();
      node.code = static_cast<std::int16_t>(code);
      node.flags = flags;
      // The corners are not sorted, because for a line their order is its direction.
      node.bounds = OffsetRect(ReadRect(payload, 0), dx, dy);
      return &node;
    }
    if (code == kPrimIncludedShape) return AddIncluded(list, payload, dx, dy, flags, options);
    ShapeEditPrimitive& node = list.emplace_back();
    node.code = static_cast<std::int16_t>(code);
    node.flags = flags;
    // The payload is stored unmoved and the bounds are taken at the same position, so that the one
    // OffsetShapePrimitive call below shifts both by (dx, dy).
    node.payload = payload;
    switch (code) {
      case kPrimPolyClosed:
      case kPrimPolyOpen:
        node.bounds = ReadRect(payload, kPolygonRect);
        break;
      case kPrimText:
        node.bounds = ReadRect(payload, 0);
        break;
      case kPrimBlock:
        UpdateBlockBounds(node);
        break;
      default:  // arc
        node.payload.resize(32);
        node.bounds = NormalizeRect(ReadRect(payload, 0));
        break;
    }
    OffsetShapePrimitive(node, dx, dy);
    return &node;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Finds the node by address, at the top level of this list only; a node from elsewhere changes
// nothing. The caller's reference is dead after the erase.
void RemoveEditPrimitive(ShapeEditList& list, ShapeEditPrimitive& node) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it != &node) continue;
    if (it->included) FreeEditPrimitiveList(it->included->primitives);
    list.erase(it);
    return;
  }
}

void FreeEditPrimitiveList(ShapeEditList& list) {
  for (ShapeEditPrimitive& node : list)
    if (node.included) FreeEditPrimitiveList(node.included->primitives);
  list.clear();
}

// Code and flags are not part of the result, so callers must carry them separately. An include's
// sub-list is left out too: AddIncluded builds it anew from the name.
PrimitivePayload PackEditPrimitive(const ShapeEditPrimitive& node) {
  if (IsTwoPointPrimitive(node.code)) return MakeRectPayload(node.bounds);
  if (node.code != kPrimIncludedShape || !node.included) return node.payload;
  // The record's origin is the one that places the shape where it is now.
  const IncludedShapeList& inc = *node.included;
  const GridRect r = inc.shape ? inc.shape->bounds : GridRect{};
  // Undoes IncludedBoundsAt: for a 40 by 20 shape turned a quarter, atZero starts at (10, -10), so
  // bounds starting at (110, 40) give the origin (100, 50).
  const GridRect atZero = IncludedBoundsAt(r, inc.orientation, {0, 0});
  return MakeIncludePayload(node.bounds.left - atZero.left, node.bounds.top - atZero.top,
                            inc.orientation, inc.name);
}

// Packs all selected nodes before adding any. In a single pass, a copy into the same list would
// meet its own new nodes, which are selected as well, and never finish.
void CopySelectedPrimitives(ShapeEditList& source, ShapeEditList& target, int dx, int dy,
                            unsigned options) {
  struct Copy {
    ShapeEditPrimitive* node;
    PrimitivePayload payload;
  };
  std::vector<Copy> copies;
  for (ShapeEditPrimitive& node : source)
    if (node.IsSelected()) copies.push_back({&node, PackEditPrimitive(node)});
  const bool sameList = &source == &target;
  if (options & kCopyClearTarget) {
    if (sameList) return;  // the copies would be cleared with their sources
    FreeEditPrimitiveList(target);
  }
  for (Copy& c : copies) {
    // The option bits of the two functions overlap (0x1 clears the target here but marks nodes new
    // there), so options is not passed on.
    AddEditPrimitive(target, c.payload, dx, dy, c.node->code, c.node->flags, kAddUnresolved);
    if (sameList) c.node->flags &= static_cast<std::uint16_t>(~kPrimSelected);
  }
  // Comes last because the loop above still reads code and flags from the source nodes.
  if (options & kCopyCut)
    for (Copy& c : copies) RemoveEditPrimitive(source, *c.node);
}

// Bounds move for every kind, and the cases below shift the same coordinates in packed form.
// Two-point primitives fall to the default, having no payload to adjust.
void OffsetShapePrimitive(ShapeEditPrimitive& node, int dx, int dy) {
  node.bounds = OffsetRect(node.bounds, dx, dy);
  PrimitivePayload& p = node.payload;
  switch (node.code) {
    case kPrimPolyClosed:
    case kPrimPolyOpen:
      WriteRect(p, kPolygonRect, OffsetRect(ReadRect(p, kPolygonRect), dx, dy));
      for (int i = 0; i < PolygonCount(p); ++i) {
        const GridPoint q = ReadPoint(p, PolygonPoint(i));
        WritePoint(p, PolygonPoint(i), {q.x + dx, q.y + dy});
      }
      break;
    case kPrimText:
      WriteRect(p, 0, OffsetRect(ReadRect(p, 0), dx, dy));
      break;
    case kPrimBlock:
      WriteRect(p, kBlockRect, OffsetRect(ReadRect(p, kBlockRect), dx, dy));
      for (int i = 0; i < BlockCount(p); ++i) {
        const GridPoint q = ReadPoint(p, BlockMark(i) + 4);
        WritePoint(p, BlockMark(i) + 4, {q.x + dx, q.y + dy});
      }
      break;
    case kPrimArc: {
      WriteRect(p, 0, OffsetRect(ReadRect(p, 0), dx, dy));
      const GridPoint s = ReadPoint(p, kArcStart), e = ReadPoint(p, kArcEnd);
      WritePoint(p, kArcStart, {s.x + dx, s.y + dy});
      WritePoint(p, kArcEnd, {e.x + dx, e.y + dy});
      break;
    }
    case kPrimIncludedShape:
      if (node.included) OffsetList(node.included->primitives, dx, dy);
      break;
    default:
      break;
  }
}

bool SetPrimitiveRect(ShapeEditPrimitive& node, const GridRect& rect) {
  PrimitivePayload& p = node.payload;
  switch (node.code) {
    case kPrimPolyClosed:
    case kPrimPolyOpen: {
      // In a flattened polygon the proportions are lost: with an old size of zero, map can only
      // put every point on the new edge.
      if (rect.Width() == 0 || rect.Height() == 0) return false;
      const GridRect old = ReadRect(p, kPolygonRect);
      auto map = [](int v, int from, int fromSize, int to, int toSize) {
        if (fromSize == 0) return to;
        // Scales the distance from the old edge: x 15 in a span of 20 starting at 10, put into a
        // span of 40 starting at 100, becomes 100 + 5 * 40 / 20 = 110.
        return to + static_cast<int>(std::lround(static_cast<double>(v - from) * toSize / fromSize));
      };
      for (int i = 0; i < PolygonCount(p); ++i) {
        const GridPoint q = ReadPoint(p, PolygonPoint(i));
        WritePoint(p, PolygonPoint(i), {map(q.x, old.left, old.Width(), rect.left, rect.Width()),
                                        map(q.y, old.top, old.Height(), rect.top, rect.Height())});
      }
      WriteRect(p, kPolygonRect, rect);
      node.bounds = rect;
      return true;
    }
    case kPrimBlock: {
      // Marks are laid out anew every 16 units, so their number follows the new length, while the
      // old payload supplies their kinds. If the longer side is under 16 the resize is refused.
      auto rebuilt = CreateBlockPayload(rect, &p, 16, -1);
      if (!rebuilt) return false;
      p = std::move(*rebuilt);
      UpdateBlockBounds(node);
      return true;
    }
    case kPrimArc:
      WriteRect(p, 0, rect);
      node.bounds = NormalizeRect(rect);
      return true;
    case kPrimText:
      WriteRect(p, 0, rect);
      node.bounds = rect;
      return true;
    default:
      node.bounds = rect;
      return true;
  }
}

void TransformPrimitive(ShapeEditPrimitive& node, int code, int cx, int cy) {
  code &= 7;
  if (code == 0) return;
  PrimitivePayload& p = node.payload;
  if (IsTwoPointPrimitive(node.code)) {
    node.bounds = MapRect(code, cx, cy, node.bounds);  // corner order kept: lines keep direction
    return;
  }
  // Stays in force for an included shape; text, polygon, block and arc replace it below from their
  // payload.
  node.bounds = NormalizeRect(MapRect(code, cx, cy, node.bounds));
  switch (node.code) {
    case kPrimText:
      WriteRect(p, 0, NormalizeRect(MapRect(code, cx, cy, ReadRect(p, 0))));
      node.bounds = ReadRect(p, 0);
      break;
    case kPrimPolyClosed:
    case kPrimPolyOpen:
      WriteRect(p, kPolygonRect, NormalizeRect(MapRect(code, cx, cy, ReadRect(p, kPolygonRect))));
      for (int i = 0; i < PolygonCount(p); ++i)
        WritePoint(p, PolygonPoint(i), MapPoint(code, cx, cy, ReadPoint(p, PolygonPoint(i))));
      node.bounds = ReadRect(p, kPolygonRect);
      break;
    case kPrimBlock:
      WriteRect(p, kBlockRect, NormalizeRect(MapRect(code, cx, cy, ReadRect(p, kBlockRect))));
      for (int i = 0; i < BlockCount(p); ++i)
        WritePoint(p, BlockMark(i) + 4, MapPoint(code, cx, cy, ReadPoint(p, BlockMark(i) + 4)));
      // Looks at where the marks lie now, so it has to follow the mapping of both rectangle and
      // marks.
      ReorderBlockMarks(p, code);
      UpdateBlockBounds(node);
      break;
    case kPrimArc: {
      WriteRect(p, 0, NormalizeRect(MapRect(code, cx, cy, ReadRect(p, 0))));
      GridPoint s = MapPoint(code, cx, cy, ReadPoint(p, kArcStart));
      GridPoint e = MapPoint(code, cx, cy, ReadPoint(p, kArcEnd));
      if (code & 4) std::swap(s, e);  // a mirror reverses the sweep; swapping keeps the arc
      WritePoint(p, kArcStart, s);
      WritePoint(p, kArcEnd, e);
      node.bounds = ReadRect(p, 0);
      break;
    }
    case kPrimIncludedShape:
      if (node.included) {
        // The sub-nodes turn about the same (cx, cy) as their parent, not their own centres, which
        // keeps their places relative to each other.
        for (ShapeEditPrimitive& sub : node.included->primitives) TransformPrimitive(sub, code, cx, cy);
        node.included->orientation =
            static_cast<std::int16_t>(ComposeOrientation(code, node.included->orientation));
      }
      break;
    default:
      break;
  }
}

void TransformPrimitives(ShapeEditList& list, int code, unsigned options, int cx, int cy) {
  for (ShapeEditPrimitive& node : list)
    if ((options & kTransformAll) || node.IsSelected()) TransformPrimitive(node, code, cx, cy);
}

// Gives a flat rectangle some thickness so that it can be hit: a horizontal line at y 50 gets
// 48..52.
GridRect LineHitRect(const ShapeEditPrimitive& node) {
  GridRect r = NormalizeRect(node.bounds);
  if (r.Width() == 0) r = InflateRect(r, 2, 0);
  if (r.Height() == 0) r = InflateRect(r, 0, 2);
  return r;
}

// Returns the number of nodes taken. With none, rect receives a placeholder with all edges at
// 1000, so the count has to be looked at first.
int GetPrimitiveListBounds(const ShapeEditList& list, GridRect* rect, unsigned mask) {
  int count = 0;
  GridRect bounds{1000, 1000, 1000, 1000};
  for (const ShapeEditPrimitive& node : list) {
    const bool take = mask == 0 ? !node.IsSelected() : (node.flags & mask) != 0;
    if (!take) continue;
    bounds = count == 0 ? LineHitRect(node) : UnionRect(bounds, LineHitRect(node));
    ++count;
  }
  // Edges 10 and 20 become 7 and 24: three units on either side and one more at right and bottom.
  if ((mask & 1) && count > 0) {
    bounds = InflateRect(bounds, 3, 3);
    ++bounds.right;
    ++bounds.bottom;
  }
  if (rect) *rect = bounds;
  return count;
}

// A handle is a square reaching tolerance units from its point, limits included. On a small
// rectangle the squares overlap and the earlier table entry wins, top-left first.
int HitTestResizeHandles(const GridRect& rect, GridPoint point, int tolerance, int handleMask) {
  const int mx = (rect.left + rect.right) / 2, my = (rect.top + rect.bottom) / 2;
  const struct {
    int bit;
    GridPoint at;
  } handles[] = {{0x01, {rect.left, rect.top}},     {0x02, {mx, rect.top}},
                 {0x04, {rect.right, rect.top}},    {0x08, {rect.left, my}},
                 {0x10, {rect.right, my}},          {0x20, {rect.left, rect.bottom}},
                 {0x40, {mx, rect.bottom}},         {0x80, {rect.right, rect.bottom}}};
  for (const auto& h : handles) {
    if (!(handleMask & h.bit)) continue;
    if (std::abs(point.x - h.at.x) <= tolerance && std::abs(point.y - h.at.y) <= tolerance) return h.bit;
  }
  return 0;
}

namespace {

bool Near(GridPoint a, GridPoint b, int tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

}  // namespace

// Returns the first hit in list order. On selected nodes other than texts and included shapes,
// handles are tried before the body, since they reach one unit outside the rectangle. A body hit
// leaves handle at 0.
ShapeEditPrimitive* HitTestPrimitives(ShapeEditList& list, GridPoint point, int* handle) {
  if (handle) *handle = 0;
  for (ShapeEditPrimitive& node : list) {
    const GridRect hit = node.code == kPrimBlock ? NormalizeRect(ReadRect(node.payload, kBlockRect))
                                                 : LineHitRect(node);
    if (node.code == kPrimIncludedShape || node.code == kPrimText) {
      if (RectContains(hit, point)) return &node;
      continue;
    }
    if (node.code == kPrimLine || node.code == kPrimCurrent) {
      if (node.IsSelected()) {
        // 129 is 0x01 + 0x80, the two corners that are the line's ends. The bounds go in unsorted
        // so that these corners match.
        const int h = HitTestResizeHandles(node.bounds, point, 1, 129);
        if (h) {
          if (handle) *handle = h;
          return &node;
        }
      }
      if (!RectContains(hit, point)) continue;
      const GridRect& b = node.bounds;
      // A thin or upright line is hit anywhere in its rectangle. The test of left against right
      // also guards the division below.
      if (b.left == b.right || hit.Width() < 6 || hit.Height() < 6) return &node;
      // The line's y at the point's x: from (0, 0) to (100, 50), x 40 gives 20, so y 18 to 22
      // hits. Unsorted bounds keep the slope's sign.
      const double y = b.top + static_cast<double>(point.x - b.left) * (b.bottom - b.top) /
                                   (b.right - b.left);
      if (std::fabs(y - point.y) <= 2) return &node;
      continue;
    }
    if (node.IsSelected()) {
      if (node.code == kPrimArc) {
        // End points go before the rectangle handles, so one that sits on a handle is reported as
        // the end point.
        if (Near(point, ReadPoint(node.payload, kArcStart), 1)) {
          if (handle) *handle = kArcStartHandle;
          return &node;
        }
        if (Near(point, ReadPoint(node.payload, kArcEnd), 1)) {
          if (handle) *handle = kArcEndHandle;
          return &node;
        }
      }
      const int h = HitTestResizeHandles(node.bounds, point, 1, 255);
      if (h) {
        if (handle) *handle = h;
        return &node;
      }
    }
    if (RectContains(hit, point)) return &node;
  }
  return nullptr;
}

// Lists the whole left or top side before the opposite one, the order ReorderBlockMarks restores
// after a transform. Gives no payload when the spacing is not positive or the count falls outside
// 1..10000.
std::optional<PrimitivePayload> CreateBlockPayload(const GridRect& rect,
                                                   const PrimitivePayload* templateBlock,
                                                   int spacing, int countPerSide) {
  const GridRect r = NormalizeRect(rect);
  const bool leftRight = r.Height() > r.Width();
  if (spacing <= 0) return std::nullopt;
  const int band = leftRight ? r.Height() : r.Width();
  // A side of 100 at spacing 16 takes 6 marks, the first half a spacing in: 8, 24 and so on up to
  // 88.
  const int count = countPerSide == -1 ? band / spacing : countPerSide;
  if (count <= 0 || count > 10000) return std::nullopt;
  // The marks stand 12 units outside the rectangle, on the grid of 8.
  auto snapDown = [](int v) { return static_cast<int>(std::floor(v / 8.0)) * 8; };
  auto snapUp = [](int v) { return static_cast<int>(std::ceil(v / 8.0)) * 8; };
  // Rounds away from the body, so the distance is at least 12: a left edge at 101 gives 89, then
  // 88; a right edge at 130 gives 142, then 144.
  const int firstSide = leftRight ? snapDown(r.left - 12) : snapDown(r.top - 12);
  const int secondSide = leftRight ? snapUp(r.right + 12) : snapUp(r.bottom + 12);
  const int start = (leftRight ? r.top : r.left) + spacing / 2;
  const int templateCount =
      templateBlock && templateBlock->size() >= kBlockHeaderSize ? BlockCount(*templateBlock) : 0;
  const int templateHalf =
      templateBlock && BlockMark(templateCount) <= templateBlock->size() ? templateCount / 2 : 0;
  std::vector<std::int16_t> kinds;
  std::vector<GridPoint> marks;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < count; ++i) {
      const int along = start + i * spacing;
      const int across = side == 0 ? firstSide : secondSide;
      marks.push_back(leftRight ? GridPoint{across, along} : GridPoint{along, across});
      std::int16_t kind = kMarkLine;
      // Indexed per side, as the counts may differ: with 3 old and 5 new marks a side, the second
      // side starts at old mark 3, and the last two on each side become kMarkLine.
      if (i < templateHalf) kind = ReadInt16(*templateBlock, BlockMark(side * templateHalf + i));
      kinds.push_back(kind);
    }
  }
  return MakeBlockPayload(r, kinds, marks);
}

// Derives the bounds from the body rectangle and the mark positions, so it must run again after
// either is rewritten.
void UpdateBlockBounds(ShapeEditPrimitive& node) {
  GridRect b = NormalizeRect(ReadRect(node.payload, kBlockRect));
  for (int i = 0; i < BlockCount(node.payload); ++i) {
    const GridPoint m = ReadPoint(node.payload, BlockMark(i) + 4);
    b = UnionRect(b, GridRect{m.x, m.y, m.x, m.y});
  }
  node.bounds = b;
}

}  // namespace qv
