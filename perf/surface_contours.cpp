#include "perf/surface_contours.h"

#include "perf/surface_grid.h"

namespace qv {
namespace {

// The crossing of a level on the edge from (x0, y0, z0) to (x1, y1, z1): true when the
// level lies between the two Y values (ends included, either order).
bool EdgeCrossing(double level, double x0, double y0, double z0, double x1, double y1, double z1, ContourPoint& at) {
  const bool between = (y0 <= level && level <= y1) || (y1 <= level && level <= y0);
  if (!between) return false;
  const double t = y1 == y0 ? 0.0 : (level - y0) / (y1 - y0);
  at = {x0 + (x1 - x0) * t, z0 + (z1 - z0) * t};
  return true;
}

}  // namespace

std::vector<double> ContourLevels(double low, double high) {
  std::vector<double> levels;
  const double step = (high - low) * 0.2;
  if (!(step > 0)) return levels;
  // Five at most: a step lost in the rounding of a large low end must not loop.
  for (double level = low + step; level <= high && levels.size() < 5; level += step) levels.push_back(level);
  return levels;
}

std::vector<ContourPiece> ContourPieces(const SurfaceGrid& g) {
  std::vector<ContourPiece> pieces;
  if (!g.HasData()) return pieces;
  for (double level : ContourLevels(g.low[1], g.high[1])) {
    bool labelled = false;
    for (int i = 0; i < g.patchesZ; ++i)
      for (int h = 0; h < g.patchesX; ++h) {
        if (!g.Valid(i, h) || !g.Valid(i, h + 1) || !g.Valid(i + 1, h) || !g.Valid(i + 1, h + 1)) continue;
        // The cell's corners in edge order: (h, i), (h+1, i), (h+1, i+1), (h, i+1).
        const int columns[4] = {h, h + 1, h + 1, h}, rows[4] = {i, i, i + 1, i + 1};
        ContourPoint found[4];
        int count = 0, secondEdge = -1;
        for (int e = 0; e < 4; ++e) {
          const int a = e, b = (e + 1) % 4;
          const auto ja = static_cast<std::size_t>(columns[a]), jb = static_cast<std::size_t>(columns[b]);
          const auto ka = static_cast<std::size_t>(rows[a]), kb = static_cast<std::size_t>(rows[b]);
          if (EdgeCrossing(level, g.x[ja], g.Y(rows[a], columns[a]), g.z[ka], g.x[jb], g.Y(rows[b], columns[b]), g.z[kb],
                           found[count])) {
            if (count == 1) secondEdge = e;
            ++count;
          }
        }
        if (count == 2) {
          ContourPiece piece{level, {found[0], found[1]}, false};
          // The level's text goes on its first piece that leaves the cell by the second edge.
          if (!labelled && secondEdge == 1) piece.labelled = labelled = true;
          pieces.push_back(piece);
        } else if (count == 3) {
          pieces.push_back({level, {found[0], found[1], found[2]}, false});
        } else if (count == 4) {
          pieces.push_back({level, {found[0], found[2]}, false});
          pieces.push_back({level, {found[1], found[3]}, false});
        }
      }
  }
  return pieces;
}

}  // namespace qv
