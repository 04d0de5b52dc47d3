/*
 * Converts a shape's primitives between packed data and an editable node list, and draws a run of
 * those nodes. Loading unpacks into nodes; building packs the nodes back and empties the list, so
 * pointers to its nodes must not be kept across a build. Two-point primitives travel as their
 * bounds rectangle and the others through PackEditPrimitive, both when building and when drawing.
 */
#include "editor/shape_lists.h"

#include <algorithm>
#include <cctype>

#include "core/analysis_kind.h"

namespace qv {

void BuildShapeFromPrimitives(ShapeRecord& shape, ShapeEditList& list, bool shift) {
  for (ShapeEditPrimitive& node : list) node.flags &= static_cast<std::uint16_t>(~kPrimSelected);
  std::vector<PackedPrimitive> items;
  GridRect bounds{};
  bool first = true;
  for (ShapeEditPrimitive& node : list) {
    if (shift) OffsetShapePrimitive(node, -32, -32);
    GridRect box = node.bounds;
    if (node.code == kPrimLine) box = NormalizeRect(box);
    PrimitivePayload payload = IsTwoPointPrimitive(node.code) ? MakeRectPayload(box) : PackEditPrimitive(node);
    // A primitive whose payload has no size is left out of the packed data and of the bounding
    // rectangle alike.
    if (PrimitivePayloadSize(node.code, nullptr, &payload) == 0) continue;
    // The first kept box replaces the zero rectangle, since a union with that one would stretch
    // the bounds to (0, 0).
    bounds = first ? NormalizeRect(box) : UnionRect(bounds, NormalizeRect(box));
    first = false;
    if (node.code == kPrimAnalogBar) {
      // The margin is added to the rectangle gathered so far, not to the bar's own box.
      bounds = InflateRect(bounds, 10, 10);
      bounds.right += 35;
    }
    items.push_back(PackedPrimitive{node.code, node.flags, std::move(payload)});
  }
  FreeEditPrimitiveList(list);
  if (items.empty()) {
    shape.primitives.clear();
    shape.bounds = GridRect{};
    return;
  }
  shape.primitives = PackPrimitives(items);
  // The stored rectangle is at least 1 wide and 1 high, so a purely horizontal or vertical line
  // still has an area.
  if (bounds.right == bounds.left) bounds.right = bounds.left + 1;
  if (bounds.bottom == bounds.top) bounds.bottom = bounds.top + 1;
  shape.bounds = bounds;
}

ShapeEditPrimitive* LoadShapePrimitives(ShapeEditList& list, const ShapeRecord& shape, GridPoint offset,
                                        unsigned nodeOptions) {
  FreeEditPrimitiveList(list);
  ShapeEditPrimitive* last = nullptr;
  const auto items = UnpackPrimitives(shape.primitives);
  // The list was emptied before, so data that cannot be unpacked leaves it empty.
  if (!items) return nullptr;
  for (const PackedPrimitive& item : *items)
    if (ShapeEditPrimitive* node = AddEditPrimitive(list, item.payload, offset.x, offset.y, item.code, item.flags, nodeOptions))
      last = node;
  return last;
}

void DrawPrimitiveRange(ShapePainter& painter, ShapeEditList::iterator start, ShapeEditList::iterator stop,
                        unsigned flags, bool useGiven, std::uint16_t givenFlags) {
  for (auto it = start; it != stop; ++it) {
    const std::uint16_t nodeFlags = useGiven ? static_cast<std::uint16_t>(givenFlags | (it->flags & kPrimFilled)) : it->flags;
    // Bit 0x100 is meant for this loop alone and is masked out before the flags reach
    // DrawShapePrimitives.
    if ((flags & 0x100) && (nodeFlags & kPrimSelected)) continue;
    painter.highlighted = (nodeFlags & kPrimSelected) && CurrentAnalysis().g_analysisKind == kNoAnalysis;
    const PrimitivePayload payload = IsTwoPointPrimitive(it->code) ? MakeRectPayload(it->bounds) : PackEditPrimitive(*it);
    DrawShapePrimitives(painter, it->bounds, it->code, nodeFlags, payload, 0, 0, 0, flags & ~0x100u);
  }
}

// With step 8 and origin 0, 13 gives (4 + 13) / 8 = 2 and so 16, while 11 gives 15 / 8 = 1 and so
// 8. The step is narrowed to 16 bits first, and a step of 0 returns the coordinate unchanged.
int SnapToStep(int coordinate, int step, int origin) {
  const int s = static_cast<std::int16_t>(step);
  if (s == 0) return coordinate;
  return origin + s * ((s / 2 - origin + coordinate) / s);
}

GridRect RectFromPoints(GridPoint a, GridPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace qv
