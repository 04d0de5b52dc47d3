#pragma once
// The contour lines of a 3D window's surface in contour mode: five levels a fifth of the
// Y range apart (low + 0.2 span, ... up to the high end), and for every level the pieces
// of line where the surface crosses it, found cell by cell on the grid. A crossing lies
// on a cell edge, interpolated linearly between the edge's two points.
#include <vector>

namespace qv {

struct SurfaceGrid;

struct ContourPoint {
  double x = 0, z = 0;
};

// One piece of a contour line: two or three points in order (three when a level crosses
// three edges of a cell). `labelled` marks the piece that carries the level's text.
struct ContourPiece {
  double level = 0;
  std::vector<ContourPoint> points;
  bool labelled = false;
};

// The levels between the grid's Y range ends: low + k (high - low) / 5 for k = 1 .. 5
// while they do not pass the high end.
std::vector<double> ContourLevels(double low, double high);
// The pieces of every level over the grid's valid cells, cell by cell, rows along Z.
std::vector<ContourPiece> ContourPieces(const SurfaceGrid& grid);

}  // namespace qv
