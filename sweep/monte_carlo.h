#pragma once
// Monte Carlo draws and statistics: the normal population table the Gaussian draws pick
// from, the ten LOT and DEV group numbers of a run, a toleranced value drawn around its
// nominal value (Gauss, uniform or worst case), the number of runs read from its text,
// and the statistics and bins of the values a set of runs gave. The random numbers are
// the program's own generator (core/number_text.h), so a positive seed repeats a run.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgMonteCarloPopulation = 15001;  // "Monte Carlo population exceeded"
inline constexpr MessageId kMsgMonteCarloAndStepping = 24407;
inline constexpr int kMaxMonteCarloRuns = 30000;
inline constexpr MessageId kMsgMonteCarloRunLimit = 24430;  // "More than 30000 Monte Carlo cases ..."
inline constexpr MessageId kMsgMonteCarloSeedRange = 24431;
inline constexpr double kMaxMonteCarloSeed = 4294967295.0;
inline constexpr int kToleranceGroups = 10;
inline constexpr std::uint8_t kNoToleranceGroup = 255;

// Distributions (bits 0-1 of the Monte Carlo options word, and of a tolerance's own).
inline constexpr int kMonteCarloGauss = 1;
inline constexpr int kMonteCarloUniform = 2;
inline constexpr int kMonteCarloWorstCase = 3;
inline constexpr int kMonteCarloOn = 0x1000;

struct MonteCarloDraws {
  // z + 10 values with a frequency proportional to the normal density over -3 .. 3;
  // entries 1 .. count are used (entry 0 is unused).
  std::vector<double> population;
  int populationCount = 0;
  std::array<double, kToleranceGroups> lotRandom{};
  std::array<double, kToleranceGroups> devRandom{};
  int distribution = kMonteCarloGauss;  // the document's distribution of the kind
  double sd = 2.58;                     // standard deviations in the tolerance band (SD)
};

// Fills the population (15001 when it would hold more than 20002 entries).
MessageId BuildGaussPopulation(MonteCarloDraws& draws);
// Draws the group numbers of a run: for groups 0 to 9, LOT then DEV.
void DrawGroupNumbers(MonteCarloDraws& draws);
// A toleranced value: distribution 0 is the document's; group 255 draws a fresh number,
// otherwise the run's LOT or DEV number of the group.
double DrawToleranceValue(const MonteCarloDraws& draws, double nominal, double tolerance, int distribution,
                          int group, bool dev);

// The runs text read as an integer and kept within 1 .. 30000; a corrected number is
// written back into the text.
int MonteCarloRunCount(std::string& runsText);

struct ValueStatistics {
  int count = 0;
  double low = 0.0, mean = 0.0, high = 0.0;
  double sigma = 0.0;  // population standard deviation
};
ValueStatistics ComputeRunStatistics(std::span<const double> values);

// The histogram's bins over low .. high: n bins of the spacing (11 when the spacing is not
// positive, at most 1000); counts[n] collects the values at the top edge (not drawn).
struct HistogramBins {
  double low = 0.0, high = 0.0, spacing = 0.0;
  std::vector<int> counts;  // n + 1
};
HistogramBins MakeHistogramBins(std::span<const double> values, double low, double high, double spacing);

}  // namespace qv
