// The shape both shape editor tests draw and edit (a rectangle and a closed polygon,
// copied, pasted, turned, the turn undone and redone, then mirrored), and what its saved
// primitives must hold, worked out by hand.
#pragma once

#include <utility>
#include <vector>

#include "circuit/shape_primitives.h"

namespace qv::test {

// A saved primitive's box, or a polygon's points, in shape units.
inline std::vector<int> SavedPrimitiveGeometry(const PackedPrimitive& p) {
  if (p.code == kPrimPolyClosed || p.code == kPrimPolyOpen) {
    std::vector<int> points;
    for (int i = 0; i < ReadInt16(p.payload, 0); ++i) {
      points.push_back(ReadInt32(p.payload, kPolygonHeaderSize + kPolygonPointSize * i));
      points.push_back(ReadInt32(p.payload, kPolygonHeaderSize + kPolygonPointSize * i + 4));
    }
    return points;
  }
  const GridRect r = ReadRect(p.payload, 0);
  return {r.left, r.top, r.right, r.bottom};
}

// The rectangle (0, -16)-(16, 0) and the polygon (24, -16), (40, -16), (40, 0) are copied
// and pasted at (0, 16). The pasted pair spans (0, 16)-(40, 32) and turns a quarter about
// its centre (20, 24), counter-clockwise on the screen: (dx, dy) becomes (dy, -dx). The
// mirror copies reflect the turned pair about its right edge x = 28.
inline std::vector<std::pair<int, std::vector<int>>> ExpectedEditedShape() {
  return {
      {kPrimRectangle, {0, -16, 16, 0}},
      {kPrimPolyClosed, {24, -16, 40, -16, 40, 0}},
      {kPrimRectangle, {12, 28, 28, 44}},
      {kPrimPolyClosed, {12, 20, 12, 4, 28, 4}},
      {kPrimRectangle, {28, 28, 44, 44}},
      {kPrimPolyClosed, {44, 20, 44, 4, 28, 4}},
  };
}

inline std::vector<std::pair<int, std::vector<int>>> SavedShapeGeometry(const std::vector<PackedPrimitive>& saved) {
  std::vector<std::pair<int, std::vector<int>>> out;
  for (const PackedPrimitive& p : saved) out.emplace_back(p.code, SavedPrimitiveGeometry(p));
  return out;
}

}  // namespace qv::test
