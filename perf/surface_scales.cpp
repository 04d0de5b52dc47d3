/*
 * Picks the axis values for the box's edge labels and wall grids. Both functions divide linear
 * axes evenly and take logarithmic ones from LogTicks; a logarithmic axis with an end at or below
 * zero is divided like a linear one.
 */
#include "perf/surface_scales.h"

#include <algorithm>
#include <cmath>

#include "plot/plot_grid.h"

namespace qv {

std::vector<SurfaceScaleText> SurfaceScaleLabels(double low, double high, bool linear, const NumberFormat& format,
                                                 bool minorLog25, bool minorLogAll) {
  std::vector<SurfaceScaleText> out;
  if (!std::isfinite(low) || !std::isfinite(high)) return out;
  std::vector<double> values;
  if (linear || low <= 0 || high <= 0) {
    // The last value is high itself, so rounding cannot shift the end label. 0 to 10 gives 0, 2,
    // 4, 6, 8, 10.
    for (int k = 0; k <= kSurfaceScaleDivisions; ++k)
      values.push_back(k == kSurfaceScaleDivisions ? high : low + k * (high - low) / kSurfaceScaleDivisions);
  } else {
    for (const LogTick& t : LogTicks(std::min(low, high), std::max(low, high), minorLogAll, minorLog25, minorLogAll))
      if (t.label) values.push_back(t.value);
  }
  for (double v : values) {
    char text[64];
    out.push_back({v, format.FormatValue(text, sizeof text, v, 0, 0)});
  }
  return out;
}

std::vector<double> SurfaceWallGridValues(double low, double high, bool linear, bool minorLog25, bool minorLogAll) {
  std::vector<double> values;
  if (!std::isfinite(low) || !std::isfinite(high) || low == high) return values;
  const double lo = std::min(low, high), hi = std::max(low, high);
  if (linear || lo <= 0) {
    for (int k = 1; k < kSurfaceScaleDivisions; ++k) values.push_back(low + k * (high - low) / kSurfaceScaleDivisions);
    return values;
  }
  // The margins of 1e-9 drop ticks that fall on the box's own edges, rounding included.
  for (const LogTick& t : LogTicks(lo, hi, minorLogAll, minorLog25, false))
    if (t.line && t.value > lo * (1 + 1e-9) && t.value < hi * (1 - 1e-9)) values.push_back(t.value);
  return values;
}

}  // namespace qv
