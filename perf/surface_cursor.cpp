/*
 * Reads the surface grid at two cursor positions and turns the readings into text. A cursor holds
 * only grid indices, so SurfaceCursorValues checks them against the grid at every reading, and
 * StepSurfaceCursor just keeps them in bounds. SurfaceCursorTable needs both readings to succeed
 * and leaves the formatting to a plot panel.
 */
#include "perf/surface_cursor.h"

#include <algorithm>

#include "perf/surface_grid.h"
#include "plot/cursor_search.h"
#include "plot/derived_windows.h"
#include "plot/plot_panel.h"

namespace qv {

bool SurfaceCursorValues(const SurfaceGrid& g, const SurfaceCursor& c, double xyz[3]) {
  if (!g.HasData() || c.row < 0 || c.row > g.patchesZ || c.column < 0 || c.column > g.patchesX) return false;
  if (!g.Valid(c.row, c.column)) return false;
  xyz[0] = g.x[static_cast<std::size_t>(c.column)];
  xyz[1] = g.Y(c.row, c.column);
  xyz[2] = g.z[static_cast<std::size_t>(c.row)];
  return true;
}

SurfaceCursor StepSurfaceCursor(const SurfaceGrid& g, SurfaceCursor c, int columns, int rows) {
  // The bounds are inclusive because n patches have n + 1 points: with 20 patches, column 19 moved
  // by 5 stops at 20. The new point may have no Y, and the table is then empty.
  c.column = std::clamp(c.column + columns, 0, std::max(g.patchesX, 0));
  c.row = std::clamp(c.row + rows, 0, std::max(g.patchesZ, 0));
  return c;
}

std::vector<SurfaceCursorRow> SurfaceCursorTable(const SurfaceGrid& g, const Graph3DWindow& w, const SurfaceCursor cursors[2]) {
  double left[3], right[3];
  if (!SurfaceCursorValues(g, cursors[0], left) || !SurfaceCursorValues(g, cursors[1], right)) return {};
  std::vector<SurfaceCursorRow> rows;
  // Each axis in turn plays the panel's Y while the surface's X stays its X, so one slope routine
  // serves all three rows.
  for (int axis : {1, 0, 2}) {
    // The analysis window's read-out texts, on a curve of this axis over X.
    PlotPanel panel;
    panel.formats.valueX = w.valueFormats[0];
    panel.formats.valueY = w.valueFormats[axis];
    panel.linear[kAxisX] = g.linear[0];
    panel.linear[kAxisY] = g.linear[axis];
    panel.cursors[0].x = left[0], panel.cursors[0].y = left[axis];
    panel.cursors[1].x = right[0], panel.cursors[1].y = right[axis];
    SurfaceCursorRow row;
    row.title = g.titles[axis];
    row.left = panel.FormatAxisValue(kAxisY, left[axis]);
    row.right = panel.FormatAxisValue(kAxisY, right[axis]);
    row.delta = panel.FormatAxisValue(kAxisY, right[axis] - left[axis]);
    row.slope = SlopeText(panel, kAxisX, kAxisY, w.slopeCalculation);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qv
