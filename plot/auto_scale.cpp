// Automatic scales: axes whose range text asks for it take their range from the data
// stored so far, rounded to a nice scale, and their number formats follow the range (the
// numeric output prints values with those formats).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/limits_parse.h"
#include "core/number_text.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"
#include "plot/nice_scale.h"
#include "plot/log_axis.h"
#include "plot/run_state.h"

namespace qv {

const int NiceStepTable[kNiceStepCount] = {10, 12, 15, 16, 20, 25, 30, 40, 50, 60, 75, 80, 100, 120, 150};

int ChooseNiceScale(int n, double* firstOut, double first, double second, double* secondOut, double* stepOut) {
  double hi = first, lo = second;
  const bool swapped = first < second;
  if (swapped) std::swap(hi, lo);
  if (lo == hi) hi = lo == 0.0 ? 1.0 : lo + 0.1 * std::fabs(lo);
  const bool mirrored = hi <= 0.0;
  if (mirrored) {
    const double l = -hi, h = -lo;
    lo = l;
    hi = h;
  }
  n = std::max(n, 2);
  const double span = hi - lo;
  int m = n - 1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double raw = span / (m + 1);
    if (!(raw > 0.0) || !std::isfinite(raw)) return -1;
    double d = raw;
    while (d < 10.0) d *= 10.0;
    while (d > 100.0) d *= 0.1;
    const double scale = raw / d;
    int i = 0;
    while (i < kNiceStepCount - 1 && NiceStepTable[i] < d) ++i;
    for (int j = i; j < kNiceStepCount; ++j) {
      double step = NiceStepTable[j] * scale;
      if (stepOut) *stepOut = step;
      double start = std::floor(lo / step) * step;
      const double end = start + m * step;
      if (hi > end) continue;
      if (mirrored) start = -end;
      step *= m / (n - 1);
      if (stepOut) *stepOut = step;
      double low = start, high = start + n * step;
      if (swapped) std::swap(low, high);
      if (secondOut) *secondOut = low;
      if (firstOut) *firstOut = high;
      return 0;
    }
    m *= 2;
  }
  return -1;
}

void CG2DDoc::AutoScaleFromData(bool writeBack) {
  const PlotRunState& run = PlotRun();
  const bool activeRun = run.g_runActive && !run.g_runPaused;
  // Ranges from the data extent.
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    if (panel.hidden == 1) continue;
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      const int mode = panel.scaleMode[axis];
      if (mode != kScaleAuto && mode != kScaleAutoOnce) continue;
      if ((activeRun && axis == kAxisX) || (axis == kAxisY && panel.digital)) continue;
      const int other = 1 - axis;
      double high, low;
      if (mode == kScaleAuto && panel.scaleMode[other] != kScaleAuto && !panel.digital) {
        high = panel.dataExtent[kExtentInsideMax];
        low = panel.dataExtent[kExtentInsideMin];
      } else {
        high = panel.dataExtent[axis == kAxisX ? kExtentXMax : kExtentYMax];
        low = panel.dataExtent[axis == kAxisX ? kExtentXMin : kExtentYMin];
      }
      if (high < low) continue;  // nothing stored in the range
      if (low == high) {
        if (low == 0.0) low = -1.0, high = 1.0;
        else low *= 0.5, high *= 2.0;
      }
      panel.low[axis] = low;
      panel.high[axis] = high;
      panel.span[axis] = high - low;
    }
  }
  bool allHavePoints = true;
  for (auto& p : panels)
    if (p->IsPlotted() && p->lastPoint < 0) allHavePoints = false;
  if (allHavePoints) {
    for (auto& p : panels) {
      PlotPanel& panel = *p;
      for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        const int mode = panel.scaleMode[axis];
        if (mode != kScaleAuto && mode != kScaleAutoOnce) continue;
        if (RangeFromLimits(panel, axis) || (panel.digital && axis == kAxisY) || panel.low[axis] == panel.high[axis])
          continue;
        const bool linear = panel.linear[axis] != 0;
        double lo = panel.low[axis], hi = panel.high[axis];
        // A log axis shows positive values within 1e-50 .. 1e50; data that reach 0 (or
        // below) show five decades under their top as they are, not down to the floor of
        // the doubles (and not rounded out to decades of nothing).
        const bool reachesZero = !linear && !(std::min(lo, hi) > 1e-50);
        if (!linear) {
          LogAxisBounds(lo, hi);
          if (reachesZero) panel.low[axis] = lo, panel.high[axis] = hi;
          lo = std::log10(lo);
          hi = std::log10(hi);
        }
        double step = panel.gridStep[axis];
        const int divisions = axis == kAxisX ? plotFlags.xDivisions : plotFlags.yDivisions;
        if (!reachesZero && ChooseNiceScale(divisions, &hi, hi, lo, &lo, &step) == 0) {
          panel.low[axis] = linear ? lo : std::pow(10.0, lo);
          panel.high[axis] = linear ? hi : std::pow(10.0, hi);
        }
        if (linear) panel.gridStep[axis] = step;
        panel.span[axis] = panel.high[axis] - panel.low[axis];
      }
    }
    for (auto& p : panels) {
      PlotPanel& panel = *p;
      for (int axis = kAxisX; axis <= kAxisY; ++axis) {
        if (panel.scaleMode[axis] != kScaleAuto) continue;
        double& low = panel.low[axis];
        double& high = panel.high[axis];
        if (!panel.linear[axis]) LogAxisBounds(low, high);
        if (low == high) low -= 1.0, high += 1.0;
        panel.span[axis] = high - low;
        if (writeBack && probeState == 0) StoreRangeInLimitsRow(panel, axis);
        double* limit = &panel.limitScales[axis * 4];
        limit[0] = low;
        limit[1] = high;
        limit[2] = panel.gridStep[axis];
        limit[3] = panel.boldGridStep[axis];
      }
    }
  }
  for (auto& p : panels) {
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      p->UpdateAxisFormats(axis);
      if (!activeRun) p->scaleMode[axis] = kScaleFixed;
    }
  }
}

void CG2DDoc::StoreRangeInLimitsRow(const PlotPanel& panel, int axis) {
  if (panel.limitsRow < 0 || analysisKind < 0 || analysisKind >= kLimitsKindCount) return;
  auto& rows = limits.kinds[static_cast<std::size_t>(analysisKind)].rows;
  if (panel.limitsRow >= static_cast<int>(rows.size())) return;
  LimitsRow& row = rows[static_cast<std::size_t>(panel.limitsRow)];
  std::string& range = axis == kAxisX ? row.xRange : row.yRange;
  // A range the user left to the program stays so: the next run (or a switch to a log
  // axis) scales again from its own data instead of from this run's numbers.
  if (EqualNoCase(range, "AutoAlways") || EqualNoCase(range, "Auto")) return;
  char text[80];
  auto format = [&text](double value, int digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    CompactExponent(text);
    return std::string(text);
  };
  // Six digits, or as many more as keep the two ends apart: a range over a nearly flat
  // curve written as "x,x" would be refused as illegal by the next run.
  int digits = 6;
  while (digits < 17 && panel.low[axis] != 0.0 &&
         format(panel.high[axis], digits) == format(panel.low[axis], digits))
    ++digits;
  range = format(panel.high[axis], digits);
  if (panel.low[axis] != 0.0) {
    range += ",";
    range += format(panel.low[axis], digits);
  }
  std::string& grid = axis == kAxisX ? row.xGrid : row.yGrid;
  if (panel.gridStep[axis] != 0.0) {
    std::snprintf(text, sizeof text, "%g", panel.gridStep[axis]);
    CompactExponent(text);
    grid = text;
  } else {
    grid.clear();
  }
}

}  // namespace qv
