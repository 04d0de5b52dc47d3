// Monte Carlo draws against the distributions they stand for: the Gaussian population's
// moments, uniform and worst-case draws, groups that move together, the runs text, and
// the statistics and bins of a set of values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/number_text.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

TEST(MonteCarlo, GaussPopulationIsANormalTableOverThreeSigmas) {
  MonteCarloDraws draws;
  ASSERT_EQ(BuildGaussPopulation(draws), kMsgOk);
  EXPECT_GT(draws.populationCount, 19000);
  EXPECT_LE(draws.populationCount, 20002);
  double sum = 0.0, squares = 0.0, low = 1e9, high = -1e9;
  for (int i = 1; i <= draws.populationCount; ++i) {
    const double z = draws.population[static_cast<std::size_t>(i)] - 10.0;
    sum += z;
    squares += z * z;
    low = std::min(low, z);
    high = std::max(high, z);
  }
  const double mean = sum / draws.populationCount;
  EXPECT_NEAR(mean, 0.0, 1e-3);
  // A normal law cut at +-3 sigma has a standard deviation of 0.9866.
  EXPECT_NEAR(std::sqrt(squares / draws.populationCount - mean * mean), 0.9866, 0.005);
  EXPECT_GE(low, -3.01);
  EXPECT_LE(high, 3.01);
}

// Many draws: uniform within the band with the uniform law's mean and spread; Gaussian
// with sigma = tolerance / SD; worst case only on the two corners.
TEST(MonteCarlo, DrawsFollowTheirDistributions) {
  MonteCarloDraws draws;
  ASSERT_EQ(BuildGaussPopulation(draws), kMsgOk);
  SeedRandom(12345);
  constexpr int kDraws = 20000;
  const double nominal = 1000.0, tolerance = 100.0;
  for (int distribution : {kMonteCarloUniform, kMonteCarloGauss, kMonteCarloWorstCase}) {
    std::vector<double> values;
    for (int i = 0; i < kDraws; ++i)
      values.push_back(DrawToleranceValue(draws, nominal, tolerance, distribution, kNoToleranceGroup, false));
    const ValueStatistics s = ComputeRunStatistics(values);
    EXPECT_NEAR(s.mean, nominal, 0.03 * tolerance) << distribution;
    if (distribution == kMonteCarloUniform) {
      EXPECT_GE(s.low, nominal - tolerance);
      EXPECT_LE(s.high, nominal + tolerance);
      EXPECT_NEAR(s.sigma, tolerance / std::sqrt(3.0), 0.03 * tolerance / std::sqrt(3.0));
    } else if (distribution == kMonteCarloGauss) {
      EXPECT_NEAR(s.sigma, 0.9866 * tolerance / draws.sd, 0.03 * tolerance / draws.sd);
      EXPECT_GE(s.low, nominal - 3.0 * tolerance / draws.sd - 1e-9);
    } else {
      for (double v : values) EXPECT_TRUE(v == nominal + tolerance || v == nominal - tolerance) << v;
      EXPECT_NEAR(s.sigma, tolerance, 0.01 * tolerance);
    }
  }
}

TEST(MonteCarlo, OneGroupMovesItsValuesTogetherAndASeedRepeats) {
  MonteCarloDraws draws;
  ASSERT_EQ(BuildGaussPopulation(draws), kMsgOk);
  auto run = [&](std::uint32_t seed) {
    SeedRandom(seed);
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) {
      DrawGroupNumbers(draws);
      const double a = DrawToleranceValue(draws, 10.0, 1.0, kMonteCarloWorstCase, 3, false);
      const double b = DrawToleranceValue(draws, 20.0, 2.0, kMonteCarloWorstCase, 3, false);
      EXPECT_EQ(a > 10.0, b > 20.0);  // the same group: the same direction
      values.push_back(a);
      values.push_back(b);
    }
    return values;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(MonteCarlo, RunsTextIsKeptWithinItsRange) {
  std::string text = "0";
  EXPECT_EQ(MonteCarloRunCount(text), 1);
  EXPECT_EQ(text, "1");
  text = "50000";
  EXPECT_EQ(MonteCarloRunCount(text), 30000);
  EXPECT_EQ(text, "30000");
  text = "250";
  EXPECT_EQ(MonteCarloRunCount(text), 250);
  EXPECT_EQ(text, "250");
}

TEST(MonteCarlo, StatisticsAndBins) {
  const std::vector<double> values{1, 2, 3, 4, 10};
  const ValueStatistics s = ComputeRunStatistics(values);
  EXPECT_EQ(s.count, 5);
  EXPECT_DOUBLE_EQ(s.low, 1);
  EXPECT_DOUBLE_EQ(s.high, 10);
  EXPECT_DOUBLE_EQ(s.mean, 4);
  EXPECT_DOUBLE_EQ(s.sigma, std::sqrt((9 + 4 + 1 + 0 + 36) / 5.0));
  // Five bins of 2 over 0 .. 10: the value at the top edge goes to the extra bin.
  HistogramBins bins = MakeHistogramBins(values, 0, 10, 2);
  EXPECT_EQ(bins.counts, (std::vector<int>{1, 2, 1, 0, 0, 1}));
  // No spacing gives 11 bins; too many bins are cut to 1000.
  EXPECT_EQ(MakeHistogramBins(values, 0, 11, 0).counts.size(), 12u);
  bins = MakeHistogramBins(values, 0, 10, 1e-6);
  EXPECT_EQ(bins.counts.size(), 1001u);
  EXPECT_DOUBLE_EQ(bins.spacing, 0.01);
  // Equal ends make a range of one.
  EXPECT_DOUBLE_EQ(MakeHistogramBins(values, 3, 3, 0).high, 4);
}

}  // namespace
}  // namespace qv
