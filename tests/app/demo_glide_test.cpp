// The demo pointer's glide: slow at both ends, twice as fast in the second and fourth
// fifths, four times in the middle, along the straight line, ending exactly on the target.
#include <gtest/gtest.h>

#include <cmath>

#include "app/demo_glide.h"

namespace qv {
namespace {

std::vector<int> XsOfGlide(const std::vector<DemoPoint>& path) {
  std::vector<int> xs;
  for (const DemoPoint& p : path) xs.push_back(p.x);
  return xs;
}

TEST(DemoGlideTest, AHundredPixelsAlongARowSpeedUpInTheMiddleAndEndOnTheTarget) {
  const std::vector<DemoPoint> path = GlidePath({0, 7}, {100, 7}, 2);
  std::vector<int> expected;
  for (int x = 0; x <= 22; x += 2) expected.push_back(x);
  for (int x : {26, 30, 34, 38, 42, 50, 58, 66}) expected.push_back(x);
  for (int x = 70; x <= 98; x += 4) expected.push_back(x);
  expected.push_back(100);
  EXPECT_EQ(XsOfGlide(path), expected);
  for (const DemoPoint& p : path) EXPECT_EQ(p.y, 7);
}

TEST(DemoGlideTest, TheWayBackIsTheMirrorImage) {
  std::vector<int> forward = XsOfGlide(GlidePath({0, 0}, {100, 0}, 2));
  std::vector<int> back = XsOfGlide(GlidePath({100, 0}, {0, 0}, 2));
  ASSERT_EQ(forward.size(), back.size());
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], 100 - forward[i]) << i;
}

TEST(DemoGlideTest, TheMinorAxisFollowsTheStraightLineToTheTarget) {
  struct Case {
    DemoPoint from, to;
    int step;
  };
  const Case cases[] = {{{10, 20}, {310, 170}, 2}, {{400, 50}, {20, 300}, 3}, {{5, 500}, {60, 0}, 2},
                        {{0, 0}, {50, 50}, 1}};
  for (const Case& c : cases) {
    const std::vector<DemoPoint> path = GlidePath(c.from, c.to, c.step);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front(), c.from);
    EXPECT_EQ(path.back(), c.to);
    const double dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
    for (const DemoPoint& p : path) {
      // Distance of the point from the line, in pixels: truncation leaves less than one.
      const double off = std::abs((p.x - c.from.x) * dy - (p.y - c.from.y) * dx) / std::hypot(dx, dy);
      EXPECT_LT(off, 1.0) << p.x << "," << p.y;
    }
  }
}

TEST(DemoGlideTest, NoDistanceOrNoStepGoesStraightToTheTarget) {
  EXPECT_EQ(GlidePath({3, 4}, {3, 4}, 2), std::vector<DemoPoint>({{3, 4}}));
  EXPECT_EQ(GlidePath({0, 0}, {90, 40}, 0), std::vector<DemoPoint>({{90, 40}}));
  // A negative step is only a speed: it still heads for the target.
  EXPECT_EQ(XsOfGlide(GlidePath({0, 0}, {100, 0}, -2)), XsOfGlide(GlidePath({0, 0}, {100, 0}, 2)));
}

}  // namespace
}  // namespace qv
