/*
 * Turns a panel's ranges and steps into grid values, scale labels with pixel boxes, and the
 * circles and arcs of Smith and polar charts. Linear axes walk the multiples of a step, or divide
 * the span equally when there is no step or the grid is static; log axes get their labels from the
 * LogTicks walk. AxisScaleLabels formats each value with ScaleLabelText and, when drawing, places
 * it with PlaceLabel and thins out labels that collide. Drawing therefore needs the panel's layout
 * and mapping set beforehand, while measuring gives texts and widths without them. The chart
 * functions work from the circle centre and radius kept in the layout.
 */
#include "plot/plot_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/complex_math.h"
#include "core/guarded_math.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/text_utils.h"
#include "plot/stored_points.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

constexpr int kMaxLines = 20000;
constexpr int kMaxMeasuredLabels = 100;
// Relative tolerance at both ends of a log range. Multiplying decades by ten gathers rounding
// error, and without the slack a tick meant to equal low or high could be lost.
constexpr double kLogSlack = 1.000001;

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool Overlaps(const RectValue& a, const RectValue& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The first multiple of step at or above lo.
double FirstMultiple(double lo, double step) {
  const double q = lo / step;
  const double r = std::round(q);
  // A quotient within 1e-9 of a whole number counts as that number. Otherwise rounding noise such
  // as 3.0000000000001 would be raised to 4 and the line standing on lo would vanish.
  if (std::fabs(q - r) < 1e-9) return r * step;
  return std::ceil(q) * step;
}

bool IsMultiple(double value, double step) {
  const double q = value / step;
  return std::fabs(q - std::round(q)) < 1e-9;
}

// The box of a label (Part of the scale code: Y boxes right-aligned left of the plot, one
// label width further left per earlier shown scale of the group; X boxes centred under
// their value, kept inside the plot's left and the drawing's right edge).
RectValue PlaceLabel(const CAPDoc& doc, const PlotPanel& panel, int axis, int x, int y, int width,
                     const PlotTextMeasure& text, const LabelContext& context) {
  const PanelLayout& l = panel.layout;
  const int lineHeight = text.LineHeight();
  RectValue box;
  if (axis == kAxisY) {
    int earlier = 0;
    // Panels of one group share the plot's left edge, so each earlier panel with a visible Y scale
    // pushes this one a column outwards. With plot.left 100, a width of 30 and one earlier scale,
    // the box runs from 38 to 68.
    if (panel.plotGroup >= 1)
      for (int i : doc.GroupPanels(panel.plotGroup)) {
        if (&doc.Panel(i) == &panel) break;
        if (doc.Panel(i).layout.yScaleShown) ++earlier;
      }
    // The layout's common label width is preferred, since columns of differing widths would not
    // line up across the group. The label's own width serves until one is set.
    const int w = l.labelWidth > 0 ? l.labelWidth : width;
    box.right = l.plot.left - 2 - earlier * w;
    box.left = box.right - w;
    box.top = y;
  } else {
    box.left = x - width / 2;
    if (box.left + width > context.drawRight) box.left = context.drawRight - width;
    // The left limit is applied after the right one, so it wins when a label is too wide for both.
    if (box.left < l.plot.left) box.left = l.plot.left;
    box.right = box.left + width;
    box.top = l.plot.bottom + 1;
  }
  box.bottom = box.top + lineHeight;
  return box;
}

}  // namespace

std::vector<GridLine> LinearGridLines(double low, double high, double step, double boldStep, int divisions,
                                      bool staticGrids, int pixelLength) {
  std::vector<GridLine> lines;
  // Equal parts start at low and keep the axis direction: 0 to 10 in 5 divisions gives the six
  // values 0, 2 ... 10, and a reversed range gives them descending. At least one division is used,
  // which avoids dividing by zero.
  if (step == 0.0 || staticGrids) {
    const int n = std::max(divisions, 1);
    const double s = (high - low) / n;
    for (int k = 0; k <= n; ++k) lines.push_back({low + k * s, false});
    return lines;
  }
  step = std::fabs(step);
  const double lo = std::min(low, high), hi = std::max(low, high);
  const double first = FirstMultiple(lo, step);
  // The small addition keeps the last line when the quotient falls just short of a whole number,
  // such as 9.9999999999 for ten steps.
  const double countValue = std::floor((hi - first) / step + 1e-9);
  // The negated test also catches NaN. A step far too fine for the axis gives no lines at all: on
  // 400 pixels, more than 4000 steps. The check must precede the cast to int, which a huge value
  // would overflow.
  if (!(countValue >= 0) || countValue > kMaxLines || countValue > 10.0 * pixelLength) return lines;
  const int count = static_cast<int>(countValue);
  const double bold = std::fabs(boldStep);
  for (int k = 0; k <= count; ++k) {
    // Multiplying from the first value keeps rounding errors from adding up along the axis.
    const double v = first + k * step;
    // The value is nudged up before the remainder is taken, so one a hair below a bold multiple
    // wraps to nearly 0 instead of leaving almost a whole bold step. With step 1 and bold step 5,
    // the value 5 leaves about 1e-14 and is bold, while 6 leaves 1 and is not.
    const bool isBold = bold > 0 && std::fmod(std::fabs(v) + step * 1e-14, bold) < step * 1e-13;
    lines.push_back({v, isBold});
  }
  return lines;
}

std::vector<LogTick> LogTicks(double low, double high, bool minorAll, bool minor25, bool labelAllMinor) {
  std::vector<LogTick> ticks;
  // A log axis has no place for zero or negative ends, and NaN fails these tests too; the caller
  // gets an empty list.
  if (!(low > 0.0) || !(high > 0.0)) return ticks;
  if (low > high) std::swap(low, high);
  double decade = DecadeOf(low);
  const double top = high * kLogSlack;
  bool first = true;
  for (int guard = 0; guard < 100000; ++guard) {
    bool done = false;
    for (int m = 1; m <= 9; ++m) {
      const double v = m * decade;
      if (v > top) {
        done = true;
        break;
      }
      const double next = m < 9 ? (m + 1) * decade : 10 * decade;
      if (v < low / kLogSlack) continue;
      LogTick t;
      t.value = v;
      // The last tick before high is treated like a decade start, so the upper end gets a line and
      // a label without minor lines. For 1 to 50, the tick after 50 would be 60, so 1, 10 and 50
      // are marked.
      t.decadeStart = m == 1 || next > top;
      const bool m25 = minor25 && (m == 2 || m == 5);
      t.line = t.decadeStart || minorAll || m25 || first;
      t.label = t.decadeStart || (minorAll && labelAllMinor) || m25;
      // The first tick in range is labelled even in mid-decade, so a scale starting at 3 shows
      // where it begins.
      if (first && !t.label) t.label = true;
      first = false;
      ticks.push_back(t);
    }
    if (done) break;
    decade *= 10.0;
  }
  return ticks;
}

std::string TrimLabelZeros(std::string text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  // The digits end at the suffix or exponent, which is put back after trimming: "2.500K" becomes
  // "2.5K" and "1.000K" becomes "1K". Text without a point was returned above, so the zeros of
  // "100" survive.
  std::size_t end = point + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  std::size_t keep = end;
  while (keep > point + 1 && text[keep - 1] == '0') --keep;
  if (keep == point + 1) keep = point;  // no decimals left: no point either
  return text.substr(0, keep) + text.substr(end);
}

std::string ScaleLabelText(const PlotPanel& panel, int axis, double value) {
  const NumberFormat& format = axis == kAxisX ? panel.formats.scaleX : panel.formats.scaleY;
  char text[104];
  if (!panel.linear[axis]) {
    // Decades read best each with its own engineering suffix (10, 100, 1K ...).
    format.FormatValue(text, sizeof text, value, 0, 0);
    return TrimLabelZeros(text);
  }
  // With "None" the labels carry the scale letter; otherwise the axis title names the
  // scale and the labels show the scaled numbers alone.
  const bool none = EqualNoCase(panel.ScaleFactorText(axis), "None");
  format.FormatValue(text, sizeof text, value, none ? kFormatValueScaled : kFormatValueScaledNoSuffix, 0);
  return TrimLabelZeros(text);
}

std::vector<ScaleLabel> AxisScaleLabels(const CAPDoc& doc, const PlotPanel& panel, int axis,
                                        const PlotTextMeasure& text, const LabelContext& context, bool draw) {
  std::vector<ScaleLabel> labels;
  const PanelLayout& l = panel.layout;
  const int lineHeight = text.LineHeight();
  const int pixelLength = axis == kAxisX ? l.pixelWidth : l.pixelHeight;
  // Builds one label. When measuring, the box is just the text size at the origin, because pixel
  // positions may not exist yet.
  auto make = [&](double value, bool decadeStart) {
    ScaleLabel label;
    label.value = value;
    label.text = ScaleLabelText(panel, axis, value);
    label.decadeStart = decadeStart;
    const int width = text.TextWidth(label.text);
    if (draw) {
      double pixel = ValueToPixelExact(panel, axis, value);
      if (axis == kAxisY) {
        // A Y value at or beyond an edge is held to the plot before the box is centred on it, so
        // its label stays beside the axis.
        pixel = std::clamp(pixel, static_cast<double>(l.plot.top), static_cast<double>(l.plot.bottom));
        label.box = PlaceLabel(doc, panel, axis, 0, RoundToPixel(pixel, -1e9, 1e9) - lineHeight / 2, width, text, context);
      } else {
        label.box = PlaceLabel(doc, panel, axis, RoundToPixel(pixel, -1e9, 1e9), 0, width, text, context);
      }
    } else {
      label.box = RectValue{0, 0, width, lineHeight};
    }
    return label;
  };
  const double low = panel.low[axis], high = panel.high[axis];
  if (!panel.linear[axis]) {
    const std::vector<LogTick> ticks =
        LogTicks(low, high, context.minorLog, context.minorLog25, context.labelAllMinor);
    for (const LogTick& t : ticks) {
      if (!t.label) continue;
      ScaleLabel label = make(t.value, t.decadeStart);
      if (!labels.empty() && draw && labels.back().box == label.box) continue;
      labels.push_back(label);
    }
    // When the last labelled tick is not high itself, high gets its own label: a range ending at
    // 55 has its last tick at 50, so 55 is appended. The tolerance is relative because log values
    // span many magnitudes.
    const double hiValue = std::max(low, high);
    if (labels.empty() || std::fabs(labels.back().value - hiValue) > 1e-9 * hiValue)
      labels.push_back(make(hiValue, false));
    if (draw) {
      // Two pixels on both sides mean that labels less than four pixels apart horizontally count
      // as colliding.
      auto widened = [](RectValue r) {
        r.left -= 2, r.right += 2;
        return r;
      };
      std::vector<bool> removed(labels.size(), false);
      // The first pass lets decade starts remove their neighbours, and the second does the same
      // for the labels left. Decades thus win over minor values, and among equals the earlier
      // label wins. The appended high label is not a decade start and can give way.
      for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < labels.size(); ++i) {
          if (removed[i] || (pass == 0 && !labels[i].decadeStart)) continue;
          for (std::size_t j = 0; j < labels.size(); ++j)
            if (j != i && !removed[j] && Overlaps(widened(labels[i].box), widened(labels[j].box))) removed[j] = true;
        }
      std::vector<ScaleLabel> kept;
      for (std::size_t i = 0; i < labels.size(); ++i)
        if (!removed[i]) kept.push_back(labels[i]);
      labels.swap(kept);
    }
    // Thinning may leave fewer than two labels, too few to read a scale from, so the ends are put
    // back without another overlap test. Measuring adds them as well, so that the reserved width
    // covers them.
    if (labels.size() < 2 || !draw) {
      const double lo = std::min(low, high);
      bool haveLow = false, haveHigh = false;
      for (const ScaleLabel& label : labels) {
        haveLow = haveLow || label.value == lo;
        haveHigh = haveHigh || label.value == hiValue;
      }
      if (!haveLow) labels.insert(labels.begin(), make(lo, false));
      if (!haveHigh) labels.push_back(make(hiValue, false));
    }
    return labels;
  }
  const double step = std::fabs(panel.gridStep[axis]);
  if (step == 0.0 || context.staticGrids) {
    // Drawing asks the document for the panel's division count; measuring takes the configured
    // number, with 1 as the least.
    const int n = draw ? doc.DivisionCount(panel, axis)
                       : std::max(axis == kAxisX ? doc.plotFlags.xDivisions : doc.plotFlags.yDivisions, 1);
    const double span = high - low;
    for (int i = 0; i <= n; ++i) {
      double v = low + span * i / n;
      // Rounding can leave a tiny residue where the axis crosses zero, which would be formatted as
      // a meaningless small number.
      if (std::fabs(v) < 1e-10 * std::fabs(span)) v = 0.0;
      labels.push_back(make(v, false));
    }
    return labels;
  }
  const double lo = std::min(low, high), hi = std::max(low, high);
  // Values are added in ascending order, so comparing with the last kept label is enough. X labels
  // collide by horizontal extent, Y labels when their tops are closer than one line.
  auto overlapsPrevious = [&](const ScaleLabel& label) {
    if (!draw || labels.empty()) return false;
    const RectValue& p = labels.back().box;
    if (axis == kAxisX) return label.box.left < p.right && p.left < label.box.right;
    return std::abs(label.box.top - p.top) < lineHeight;
  };
  double first = FirstMultiple(lo, step);
  // A low end between multiples gets its own label first: with low 0.5 and step 1 the labels start
  // 0.5, 1, 2.
  if (!IsMultiple(lo, step)) labels.push_back(make(lo, false));
  const double nValue = std::floor((hi - first) / step + 1e-9);
  if (nValue < 0 || nValue > kMaxLines || (draw && nValue > 10.0 * pixelLength)) return labels;
  // Measuring needs a width rather than a full scale, so the walk is capped.
  const int n = draw ? static_cast<int>(nValue) : std::min(static_cast<int>(nValue), kMaxMeasuredLabels);
  for (int k = 0; k <= n; ++k) {
    const double v = first + k * step;
    if (v < lo - 1e-9 * step || v > hi + 1e-9 * step) continue;
    ScaleLabel label = make(std::fabs(v) < 1e-12 * step ? 0.0 : v, false);
    if (overlapsPrevious(label)) continue;
    labels.push_back(label);
  }
  // A high end between multiples is labelled last and gives way to a label already standing there.
  if (!IsMultiple(hi, step)) {
    ScaleLabel label = make(hi, false);
    const bool reached = draw && axis == kAxisX && !labels.empty() && labels.back().box.right > label.box.left;
    if (!reached && !overlapsPrevious(label)) labels.push_back(label);
  }
  return labels;
}

int WidestLabel(const std::vector<ScaleLabel>& labels, const PlotTextMeasure& text) {
  // The texts are measured again instead of reading the boxes, so the font set now counts. An
  // empty list gives 0.
  int widest = 0;
  for (const ScaleLabel& label : labels) widest = std::max(widest, text.TextWidth(label.text));
  return widest;
}

double OuterCircleValue(const CAPDoc& doc, const PlotPanel& panel) {
  if (panel.plotType != kPlotPolar) return 1.0;
  if (doc.outerValueFrozen) return panel.layout.outerValue;
  // Stays 1 when no stored point has a magnitude, so later scaling has a usable value. A nonzero
  // first point replaces it: magnitudes 0.3 and 0.5 give 0.5, not 1.
  double best = 1.0;
  bool first = true;
  ForEachStoredPoint(doc, panel.xColumn, panel.yColumn, 0, panel.lastPoint, [&](int, double re, double im) {
    const double m = std::hypot(re, im);
    if (first) {
      if (m != 0.0) best = m;
      first = false;
    } else if (m != 0.0) {
      best = std::max(best, m);
    }
    return true;
  });
  return best;
}

// On a unit chart this circle has its centre at r/(r+1) and radius 1/(r+1), so all of them touch
// the right end of the axis. With r = 1 and a chart radius of 100, the box runs from circleX to
// circleX + 100.
RectValue ResistanceCircleRect(const PlotPanel& panel, double r) {
  const double radius = panel.layout.circleRadius;
  // Keeps r = -1 from dividing by zero.
  const double sum = r + 1.0 == 0.0 ? 1e-12 : r + 1.0;
  const double k = 1.0 / sum;
  const int x = static_cast<int>(k * r * radius) + panel.layout.circleX;
  const double d = k * radius;
  const int cy = panel.layout.circleY;
  return RectValue{static_cast<int>(x - d), static_cast<int>(cy - d), static_cast<int>(x + d), static_cast<int>(cy + d)};
}

PointValue ChartPoint(const PlotPanel& panel, double re, double im) {
  return PointValue{MapValue(panel, kAxisX, re, 0), MapValue(panel, kAxisY, im, 0)};
}

SmithArc ReactanceArc(const PlotPanel& panel, double x) {
  const double radius = panel.layout.circleRadius;
  const int cx = panel.layout.circleX, cy = panel.layout.circleY;
  // The circle of reactance x is centred above or below the right end of the axis with radius
  // 1/|x|, so x must not be 0. For x = 2 and a chart radius of 100, b is 50 and the box spans cx +
  // 50 to cx + 150, 100 pixels high.
  const double b = radius / std::fabs(x);
  SmithArc arc;
  arc.box.left = cx + static_cast<int>(std::lround(radius - b));
  arc.box.right = cx + static_cast<int>(std::lround(radius + b));
  const int height = static_cast<int>(std::lround(2 * b));
  if (x >= 0) {
    arc.box.top = cy - height;
    arc.box.bottom = cy;
  } else {
    arc.box.top = cy;
    arc.box.bottom = cy + height;
  }
  // A resistance close to zero puts this end of the arc just inside the outer circle.
  ComplexNumber z{0.003, x}, g{};
  ImpedanceToReflection(g, z);
  const PointValue p = ChartPoint(panel, g.re, g.im);
  const PointValue axisEnd{cx + static_cast<int>(std::lround(radius)) - 2, cy};
  // Arcs for negative x mirror those above the axis, so the ends are swapped to keep the drawing
  // direction.
  if (x >= 0) {
    arc.start = p;
    arc.end = axisEnd;
  } else {
    arc.start = axisEnd;
    arc.end = p;
  }
  return arc;
}

std::string SmithLabel(double value, double impedance) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value * impedance);
  TrimNumberText(text);
  return text;
}

int BaselineY(const PlotPanel& panel) {
  // Zero has no position on a log axis.
  if (!panel.linear[kAxisY]) return panel.layout.plot.bottom;
  return ValueToPixel(panel, kAxisY, 0.0);
}

}  // namespace qv
