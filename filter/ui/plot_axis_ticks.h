#pragma once
// Where the filter response windows put their grid lines and what the labels at them
// read: steps of 1, 2 or 5 times a power of ten on a linear axis, decades on a
// logarithmic one, values with the program's scale suffixes (1k, 2.5m).
#include <string>
#include <vector>

namespace qv {

struct AxisTicks {
  double low = 0, high = 1;   // the axis widened to whole steps (linear axes)
  std::vector<double> major;  // labelled values
  std::vector<double> minor;  // unlabelled grid lines (2..9 of each decade on a log axis)
};

// At most `most` divisions covering [low, high] (low < high), the range widened to whole steps.
AxisTicks LinearTicks(double low, double high, int most);
// A logarithmic axis over [low, high] (both > 0): the decades within it; over less than a
// decade the linear steps instead.
AxisTicks DecadeTicks(double low, double high, int most);
// A value as its label: three significant digits and a scale suffix (T G Meg k m u n p f).
std::string TickText(double value, double step);

}  // namespace qv
