/*
 * Collects drawing calls as packed primitives and turns them into a finished shape record. The
 * drawing methods build a payload and pass it to Add, which appends it and returns the builder, so
 * calls can be chained. Composite figures such as arrows and signs are made from these simpler
 * calls. Call order is list order, so later primitives lie over earlier ones. Finish packs the
 * list and works out its bounds without changing the builder.
 */
#include "tools/program_library/shape_builder.h"

#include <cmath>
#include <cstring>

#include "circuit/shape_edit.h"

namespace qv::symbols {

namespace {

constexpr const char* kFaceName = "Arial";
// Has to agree with readers of the payload; render_shapes also takes the face name from byte 22.
constexpr std::size_t kFaceNameAt = 22;

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

ShapeBuilder& ShapeBuilder::Add(int code, std::uint16_t flags, PrimitivePayload payload) {
  primitives_.push_back({code, flags, std::move(payload)});
  return *this;
}

ShapeBuilder& ShapeBuilder::Line(int x1, int y1, int x2, int y2) {
  return Add(kPrimLine, 0, MakeRectPayload({x1, y1, x2, y2}));
}

ShapeBuilder& ShapeBuilder::Polyline(const std::vector<GridPoint>& points) {
  return Add(kPrimPolyOpen, 0, MakePolygonPayload(points));
}

ShapeBuilder& ShapeBuilder::Polygon(const std::vector<GridPoint>& points, bool filled) {
  return Add(kPrimPolyClosed, filled ? kPrimFilled : 0, MakePolygonPayload(points));
}

ShapeBuilder& ShapeBuilder::Rect(int left, int top, int right, int bottom, bool filled) {
  return Add(kPrimRectangle, filled ? kPrimFilled : 0, MakeRectPayload({left, top, right, bottom}));
}

ShapeBuilder& ShapeBuilder::Ellipse(int left, int top, int right, int bottom, bool filled) {
  return Add(kPrimEllipse, filled ? kPrimFilled : 0, MakeRectPayload({left, top, right, bottom}));
}

ShapeBuilder& ShapeBuilder::Diamond(int left, int top, int right, int bottom) {
  return Add(kPrimDiamond, 0, MakeRectPayload({left, top, right, bottom}));
}

ShapeBuilder& ShapeBuilder::Arc(const GridRect& box, GridPoint start, GridPoint end) {
  return Add(kPrimArc, 0, MakeArcPayload(box, start, end));
}

// `from` and `tip` must differ, because the direction is divided by their distance. The base lies
// `length` back from the tip and its corners `halfWidth` to either side: from (0, 0) to (10, 0)
// with 5 and 2 gives the corners (5, 2) and (5, -2).
ShapeBuilder& ShapeBuilder::Arrowhead(GridPoint from, GridPoint tip, int length, int halfWidth) {
  const double dx = tip.x - from.x, dy = tip.y - from.y;
  const double n = std::hypot(dx, dy);
  const double ux = dx / n, uy = dy / n;
  const double bx = tip.x - ux * length, by = tip.y - uy * length;
  const GridPoint a{Round(bx - uy * halfWidth), Round(by + ux * halfWidth)};
  const GridPoint b{Round(bx + uy * halfWidth), Round(by - ux * halfWidth)};
  return Polygon({tip, a, b}, true);
}

ShapeBuilder& ShapeBuilder::Arrow(GridPoint from, GridPoint tip, int length, int halfWidth) {
  // The shaft stops inside the head, so that its end does not show past the tip.
  const double dx = tip.x - from.x, dy = tip.y - from.y;
  const double n = std::hypot(dx, dy);
  // For the same points the shaft ends at x = 6, one unit inside the head whose base is at 5, so
  // rounding leaves no gap.
  Line(from.x, from.y, Round(tip.x - dx / n * (length - 1)), Round(tip.y - dy / n * (length - 1)));
  return Arrowhead(from, tip, length, halfWidth);
}

ShapeBuilder& ShapeBuilder::Plus(int cx, int cy, int half) {
  Line(cx - half, cy, cx + half, cy);
  return Line(cx, cy - half, cx, cy + half);
}

ShapeBuilder& ShapeBuilder::Minus(int cx, int cy, int half) { return Line(cx - half, cy, cx + half, cy); }

ShapeBuilder& ShapeBuilder::Text(std::string_view text, const GridRect& box, int height) {
  // Rectangle, font (height, face index, style, colour), face name, then the text.
  PrimitivePayload p(kTextHeaderSize + text.size() + 3, 0);
  // The payload starts out all zero, so the face name and the text are both terminated and the
  // font fields not written here stay 0.
  WriteRect(p, 0, box);
  // A negative font height asks for the height of the characters without the extra leading.
  WriteInt16(p, 16, static_cast<std::int16_t>(-height));
  std::memcpy(p.data() + kFaceNameAt, kFaceName, std::strlen(kFaceName));
  std::memcpy(p.data() + kTextHeaderSize, text.data(), text.size());
  return Add(kPrimText, 0, std::move(p));
}

ShapeBuilder& ShapeBuilder::Display(int code, const GridRect& box) { return Add(code, 0, MakeRectPayload(box)); }

ShapeRecord ShapeBuilder::Finish() const {
  ShapeRecord shape;
  shape.name = name_;
  shape.primitives = PackPrimitives(primitives_);
  // The rectangle the shape editor gives a shape: the union of its primitives' boxes.
  ShapeEditList list;
  for (const PackedPrimitive& p : primitives_) AddEditPrimitive(list, p.payload, 0, 0, p.code, p.flags, 0);
  GetPrimitiveListBounds(list, &shape.bounds, 0);
  // A single horizontal or vertical line has no extent in one direction; one unit is added so that
  // the rectangle is never empty.
  if (shape.bounds.right == shape.bounds.left) ++shape.bounds.right;
  if (shape.bounds.bottom == shape.bounds.top) ++shape.bounds.bottom;
  return shape;
}

}  // namespace qv::symbols
