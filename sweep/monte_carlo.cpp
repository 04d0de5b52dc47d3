/*
 * Turns random numbers into toleranced values and summarises the results of a set of runs.
 * BuildGaussPopulation must fill the table before a Gaussian draw can spread a value, and
 * DrawGroupNumbers sets the numbers that draws of one group share; DrawToleranceValue reads both
 * from the same MonteCarloDraws. The statistics and histogram functions work on plain spans and
 * keep no state.
 */
#include "sweep/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/number_eval.h"
#include "core/number_text.h"

namespace qv {
namespace {

constexpr int kPopulationCapacity = 20013;
constexpr int kPopulationLimit = 20002;
constexpr int kPopulationSteps = 1001;
constexpr double kPopulationScale = 120.0;
constexpr int kDefaultBins = 11;
constexpr int kMaxBins = 1000;

}  // namespace

MessageId BuildGaussPopulation(MonteCarloDraws& draws) {
  draws.population.assign(kPopulationCapacity, 0.0);
  int count = 0;
  for (int k = 0; k < kPopulationSteps; ++k) {
    const double a = 6.994 + 0.006 * k;
    const double z = a - 10.0;
    const double exponent = std::clamp(-z * z / 2.0, -350.0, 350.0);
    const double p = std::exp(exponent) / std::sqrt(2.0 * std::numbers::pi);
    // The number of copies is the density rounded to a whole number: 48 at z = 0 and 1 at either
    // end, so picking an entry evenly gives normally distributed values.
    const int c = static_cast<int>(kPopulationScale * p + 0.5);
    for (int i = 0; i < c; ++i) {
      if (count + 1 > kPopulationLimit) return kMsgMonteCarloPopulation;
      draws.population[static_cast<std::size_t>(++count)] = a;
    }
  }
  draws.populationCount = count;
  return kMsgOk;
}

void DrawGroupNumbers(MonteCarloDraws& draws) {
  for (int i = 0; i < kToleranceGroups; ++i) {
    // The generator is sequential, so this order decides which group gets which number; changing
    // it would change the runs a seed repeats.
    draws.lotRandom[static_cast<std::size_t>(i)] = NextRandom();
    draws.devRandom[static_cast<std::size_t>(i)] = NextRandom();
  }
}

double DrawToleranceValue(const MonteCarloDraws& draws, double nominal, double tolerance, int distribution,
                          int group, bool dev) {
  double d = 0.0;
  // The number is taken before the distribution is looked at, so an ungrouped call uses up one
  // random number in every case.
  if (group < 0 || group >= kToleranceGroups) d = NextRandom();
  else d = dev ? draws.devRandom[static_cast<std::size_t>(group)] : draws.lotRandom[static_cast<std::size_t>(group)];
  if (distribution == 0) distribution = draws.distribution;
  switch (distribution) {
    case kMonteCarloGauss: {
      if (draws.populationCount < 1) return nominal;
      int k = static_cast<int>(d * draws.populationCount);
      // The index ends up in 2 .. populationCount: with 20000 entries, d = 0 gives 2 and d = 0.5
      // gives 10001.
      k = std::max(k, 1) + 1;
      k = std::min(k, draws.populationCount);
      const double z = draws.population[static_cast<std::size_t>(k)] - 10.0;
      // The tolerance stands for sd standard deviations: with sd 2.58 and tolerance 5, z = 2.58
      // lands on nominal + 5. Larger z goes beyond the band.
      return nominal + (tolerance / draws.sd) * z;
    }
    case kMonteCarloWorstCase: return d <= 0.5 ? nominal + tolerance : nominal - tolerance;
    default: return nominal + tolerance * (2.0 * d - 1.0);
  }
}

int MonteCarloRunCount(std::string& runsText) {
  int runs = ClampToInt(EvaluateNumberTextOrZero(runsText.c_str()));
  const int corrected = std::clamp(runs, 1, kMaxMonteCarloRuns);
  // An in-range text stays as typed; "0" becomes "1".
  if (corrected != runs) runsText = std::to_string(corrected);
  return corrected;
}

ValueStatistics ComputeRunStatistics(std::span<const double> values) {
  ValueStatistics s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  s.low = s.high = values.front();
  double sum = 0.0;
  for (double v : values) {
    s.low = std::min(s.low, v);
    s.high = std::max(s.high, v);
    sum += v;
  }
  s.mean = sum / s.count;
  double squares = 0.0;
  for (double v : values) squares += (s.mean - v) * (s.mean - v);
  // Divides by the count, not count - 1: values 1 and 3 give mean 2 and sigma 1.
  s.sigma = std::sqrt(squares / s.count);
  return s;
}

HistogramBins MakeHistogramBins(std::span<const double> values, double low, double high, double spacing) {
  HistogramBins bins;
  if (low > high) std::swap(low, high);
  // Keeps high - low finite for extreme limits.
  low = std::clamp(low, -1e200, 1e200);
  high = std::clamp(high, -1e200, 1e200);
  if (low == high) high = low + 1.0;
  int n = kDefaultBins;
  if (spacing > 0.0) n = static_cast<int>(std::lround((high - low) / spacing));
  // A spacing that yields too many bins is recomputed: 0 .. 10 by 0.001 asks for 10000, so it
  // becomes 1000 bins of 0.01.
  if (spacing <= 0.0 || n < 1 || n > kMaxBins) {
    n = std::clamp(n, 1, kMaxBins);
    spacing = (high - low) / n;
  }
  bins.low = low;
  bins.high = high;
  bins.spacing = spacing;
  bins.counts.assign(static_cast<std::size_t>(n) + 1, 0);
  for (double v : values) {
    const double t = (v - low) / spacing;
    // Values up to a hundredth of a bin outside the range still count, which absorbs rounding at
    // the edges.
    if (t < -0.01 || t > n + 0.01) continue;
    const int bin = t < 1.0 ? 0 : std::min(static_cast<int>(t), n);
    ++bins.counts[static_cast<std::size_t>(bin)];
  }
  return bins;
}

}  // namespace qv
