#pragma once
// A small pen for drawing the program's shapes in code: lines, polylines, circles, arcs,
// arrowheads and short texts in shape units (8 to a grid step, y down), collected into
// the packed primitive list of a ShapeRecord with its bounding rectangle.
#include <string>
#include <string_view>
#include <vector>

#include "circuit/grid_rect.h"
#include "circuit/shape_primitives.h"

namespace qv::symbols {

inline constexpr int kGrid = 8;  // shape units per grid step

class ShapeBuilder {
 public:
  explicit ShapeBuilder(std::string name) : name_(std::move(name)) {}

  ShapeBuilder& Line(int x1, int y1, int x2, int y2);
  ShapeBuilder& Polyline(const std::vector<GridPoint>& points);
  ShapeBuilder& Polygon(const std::vector<GridPoint>& points, bool filled);
  ShapeBuilder& Rect(int left, int top, int right, int bottom, bool filled = false);
  ShapeBuilder& Ellipse(int left, int top, int right, int bottom, bool filled = false);
  ShapeBuilder& Circle(int cx, int cy, int r, bool filled = false) { return Ellipse(cx - r, cy - r, cx + r, cy + r, filled); }
  ShapeBuilder& Diamond(int left, int top, int right, int bottom);
  // The part of the ellipse in the box that runs counter-clockwise (as seen on the
  // screen) from the ray towards `start` to the ray towards `end`.
  ShapeBuilder& Arc(const GridRect& box, GridPoint start, GridPoint end);
  // A solid arrowhead with its tip at `tip`, pointing away from `from`.
  ShapeBuilder& Arrowhead(GridPoint from, GridPoint tip, int length = 5, int halfWidth = 2);
  // A line from `from` to `tip` ending in an arrowhead.
  ShapeBuilder& Arrow(GridPoint from, GridPoint tip, int length = 5, int halfWidth = 2);
  // Small signs of polarity, centred on the point.
  ShapeBuilder& Plus(int cx, int cy, int half = 2);
  ShapeBuilder& Minus(int cx, int cy, int half = 2);
  // A text centred in the box, in a font `height` units high.
  ShapeBuilder& Text(std::string_view text, const GridRect& box, int height);
  // A display primitive of an animated part (codes -22 to -34).
  ShapeBuilder& Display(int code, const GridRect& box);

  // The shape: its name, packed primitives and the bounding rectangle the shape editor
  // would give it.
  ShapeRecord Finish() const;

 private:
  ShapeBuilder& Add(int code, std::uint16_t flags, PrimitivePayload payload);
  std::string name_;
  std::vector<PackedPrimitive> primitives_;
};

}  // namespace qv::symbols
