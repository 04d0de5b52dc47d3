/*
 * Collects one number per run of a temperature group and turns the numbers into the range, bins
 * and percentage of a histogram. ComputeHistogramValues fills the vector that ShapeHistogram then
 * measures and bins; an empty vector gives the default shape, which is not drawable. Nothing is
 * kept between calls.
 */
#include "perf/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "perf/run_expression.h"
#include "perf/run_table.h"
#include "plot/g2d_doc.h"
#include "plot/nice_scale.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

// The whole text must be a number, apart from leading white space and trailing blanks: "2.5 "
// passes, "2.5k" and "" fail. On failure value keeps what it held.
bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  value = v;
  return true;
}

}  // namespace

MessageId ComputeHistogramValues(CG2DDoc& source, int kind, const std::string& expression, int temperatureChoice,
                                 std::vector<double>& values) {
  values.clear();
  if (source.PanelCount() == 0 || expression.empty()) return kMsgOk;
  const RunLayout layout = RunLayoutOf(source, kind);
  const int group = layout.GroupSize();
  // The runs of a group are consecutive: with 100 runs per group, choice 1 takes runs 100 to 199.
  // A negative choice counts as 0, and a group cut short ends at the last run.
  const int first = std::max(temperatureChoice, 0) * group;
  const int last = std::min(first + group, layout.runCount) - 1;
  if (first >= layout.runCount) return kMsgOk;
  RunExpression compiled;
  if (MessageId r = compiled.Compile(source, kind, expression)) return r;
  values.reserve(static_cast<std::size_t>(last - first + 1));
  for (int run = first; run <= last; ++run) {
    double v = 0.0;
    if (compiled.Evaluate(run, v)) values.push_back(v);
  }
  return kMsgOk;
}

HistogramShape ShapeHistogram(const std::vector<double>& values, bool automatic, const std::string& spacingText,
                           const std::string& lowText, const std::string& highText) {
  HistogramShape b;
  if (values.empty()) return b;
  const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
  const double lo = *minIt, hi = *maxIt;
  double low = lo, high = hi, spacing = 0.0;
  bool chosen = false;
  if (automatic) {
    double a = 0, c = 0, step = 0;
    // Equal values span no range, so the upper end is raised by 1: data of 5 only is scaled as 5
    // to 6.
    if (ChooseNiceScale(11, &a, lo, hi == lo ? lo + 1.0 : hi, &c, &step) == 0) {
      low = a, high = c, spacing = step;
      chosen = true;
    }
  }
  if (!chosen) {
    if (!automatic) {
      if (!ParseNumber(spacingText, spacing)) spacing = 0.0;
      if (!ParseNumber(lowText, low)) low = lo;
      if (!ParseNumber(highText, high)) high = hi;
    }
  }
  const HistogramBins bins = MakeHistogramBins(values, low, high, spacing);
  b.low = bins.low, b.high = bins.high, b.spacing = bins.spacing;
  b.counts = bins.counts;
  b.count = static_cast<int>(bins.counts.size()) - 1;
  const int n = b.count;
  // The bin width must exceed a hundred-thousandth of the upper edge: with high at 5, more than
  // 0.00005.
  b.drawable = std::fabs(b.high * 0.00001) < b.spacing && b.spacing > 1e-18;
  const double total = static_cast<double>(values.size());
  // The divisor includes values outside the bins, so 190 of 200 values in drawn bins give 95.
  for (int i = 0; i < n; ++i) b.percentShown += b.counts[static_cast<std::size_t>(i)] / total * 100.0;
  return b;
}

std::string PercentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", percent);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace qv
