// Contour lines of a 3D surface: on a plane Y = X + Z every crossing found on the grid's
// cell edges lies exactly on the line X + Z = level (linear interpolation along an edge
// of a plane is exact), and every level crosses the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "perf/surface_contours.h"
#include "perf/surface_grid.h"

namespace qv {
namespace {

// The plane Y = X + slopeZ * Z over the unit square.
SurfaceGrid PlaneGrid(int patches, double slopeZ = 1) {
  SurfaceGrid g;
  g.patchesX = g.patchesZ = patches;
  g.x = GridValues(0, 1, patches, true);
  g.z = GridValues(0, 1, patches, true);
  for (int k = 0; k <= patches; ++k)
    for (int j = 0; j <= patches; ++j) {
      g.y.push_back(g.x[static_cast<std::size_t>(j)] + slopeZ * g.z[static_cast<std::size_t>(k)]);
      g.valid.push_back(1);
    }
  g.low[1] = 0, g.high[1] = 2;
  return g;
}

TEST(SurfaceContours, LevelsAreFifthsOfTheRangeUpToItsHighEnd) {
  EXPECT_EQ(ContourLevels(0, 10), (std::vector<double>{2, 4, 6, 8, 10}));
  const std::vector<double> unit = ContourLevels(0, 1);
  ASSERT_GE(unit.size(), 4u);
  for (double level : unit) EXPECT_LE(level, 1.0);
  EXPECT_TRUE(ContourLevels(3, 3).empty());
}

TEST(SurfaceContours, CrossingsOfAPlaneLieOnItsLevelLines) {
  const SurfaceGrid g = PlaneGrid(8);
  const std::vector<ContourPiece> pieces = ContourPieces(g);
  ASSERT_FALSE(pieces.empty());
  int perLevel[5] = {};
  for (const ContourPiece& piece : pieces) {
    ASSERT_GE(piece.points.size(), 2u);
    for (const ContourPoint& p : piece.points) {
      EXPECT_NEAR(p.x + p.z, piece.level, 1e-12);
      EXPECT_GE(p.x, 0.0);
      EXPECT_LE(p.x, 1.0);
    }
    ++perLevel[static_cast<int>(std::lround(piece.level / 0.4)) - 1];
  }
  // X + Z = 0.4 crosses the 7 cells along the corner's diagonal, 0.8 thirteen, and the
  // top level 2 only touches the far corner.
  EXPECT_EQ(perLevel[0], 7);
  EXPECT_EQ(perLevel[1], 13);
  EXPECT_EQ(perLevel[4], 1);
  // Cells without Y (flags 0) give no crossing.
  SurfaceGrid holes = g;
  std::fill(holes.valid.begin(), holes.valid.end(), 0);
  EXPECT_TRUE(ContourPieces(holes).empty());
}

// The level's text goes on the first piece that leaves its cell by the cell's second
// edge (toward the next column): once for each level. On Y = X - Z every level, the top
// one touching only the corner X high, Z low, crosses such a cell.
TEST(SurfaceContours, EachLevelIsLabelledOnce) {
  SurfaceGrid g = PlaneGrid(8, -1);
  g.low[1] = -1, g.high[1] = 1;
  int labels[5] = {};
  for (const ContourPiece& piece : ContourPieces(g)) {
    const int level = static_cast<int>(std::lround((piece.level + 1) / 0.4)) - 1;
    ASSERT_GE(level, 0);
    ASSERT_LT(level, 5);
    labels[level] += piece.labelled;
    for (const ContourPoint& p : piece.points) EXPECT_NEAR(p.x - p.z, piece.level, 1e-12);
  }
  EXPECT_EQ(std::vector<int>(labels, labels + 5), (std::vector<int>{1, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace qv
