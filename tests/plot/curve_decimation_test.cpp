// Curves reduced per pixel column: the reduced polyline lights the same pixels as a line
// through every point, extremes are never lost, straight runs merge.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "plot/curve_decimation.h"
#include "tests/plot/stored_curves.h"

namespace qv {
namespace {

using test::StoredCurves;

// The pixels a polyline lights (a simple integer line walk, both ends included).
std::set<std::pair<int, int>> Raster(const std::vector<PixelPoint>& points) {
  // A set drops pixels lit twice, such as the vertex two segments share, so two polylines with
  // different numbers of points still compare equal when they cover the same pixels.
  std::set<std::pair<int, int>> pixels;
  // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list out of the loop, since
  // the unsigned subtraction would wrap round.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    int x0 = points[i].x, y0 = points[i].y;
    const int x1 = points[i + 1].x, y1 = points[i + 1].y;
    // dy is kept negative so that one error term, err = dx + dy, serves steep and flat segments
    // alike; both tests below may pass in one round, which gives a diagonal step.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      pixels.insert({x0, y0});
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // A lone point forms no segment, so the loop above would leave it unlit.
  if (points.size() == 1) pixels.insert({points[0].x, points[0].y});
  return pixels;
}

TEST(CurveDecimation, EachColumnKeepsItsFirstLowestHighestAndLastPoint) {
  ColumnDecimator d;
  std::vector<PixelPoint> out;
  for (int y : {5, 9, 1, 4}) d.Add(10, y, out);
  // A column is held back until a point with another x arrives, because a later sample could still
  // be its lowest, highest or last.
  EXPECT_TRUE(out.empty());
  d.Add(11, 3, out);
  EXPECT_EQ(out, (std::vector<PixelPoint>{{10, 5}, {10, 9}, {10, 1}, {10, 4}}));
  // No further column follows to push out column 11, so Finish has to.
  d.Finish(out);
  EXPECT_EQ(out.back(), (PixelPoint{11, 3}));
}

TEST(CurveDecimation, ReducedPolylinesLightTheSamePixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> step(0, 3), jump(-40, 40);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<PixelPoint> full;
    int x = 0;
    for (int i = 0; i < 2000; ++i) {
      // x moves on with a chance of one in four, so a column holds about four points and some hold
      // more, which gives the decimator something to drop.
      x += step(random) == 0 ? 1 : 0;
      full.push_back({x, jump(random)});
    }
    ColumnDecimator d;
    std::vector<PixelPoint> reduced;
    for (const PixelPoint& p : full) d.Add(p.x, p.y, reduced);
    d.Finish(reduced);
    MergeCollinear(reduced);
    EXPECT_LT(reduced.size(), full.size());
    EXPECT_EQ(Raster(reduced), Raster(full)) << "trial " << trial;
  }
}

TEST(CurveDecimation, ARampMergesIntoOneSegmentAndAStaircaseBreaksAtEveryStep) {
  std::vector<PixelPoint> ramp;
  // Integer division puts 20 identical points in each of the columns 0 to 499, so both repeated
  // points and the diagonal between columns must collapse.
  for (int i = 0; i < 10000; ++i) ramp.push_back({i / 20, i / 20});
  ColumnDecimator d;
  std::vector<PixelPoint> out;
  for (const PixelPoint& p : ramp) d.Add(p.x, p.y, out);
  d.Finish(out);
  MergeCollinear(out);
  EXPECT_EQ(out, (std::vector<PixelPoint>{{0, 0}, {499, 499}}));
  std::vector<PixelPoint> stairs;
  // Each tread runs flat from 10i to 10i + 9 and the joint to the next one climbs one pixel, so
  // the direction changes at every inner vertex and all 20 points stay.
  for (int i = 0; i < 10; ++i) stairs.push_back({i * 10, i}), stairs.push_back({i * 10 + 9, i});
  MergeCollinear(stairs);
  EXPECT_EQ(stairs.size(), 20u);
}

TEST(CurveDecimation, ASingleSampleSpikeInTenMillionPointsIsDrawn) {
  StoredCurves c;
  c.AddPanel(1, 0, 1.0, -1, 1);
  c.Begin();
  const int count = 10'000'000, spike = 6'543'210;
  c.Branch(count, [&](int, int i) {
    // The background stays within 0.01 of zero, so the single sample at 0.9 is the one point that
    // can reach the spike's pixel.
    return std::pair<double, double>{i / double(count - 1), i == spike ? 0.9 : 0.01 * std::sin(i * 1e-4)};
  });
  c.Layout(1000, 600);
  const PlotPanel& p = c.doc.Panel(0);
  const std::vector<PixelPoint> line = BuildBranchPolyline(c.doc, p, 0);
  // Four points for each of at most 1000 columns make 4000, which leaves some slack below the
  // limit.
  EXPECT_LT(line.size(), 5000u);
  // Repeats the arithmetic that stored the sample, so rounding can't move the expected pixel to a
  // neighbouring column.
  const int spikeX = ValueToPixel(p, kAxisX, spike / double(count - 1));
  const int spikeY = ValueToPixel(p, kAxisY, 0.9);
  bool found = false;
  for (const PixelPoint& q : line) found = found || (q.x == spikeX && q.y == spikeY);
  EXPECT_TRUE(found) << "no point at (" << spikeX << ", " << spikeY << ")";
}

TEST(CurveDecimation, BlockSummariesDrawTheSamePixelsAsEveryPoint) {
  // Noisy curves with jittering X, on upward and downward Y axes, branches that start and
  // end inside summary blocks.
  for (bool downward : {false, true}) {
    StoredCurves c;
    // Swapping the limits turns the axis over, so a block's smallest value lands at the opposite
    // pixel end from before.
    c.AddPanel(1, 0, 1, downward ? 1.0 : -1.0, downward ? -1.0 : 1.0);
    c.Begin();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-0.3, 0.3), jitter(-2e-5, 2e-5);
    const int counts[] = {100003, 77, 50021};
    for (int count : counts)
      c.Branch(count, [&](int, int i) {
        // The jitter of up to 2e-5 exceeds the 1e-5 spacing of the first branch, so X can step
        // backwards there. Braces evaluate left to right, so jitter is drawn before noise.
        return std::pair<double, double>{i / double(count) + jitter(random), std::sin(i * 1e-4) * 0.5 + noise(random)};
      });
    c.Layout(900, 500);
    const PlotPanel& p = c.doc.Panel(0);
    ColumnSummaries xs, ys;
    xs.Extend(c.doc, p.xColumn, p.lastPoint);
    ys.Extend(c.doc, p.yColumn, p.lastPoint);
    // The same pixels (a column's lowest and highest may come in another order when two
    // values share a pixel, which draws the same).
    for (int b = 0; b < 3; ++b) {
      const std::vector<PixelPoint> fast = BuildBranchPolyline(c.doc, p, b, &xs, &ys);
      const std::vector<PixelPoint> full = BuildBranchPolyline(c.doc, p, b);
      EXPECT_EQ(Raster(fast), Raster(full)) << "branch " << b;
      // Raster forgets the drawing order, so the two ends are compared separately.
      EXPECT_EQ(fast.front(), full.front());
      EXPECT_EQ(fast.back(), full.back());
    }
  }
}

TEST(CurveDecimation, LogAxesLeaveOutStoredZeros) {
  StoredCurves c;
  c.AddPanel(1, 0, 10, 1e-3, 1, true, false);
  c.Begin();
  // Zero has no logarithm. The other ten points share the value 0.1 and so one pixel row, and a
  // vertex made from the zero at x = 5 would show up by its different y.
  c.Branch(11, [](int, int i) { return std::pair<double, double>{i, i == 5 ? 0.0 : 0.1}; });
  c.Layout();
  const std::vector<PixelPoint> line = BuildBranchPolyline(c.doc, c.doc.Panel(0), 0);
  for (const PixelPoint& q : line) EXPECT_EQ(q.y, line.front().y);
}

}  // namespace
}  // namespace qv
