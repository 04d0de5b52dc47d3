// Histogram bins: the automatic round range, the user's range and spacing with their
// limits (11 bins for no spacing, at most 1000 bins, an empty range widened to one), the
// extra top bin that is counted but not drawn, and the percentage texts.
#include <gtest/gtest.h>

#include "perf/histogram.h"

namespace qv {
namespace {

int Sum(const std::vector<int>& counts, std::size_t first, std::size_t last) {
  int s = 0;
  for (std::size_t i = first; i <= last; ++i) s += counts[i];
  return s;
}

TEST(HistogramShape, AutomaticRangeIsRoundAndHoldsEveryValue) {
  const std::vector<double> values{4.63, 4.81, 4.97, 5.02, 5.11, 5.38};
  const HistogramShape b = ShapeHistogram(values, true, "", "", "");
  EXPECT_LE(b.low, 4.63);
  EXPECT_GE(b.high, 5.38);
  EXPECT_GT(b.spacing, 0.0);
  EXPECT_NEAR((b.high - b.low) / b.spacing, b.count, 1e-9);
  EXPECT_EQ(Sum(b.counts, 0, static_cast<std::size_t>(b.count) - 1), 6);
  EXPECT_NEAR(b.percentShown, 100.0, 1e-9);
  EXPECT_TRUE(b.drawable);
}

TEST(HistogramShape, UserRangesFollowTheirLimits) {
  const std::vector<double> values{1, 2, 3, 4, 5};
  struct Case {
    const char* spacing;
    const char* low;
    const char* high;
    int bins;
    double expectLow, expectHigh;
  } cases[] = {
      {"0", "0", "10", 11, 0, 10},        // no spacing: eleven bins
      {"-2", "0", "10", 11, 0, 10},       // nor a negative one
      {"1e-6", "0", "10", 1000, 0, 10},   // more than 1000 bins: 1000
      {"1", "10", "0", 10, 0, 10},        // low above high: swapped
      {"0.5", "3", "3", 2, 3, 4},         // an empty range becomes low .. low + 1
      {"abc", "0", "10", 11, 0, 10},      // a spacing that is no number counts as none
  };
  for (const Case& c : cases) {
    const HistogramShape b = ShapeHistogram(values, false, c.spacing, c.low, c.high);
    EXPECT_EQ(b.count, c.bins) << c.spacing << " " << c.low << " " << c.high;
    EXPECT_DOUBLE_EQ(b.low, c.expectLow);
    EXPECT_DOUBLE_EQ(b.high, c.expectHigh);
    EXPECT_NEAR(b.spacing * b.count, b.high - b.low, 1e-9);
  }
}

TEST(HistogramShape, AValueAtTheTopEdgeIsCountedButNotShown) {
  const std::vector<double> values{0.5, 1.5, 2.5, 4.0};
  const HistogramShape b = ShapeHistogram(values, false, "1", "0", "4");
  ASSERT_EQ(b.count, 4);
  EXPECT_EQ(b.counts, (std::vector<int>{1, 1, 1, 0, 1}));
  EXPECT_NEAR(b.percentShown, 75.0, 1e-9);
  // Far outside the range: not counted at all.
  const HistogramShape outside = ShapeHistogram({-5.0, 0.5, 9.0}, false, "1", "0", "4");
  EXPECT_EQ(outside.counts, (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST(HistogramShape, EmptyTextsTakeTheDataRange) {
  const HistogramShape b = ShapeHistogram({2.0, 6.0}, false, "1", "", "");
  EXPECT_DOUBLE_EQ(b.low, 2.0);
  EXPECT_DOUBLE_EQ(b.high, 6.0);
  EXPECT_EQ(b.count, 4);
}

TEST(HistogramShape, NoValuesNoBins) {
  const HistogramShape b = ShapeHistogram({}, true, "", "", "");
  EXPECT_EQ(b.count, 0);
  EXPECT_FALSE(b.drawable);
}

TEST(HistogramShape, PercentTextsDropATrailingZeroDecimal) {
  EXPECT_EQ(PercentText(25.0), "25");
  EXPECT_EQ(PercentText(12.5), "12.5");
  EXPECT_EQ(PercentText(0.04), "0");
  EXPECT_EQ(PercentText(33.333), "33.3");
}

}  // namespace
}  // namespace qv
