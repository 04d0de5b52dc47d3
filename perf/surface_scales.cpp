#include "perf/surface_scales.h"

#include <algorithm>
#include <cmath>

#include "plot/plot_grid.h"

namespace qv {

std::vector<SurfaceScaleText> SurfaceScaleLabels(double low, double high, bool linear, const NumberFormat& format,
                                                 bool minorLog25) {
  std::vector<SurfaceScaleText> out;
  if (!std::isfinite(low) || !std::isfinite(high)) return out;
  std::vector<double> values;
  if (linear || low <= 0 || high <= 0) {
    for (int k = 0; k <= kSurfaceScaleDivisions; ++k)
      values.push_back(k == kSurfaceScaleDivisions ? high : low + k * (high - low) / kSurfaceScaleDivisions);
  } else {
    for (const LogTick& t : LogTicks(std::min(low, high), std::max(low, high), false, minorLog25, false))
      if (t.label) values.push_back(t.value);
  }
  for (double v : values) {
    char text[64];
    out.push_back({v, format.FormatValue(text, sizeof text, v, 0, 0)});
  }
  return out;
}

}  // namespace qv
