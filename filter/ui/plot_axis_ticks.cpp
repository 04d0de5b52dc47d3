/*
 * Chooses the tick positions of plot axes and writes their labels. Linear axes are widened to
 * round steps, while logarithmic ones keep the data's range and fall back to linear steps when
 * they span too few decades. The small tolerances keep rounding errors from adding or losing a
 * tick.
 */
#include "filter/ui/plot_axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

// Needs low below high. From 0 to 7 with most 5, the raw step 1.4 becomes 2 and the ticks are 0,
// 2, 4, 6 and 8.
AxisTicks LinearTicks(double low, double high, int most) {
  AxisTicks t;
  most = std::max(most, 1);
  const double raw = (high - low) / most;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  double step = decade;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * decade;
    if (step >= raw * (1 - 1e-9)) break;
  }
  t.low = std::floor(low / step + 1e-9) * step;
  t.high = std::ceil(high / step - 1e-9) * step;
  const int count = static_cast<int>(std::lround((t.high - t.low) / step));
  for (int i = 0; i <= count; ++i) {
    const double v = t.low + i * step;
    t.major.push_back(std::abs(v) < 1e-9 * step ? 0.0 : v);
  }
  return t;
}

// Needs low above zero for the logarithm.
AxisTicks DecadeTicks(double low, double high, int most) {
  const int first = static_cast<int>(std::ceil(std::log10(low) - 1e-9));
  const int last = static_cast<int>(std::floor(std::log10(high) + 1e-9));
  if (last <= first) {
    AxisTicks t = LinearTicks(low, high, most);
    // A log axis keeps its data's range: the steps outside it are left out.
    t.low = low;
    t.high = high;
    std::erase_if(t.major, [&](double v) { return v < low * (1 - 1e-9) || v > high * (1 + 1e-9); });
    return t;
  }
  AxisTicks t;
  t.low = low;
  t.high = high;
  // Every decade when they fit, else every second or fifth.
  const int every = last - first <= most ? 1 : last - first <= 2 * most ? 2 : 5;
  // Starting a decade early gives the minor ticks before the first major one: from 30, those at 40
  // to 90.
  for (int k = first - 1; k <= last; ++k) {
    const double decade = std::pow(10.0, k);
    if (k >= first && (k - first) % every == 0) t.major.push_back(decade);
    if (every == 1)
      for (int m = 2; m <= 9; ++m)
        if (m * decade > low && m * decade < high) t.minor.push_back(m * decade);
  }
  return t;
}

std::string TickText(double value, double step) {
  if (value == 0 || std::abs(value) < 1e-9 * std::abs(step)) return "0";
  static const struct {
    double factor;
    const char* suffix;
  } kScales[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "Meg"}, {1e3, "k"}, {1, ""},
                 {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"},  {1e-12, "p"}, {1e-15, "f"}};
  const double size = std::abs(value);
  // Takes the largest scale that fits, so 4700 gives 4.7k. The tolerance makes 999.9999999999 read
  // 1k, not 1e+03.
  for (const auto& s : kScales)
    if (size >= s.factor * (1 - 1e-9) || s.factor == 1e-15) {
      char text[40];
      std::snprintf(text, sizeof text, "%.3g%s", value / s.factor, s.suffix);
      return text;
    }
  return "0";
}

}  // namespace qv
