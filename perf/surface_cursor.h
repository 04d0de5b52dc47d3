#pragma once
// The two cursors of a 3D window: each sits on a point of the surface's grid (a row along
// Z, a column along X) and reads the X, Y and Z there. The read-out table gives per axis
// the left and right cursors' values in the axis's value format, their difference and the
// slope over X in the window's slope unit.
#include <string>
#include <vector>

namespace qv {

struct SurfaceGrid;
struct Graph3DWindow;

struct SurfaceCursor {
  int row = 0, column = 0;
};

struct SurfaceCursorRow {
  std::string title, left, right, delta, slope;
};

// The grid point's values; false when the point is outside the grid or has no Y.
bool SurfaceCursorValues(const SurfaceGrid& grid, const SurfaceCursor& cursor, double xyz[3]);
// Moves a cursor by whole grid steps, kept inside the grid.
SurfaceCursor StepSurfaceCursor(const SurfaceGrid& grid, SurfaceCursor cursor, int columns, int rows);
// The read-out rows Y, X and Z of the two cursors (left 0, right 1); empty without data.
std::vector<SurfaceCursorRow> SurfaceCursorTable(const SurfaceGrid& grid, const Graph3DWindow& window,
                                                 const SurfaceCursor cursors[2]);

}  // namespace qv
