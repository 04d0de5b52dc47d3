/*
 * Converts between plot values and device pixels through a scale and an offset stored per axis in
 * the panel's layout. SetPanelMapping must run first: it derives both from the axis range and, for
 * a digital Y, uses the fresh mapping to place the curve's band. The forward conversions share one
 * exact formula and differ in clamping and digital handling; PixelToValue inverts that formula.
 */
#include "plot/value_mapping.h"

#include <cmath>

#include "core/digital_text.h"
#include "core/guarded_math.h"

namespace qv {
namespace {

constexpr double kIntLowest = -2147483648.0;
constexpr double kIntHighest = 2147483647.0;
// ValueToPixel keeps 1000 units of headroom for the arithmetic of the drawing code.
constexpr double kHeadroomLowest = -2147482648.0;
constexpr double kHeadroomHighest = 2147482647.0;
constexpr std::uint32_t kBusDisplayBits = 0x13800000;
constexpr int kStrengthBits = 0x1F8;  // bits 3 to 8 of a state code

}  // namespace

int RoundToPixel(double value, double lowest, double highest) {
  // NaN is caught first because it passes both range tests below and has no integer value.
  // Afterwards -2.5 gives ceil(-3.0) = -3, and 2.5 gives 3.
  if (std::isnan(value)) return 0;
  if (value < lowest) value = lowest;
  if (value > highest) value = highest;
  return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

bool IsBusDisplay(const PlotPanel& panel) { return (panel.yExpression.usage2 & kBusDisplayBits) != 0; }

char DigitalLevel(int code) {
  if ((code & kStrengthBits) == 0) return 'Z';
  return DigitalStateChar(code & 7);
}

double ValueToPixelExact(const PlotPanel& panel, int axis, double value) {
  const double scale = panel.layout.pixelScale[axis], offset = panel.layout.pixelOffset[axis];
  if (panel.linear[axis]) return value * scale + offset;
  if (value == 0.0) return offset;
  return SafeLog10(value) * scale + offset;
}

int ValueToPixel(const PlotPanel& panel, int axis, double value) {
  return RoundToPixel(ValueToPixelExact(panel, axis, value), kHeadroomLowest, kHeadroomHighest);
}

int MapValue(const PlotPanel& panel, int axis, double value, int previousState) {
  if (axis == kAxisY && panel.digital) {
    if (IsBusDisplay(panel)) return (panel.layout.bandBottom + panel.layout.bandTop) / 2;
    const double clamped = std::isnan(value) ? 0.0 : std::fmax(-2147483648.0, std::fmin(2147483647.0, value));
    const char state = DigitalStateChar(static_cast<int>(clamped) & 7);
    const char previous = DigitalStateChar(previousState & 7);
    if (state == '0' || state == 'R') return panel.layout.bandBottom;
    // X and Z have no edge of their own: code 4 after state 0 stays on the bottom edge, after
    // state 3 on the top.
    if ((state == 'X' || state == 'Z') && previous == '0') return panel.layout.bandBottom;
    return panel.layout.bandTop;
  }
  return RoundToPixel(ValueToPixelExact(panel, axis, value), kIntLowest, kIntHighest);
}

int MapPlotValue(const PlotPanel& panel, int axis, double value) {
  if (axis == kAxisY && panel.digital) {
    if (IsBusDisplay(panel)) {
      if (std::isnan(value) || value < 0) return 0;
      return static_cast<int>(static_cast<std::uint32_t>(std::fmin(value, 4294967295.0)));
    }
    // Written as a negated range test so that NaN also takes the fallback.
    if (!(value >= 0.0 && value < 512.0)) return 57;
    return static_cast<int>(value);
  }
  return MapValue(panel, axis, value, 0);
}

double PixelToValue(const PlotPanel& panel, int axis, double pixel) {
  const double scale = panel.layout.pixelScale[axis];
  const double v = scale == 0.0 ? 0.0 : (pixel - panel.layout.pixelOffset[axis]) / scale;
  return panel.linear[axis] ? v : SafePow10(v);
}

void SetPanelMapping(PlotPanel& panel, int axis, int pixelSpan, int pixelEdge, int rows, int earlierDigital) {
  PanelLayout& l = panel.layout;
  double low = panel.low[axis], high = panel.high[axis];
  if (panel.linear[axis]) {
    if (low == high) low = 0.0, high = 1.0;
    // For Y with range 0 to 10, span 200 and edge 20, the scale is 200 / -10 = -20 and the offset
    // 20 + 200 = 220, so 10 lands on 20 and 0 on 220.
    const double scale = axis == kAxisX ? -pixelSpan / (low - high) : pixelSpan / (low - high);
    l.pixelScale[axis] = scale;
    l.pixelOffset[axis] = pixelEdge - high * scale;
  } else {
    // The logarithm needs positive limits: high 100 with low 0 becomes 0.001 to 100, five decades.
    // Only the local copies change, not the panel's limits.
    if (high <= 0.0) high = 1e-4;
    if (low <= 0.0) low = high * 1e-5;
    if (low == high) high += 0.1;
    const double ratio = std::fabs(low / high);
    const double decades = ratio == 0.0 ? -50.0 : std::log10(ratio);
    const double scale = axis == kAxisX ? -pixelSpan / decades : pixelSpan / decades;
    const double h = std::fabs(high);
    l.pixelScale[axis] = scale;
    l.pixelOffset[axis] = pixelEdge - scale * (h == 0.0 ? -50.0 : std::log10(h));
  }
  panel.span[axis] = high - low;
  l.laidOut = true;
  if (axis == kAxisY && panel.digital) {
    const int r = rows < 1 ? 1 : rows;
    // With 10 rows the first digital curve has k = 9, so its band runs from 0.9 to 0.95 of the
    // span; each later curve sits one row lower.
    const int k = r - (1 + earlierDigital);
    const double span = panel.span[axis];
    const double bottom = ValueToPixelExact(panel, axis, low + (2.0 * k / (2.0 * r)) * span);
    const double top = ValueToPixelExact(panel, axis, low + ((2.0 * k + 1) / (2.0 * r)) * span);
    l.bandBottom = static_cast<int>(bottom - 1);
    l.bandTop = static_cast<int>(top - 1);
  }
}

}  // namespace qv
