#pragma once
// Grid lines and scale labels of plot axes, and the geometry of Smith and polar charts:
// where lines go (linear steps with bold multiples, decades and minor lines of log axes),
// which labels are shown and where their boxes stand, computed from the panel's ranges,
// mapping and the plot font's measures. The window code only draws what this gives.
#include <string>
#include <string_view>
#include <vector>

#include "core/key_writers.h"
#include "plot/analysis_doc.h"

namespace qv {

// The measures of the plot font (the layout may make it smaller).
class PlotTextMeasure {
 public:
  virtual ~PlotTextMeasure() = default;
  virtual int TextWidth(std::string_view text) const = 0;
  virtual int LineHeight() const = 0;  // text height plus external leading
  virtual int MaxCharWidth() const = 0;
  virtual int FontHeight() const = 0;  // the working font's height (negative: pixels)
  virtual void SetFontHeight(int height) = 0;
};

// View option bits of an analysis kind's option word.
inline constexpr int kViewDataPoints = 0x1;
inline constexpr int kViewRuler = 0x2;
inline constexpr int kViewTokens = 0x4;
inline constexpr int kViewXGrid = 0x8;
inline constexpr int kViewYGrid = 0x10;
inline constexpr int kViewMinorLog = 0x20;
inline constexpr int kViewBaseline = 0x10000;

struct GridLine {
  double value = 0.0;
  bool bold = false;
};

// The grid lines of a linear axis (values; the drawing leaves out lines on the edges).
// Without a major step, or with static grids, the span in `divisions` equal parts from low.
std::vector<GridLine> LinearGridLines(double low, double high, double step, double boldStep, int divisions,
                                      bool staticGrids, int pixelLength);

// One value of the walk along a log axis: 1, 2 ... 9 times each decade.
struct LogTick {
  double value = 0.0;
  bool decadeStart = false;  // a decade begins here (or the last value before high)
  bool line = false;         // a grid line is drawn
  bool label = false;        // a label is shown
};
std::vector<LogTick> LogTicks(double low, double high, bool minorAll, bool minor25, bool labelAllMinor);

// A scale label: its value, text and box in device pixels.
struct ScaleLabel {
  double value = 0.0;
  std::string text;
  RectValue box;
  bool decadeStart = false;
};

// What the label placement needs besides the panel.
struct LabelContext {
  int drawRight = 0;      // right edge of the drawing rectangle
  bool staticGrids = false;
  bool minorLog = false, minorLog25 = false, labelAllMinor = false;
};

// A number's decimals without their trailing zeros ("15.000" 15, "632.100m" 632.1m).
std::string TrimLabelZeros(std::string text);
// The text of a label value in the axis's scale-label format (log axes: each value with
// its own engineering suffix), trailing decimal zeros left out.
std::string ScaleLabelText(const PlotPanel& panel, int axis, double value);
// The labels of a linear or log axis. Measuring (draw false) needs no mapping and gives
// only texts and widths; drawing places the boxes and leaves out overlapping labels.
std::vector<ScaleLabel> AxisScaleLabels(const CAPDoc& doc, const PlotPanel& panel, int axis,
                                        const PlotTextMeasure& text, const LabelContext& context, bool draw);
// The widest label.
int WidestLabel(const std::vector<ScaleLabel>& labels, const PlotTextMeasure& text);

// ---- Smith and polar charts
// Smith resistance circles (0 is the outer circle) and reactance arcs.
inline constexpr double kSmithResistances[] = {0, 0.2, 0.5, 1, 2, 5, 10};
inline constexpr double kSmithReactances[] = {0.2, 0.5, 1, 2, 3, 4, 5, 10};
inline constexpr int kPolarAngles[] = {0, 30, 60, 90, 120, 150};

// The value on a polar chart's outer circle: the largest magnitude of the stored curve
// (1 for a Smith chart; the kept value while the document's outer value is frozen).
double OuterCircleValue(const CAPDoc& doc, const PlotPanel& panel);
// The bounding box of the circle of constant resistance r.
RectValue ResistanceCircleRect(const PlotPanel& panel, double r);
// The arc of constant reactance x: its circle's box and its two end points, in the order
// an arc is drawn counterclockwise.
struct SmithArc {
  RectValue box;
  PointValue start, end;
};
SmithArc ReactanceArc(const PlotPanel& panel, double x);
// The device point of a reflection coefficient (or any complex value) on a chart panel.
PointValue ChartPoint(const PlotPanel& panel, double re, double im);
// The label text "%g" of a Smith value times the reference impedance, trimmed.
std::string SmithLabel(double value, double impedance);

// The baseline's device y (value 0 on a linear Y), or the plot bottom on a log Y.
int BaselineY(const PlotPanel& panel);

}  // namespace qv
