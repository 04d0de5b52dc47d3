// The 3D projection: angles kept in 0..360, the walls behind the surface for a few view
// angles, and the screen fit that puts the box's corners inside the drawing area.
#include <gtest/gtest.h>

#include <algorithm>

#include "perf/surface_grid.h"
#include "perf/surface_projection.h"

namespace qv {
namespace {

TEST(SurfaceProjection, AnglesStayInOneTurn) {
  EXPECT_DOUBLE_EQ(NormalizeAngle(-30), 330);
  EXPECT_DOUBLE_EQ(NormalizeAngle(725), 5);
  // A full turn stays 360 and is not folded to 0, so both ends of the range are valid results,
  // while 725 loses two turns to give 5.
  EXPECT_DOUBLE_EQ(NormalizeAngle(360), 360);
  EXPECT_DOUBLE_EQ(NormalizeAngle(0), 0);
}

TEST(SurfaceProjection, WallsFacingTheViewer) {
  struct Case {
    double a, b;
    int f[3];
  } cases[] = {{30, 30, {1, 1, 1}}, {30, 200, {0, 0, 0}}, {200, 30, {1, 0, 0}}, {100, 100, {1, 0, 1}}};
  for (const Case& c : cases) {
    int f[3];
    // The third argument is filled by the call, one flag per wall, so all three are compared for
    // each pair of angles.
    WallFacing(c.a, c.b, f);
    EXPECT_EQ(f[0], c.f[0]) << c.a << " " << c.b;
    EXPECT_EQ(f[1], c.f[1]) << c.a << " " << c.b;
    EXPECT_EQ(f[2], c.f[2]) << c.a << " " << c.b;
  }
}

TEST(SurfaceProjection, TheFittedBoxFillsTheArea) {
  for (double angle : {0.0, 30.0, 75.0, 135.0, 250.0}) {
    SurfaceProjection p;
    p.low[0] = 1e3, p.high[0] = 5e3;
    p.low[1] = 0, p.high[1] = 10;
    p.low[2] = 1e-6, p.high[2] = 1e-3;
    // The third axis is logarithmic, so its low end must be above zero; 1e-6 to 1e-3 spans three
    // decades.
    p.linear[2] = 0;
    p.Build(800, 500, 30, angle, 0, false);
    p.FitToArea(40, 30, 800, 500);
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
    for (int c = 0; c < 8; ++c) {
      // Each bit of c picks the low or high end of one axis: c = 5 gives high, low, high.
      const ScreenPoint s = p.Project(c & 1 ? p.high[0] : p.low[0], c & 2 ? p.high[1] : p.low[1], c & 4 ? p.high[2] : p.low[2]);
      left = std::min(left, s.x), right = std::max(right, s.x), top = std::min(top, s.y), bottom = std::max(bottom, s.y);
    }
    // The area starts at 40, 30 and is 800 by 500, so its far edges are 840 and 530; two pixels
    // allow for integer screen coordinates.
    EXPECT_NEAR(left, 40, 2) << angle;
    EXPECT_NEAR(right, 840, 2) << angle;
    EXPECT_NEAR(top, 30, 2) << angle;
    EXPECT_NEAR(bottom, 530, 2) << angle;
  }
}

TEST(SurfaceGrid, GridValuesEndExactlyAtTheHighEnd) {
  const std::vector<double> linear = GridValues(1, 5, 4, true);
  EXPECT_EQ(linear, (std::vector<double>{1, 2, 3, 4, 5}));
  const std::vector<double> log = GridValues(1, 1000, 3, false);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NEAR(log[1], 10, 1e-9);
  EXPECT_NEAR(log[2], 100, 1e-9);
  // Inner logarithmic values may carry rounding error, but the last must equal the high end
  // exactly.
  EXPECT_EQ(log[3], 1000);
  EXPECT_EQ(GridValues(2, 7, 1, true), (std::vector<double>{2, 7}));
}

}  // namespace
}  // namespace qv
