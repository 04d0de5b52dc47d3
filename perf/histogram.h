#pragma once
// A Monte Carlo histogram: one value of an expression per run of one temperature group,
// their statistics, and the bins the window draws: a round range of 11 divisions from the
// data, or the user's range and bin width (at most 1000 bins). A value from the top edge
// up to a hundredth of a bin above it is counted in an extra bin that is not drawn.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "plot/monte_carlo_options.h"

namespace qv {

class CG2DDoc;
struct MonteCarloWindow;

// The values of the window's expression for the runs of its temperature group (runs whose
// value cannot be computed are left out). A compile failure is reported: 15055.
MessageId ComputeHistogramValues(CG2DDoc& source, int kind, const std::string& expression, int temperatureChoice,
                                 std::vector<double>& values);

struct HistogramShape {
  double low = 0, high = 0, spacing = 0;
  int count = 0;            // drawn bins
  std::vector<int> counts;  // count + 1 entries: the last is the extra top bin
  double percentShown = 0;  // of all values, in the drawn bins
  bool drawable = false;    // the range and spacing make a histogram
};

// The range of the histogram: automatic (round scale of 11 divisions over min..max) or
// the texts of the window (spacing, low, high; an empty low or high text means min or max).
HistogramShape ShapeHistogram(const std::vector<double>& values, bool automatic, const std::string& spacingText,
                           const std::string& lowText, const std::string& highText);

// "12.5", "25" (one decimal, a trailing ".0" dropped).
std::string PercentText(double percent);

}  // namespace qv
