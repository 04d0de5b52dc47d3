#pragma once
// Integer points and rectangles of the schematic and shape grids (y grows downwards;
// rectangles are left, top, right, bottom).
#include <algorithm>
#include <cstdint>

namespace qv {

struct GridPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

struct GridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const GridRect&, const GridRect&) = default;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

inline GridRect NormalizeRect(GridRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

inline GridRect InflateRect(GridRect r, int dx, int dy) {
  return GridRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

inline GridRect OffsetRect(GridRect r, int dx, int dy) {
  return GridRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline GridRect UnionRect(const GridRect& a, const GridRect& b) {
  return GridRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

// Inclusive containment: a point on the border is inside (hit tests count the border).
inline bool RectContains(const GridRect& r, GridPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

inline bool RectsMeet(const GridRect& a, const GridRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace qv
