/*
 * Checks how zero-length pulse edges are given a short slope, once for pulses described by corner
 * times and once for sources described by rise and fall times. In both the slope is a thousandth
 * of the period, or 1e-9 when the period is zero. Edges that already have a length must stay as
 * they are, and a corner must not be pushed past its neighbour.
 */
#include "models/pulse_edges.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

struct PulseCase {
  double p1, p2, p3, p4, p5;
  double expectP2, expectP3;
  bool moved2, moved3;
};

TEST(AdjustPulseEdges, GivesZeroLengthEdgesAShortSlope) {
  const PulseCase cases[] = {
      {0, 0, 1e-6, 2e-6, 1e-5, 1e-8, 1e-6, true, false},
      {0, 0, 0.0005 * 1e-5, 1e-6, 1e-5, 0, 0.0005 * 1e-5, false, false},  // would pass P3
      {0, 0, 1e-6, 1e-6, 0, 1e-9, 1e-6 - 1e-9, true, true},              // zero period: 1e-9
      {0, 1e-7, 5e-7, 5e-7, 1e-5, 1e-7, 5e-7 - 1e-8, false, true},
      {0, 1e-7, 2e-7, 3e-7, 1e-5, 1e-7, 2e-7, false, false},
  };
  for (const PulseCase& c : cases) {
    // Two levels come first, so P1 to P5 sit at indices 2 to 6, and P2 and P3 are v[3] and v[4].
    double v[7] = {0, 5, c.p1, c.p2, c.p3, c.p4, c.p5};
    auto moved = AdjustPulseEdges(v);
    EXPECT_DOUBLE_EQ(v[3], c.expectP2);
    EXPECT_DOUBLE_EQ(v[4], c.expectP3);
    EXPECT_EQ(moved.first, c.moved2);
    EXPECT_EQ(moved.second, c.moved3);
    // A second adjustment changes nothing.
    double again[7];
    std::copy(v, v + 7, again);
    auto second = AdjustPulseEdges(again);
    EXPECT_FALSE(second.first);
    EXPECT_FALSE(second.second);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(again[i], v[i]);
  }
}

TEST(DefaultSourcePulseEdges, ZeroRiseAndFallTimesOfPulseSources) {
  std::vector<PulseSourceValues> sources(3);
  sources[0] = {1, {0, 5, 0, 0, 0, 1e-6, 0}};
  // The period of 2e-6 gives a rise time of 2e-9, while the given fall time of 3e-9 is kept.
  sources[1] = {1, {0, 5, 0, 0, 3e-9, 1e-6, 2e-6}};
  sources[2] = {2, {0, 5, 0, 0, 0, 1e-6, 0}};  // not a pulse
  DefaultSourcePulseEdges(sources);
  EXPECT_EQ(sources[0].values[3], 1e-9);
  EXPECT_EQ(sources[0].values[4], 1e-9);
  EXPECT_DOUBLE_EQ(sources[1].values[3], 2e-9);
  EXPECT_EQ(sources[1].values[4], 3e-9);
  EXPECT_EQ(sources[2].values[3], 0);
}

}  // namespace
}  // namespace qv
