#pragma once
// PlotPanel: one plotted curve, built before every run from a limits row (or one curve of
// a derived window): its compiled X and Y expressions, axis ranges and formats, the data
// extent of what was stored, and where its points lie in the run store (data columns,
// last point index, first and last index of every branch). The layout's results (pixel
// mapping, rectangles) and the cursors are plain data here; drawing is window code.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/limits_row.h"
#include "core/key_writers.h"
#include "expr/compiled_expression.h"
#include "expr/evaluator.h"
#include "plot/panel_layout.h"
#include "sweep/imported_curves.h"

namespace qv {

// Bits of PlotPanel::flags.
inline constexpr std::uint32_t kPanelNumericOutput = 0x1;
inline constexpr std::uint32_t kPanelPlotted = 0x4;

// Scale modes of an axis.
inline constexpr int kScaleFixed = -1;
inline constexpr int kScaleAuto = -2;
inline constexpr int kScaleAutoOnce = -3;

// Plot types.
inline constexpr int kPlotRectangular = 0;
inline constexpr int kPlotPolar = 1;
inline constexpr int kPlotSmith = 2;

inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;

// Usage bits of compiled expressions that the panels read.
inline constexpr std::uint32_t kUsageFftFamily = 0x80000;
inline constexpr std::uint32_t kUsageFirstPointGiven = 0x200000;
inline constexpr std::uint32_t kUsageDigital = 0x400000;
inline constexpr std::uint32_t kUsage2Transformed = 0x40;

// Data extent slots.
enum DataExtentSlot : int { kExtentXMax = 0, kExtentYMax, kExtentXMin, kExtentYMin, kExtentInsideMax, kExtentInsideMin };

struct PlotPanel {
  CurveStyle style{};
  XYFormatPair formats{};
  int hidden = 0;
  int skipNextStore = 0;   // one-shot: the next point is not stored
  int hasData = 0;
  int pending = 0;         // a point held back by the display-every count
  double plotValue[2] = {0, 0};         // X and Y of the current point
  double expressionValues[4] = {0, 0, 0, 0};  // X re, X im, Y re, Y im
  double lastStoredX = 0;
  std::int64_t lastDigitalState = -1;  // digital curves: the state last stored; -1 stores the next one
  double span[2] = {0, 0};
  double low[2] = {0, 0};
  double high[2] = {0, 0};
  double gridStep[2] = {0, 0};
  double boldGridStep[2] = {0, 0};
  std::string impedanceText = "1";
  double impedance = 1.0;
  double limitScales[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // per axis: low, high, step, second step
  double dataExtent[6] = {-1e200, -1e200, 1e200, 1e200, -1e200, 1e200};
  int xMaxIndex = 0, xMinIndex = 0;
  std::uint32_t flags = 0;
  int limitsRow = -1;
  int alias = 0;
  std::string xText, yText;  // the expressions; the Y text names the curve
  int scaleMode[2] = {kScaleFixed, kScaleFixed};
  int linear[2] = {1, 1};
  int plotGroup = 0;        // layout position (compacted 1..n)
  int plotGroupNumber = 0;  // group digit of the row (1..9)
  int plotType = kPlotRectangular;
  int slopeUnit = 0;
  CompiledExpression xExpression, yExpression;
  // Imported curves of the X and Y expressions (IMPORT, CURVEX ...) and the records their
  // tokens read, in call order; read at every branch, interpolated at every point.
  std::vector<ImportedCurve> importCurves[2];
  std::vector<ImportRecord> importRecords[2];
  int digital = 0;          // the Y expression is digital
  int busWidth = 0;
  int xColumn = -1, yColumn = -1;
  int acColumns[6] = {-1, -1, -1, -1, -1, -1};  // X re, X value, Y value, X im, Y re, Y im
  int xLetter = 0, yLetter = 0;  // 'T' or 'F' for the bare time or frequency variable
  int firstPlottedPoint = 0;
  int lastPoint = -1;       // newest stored point; -1 none
  std::vector<int> branchStarts, branchEnds;
  int unitIndex[2] = {-1, -1};  // automatic unit rows (-1 none)
  PlotSpec branchChoice{};
  // Numeric output: the column is printed (its expression is not an earlier column) and
  // its width, kept for the whole run.
  int uniqueColumn[2] = {0, 0};
  int columnWidth[2] = {0, 0};
  // Whole-waveform Y expressions record their operands here point by point; the curve is
  // computed from them at the end of each branch.
  WaveformColumns waveform;
  int differenceReported = -1;  // the last point the difference-error check has passed
  // The window side's data: layout and mapping, cursors, normalization, point labels.
  PanelLayout layout;
  PanelCursor cursors[2];
  double normalizeValue = 0.0;  // 0: not normalized
  int normalizeSubtract = 0;    // normalized by subtraction (a dB curve)
  int normalizeCommand = 0;     // the command that normalized it
  PointLabels pointLabels;

  // Maximum trackers -1e200, minimum trackers +1e200.
  void ResetDataExtent();
  // Folds the current plot values into the extent (pointIndex: the stored index).
  void UpdateDataExtent(int pointIndex, int branchPointIndex);
  bool IsPlotted() const { return (flags & kPanelPlotted) != 0; }
  // Computed for the numeric output only, or hidden: not drawn.
  bool Skipped() const { return !IsPlotted() || hidden == 1; }
  bool FeedsNumericOutput() const { return (flags & kPanelNumericOutput) != 0; }
  // The Y expression uses the FFT family or is shown transformed.
  bool IsTransformed() const {
    return (yExpression.usage & kUsageFftFamily) || (yExpression.usage2 & kUsage2Transformed);
  }
  // Shown transformed: X is F in a transient (or distortion) or T in an AC analysis.
  bool IsFourierDomain(int analysisKind) const;
  // Interpolation flags: 1 when the first axis (X, or Y with swap) is logarithmic, 2 the other.
  int GetInterpolationFlags(bool swap) const;
  // Popsicle for FFT-family curves unless a series or residue form, else normal.
  void ResolveCurveKind();
  // Evaluates the impedance text; a bad text or a value not above 0 gives "1" and 1.0.
  void UpdateImpedance();
  // The scale-factor text, unit text and value format of an axis.
  const std::string& ScaleFactorText(int axis) const { return axis == kAxisX ? formats.scaleFactorX : formats.scaleFactorY; }
  const std::string& UnitsText(int axis) const { return axis == kAxisX ? formats.scaleUnitsX : formats.scaleUnitsY; }
  NumberFormat& ValueFormat(int axis) { return axis == kAxisX ? formats.valueX : formats.valueY; }
  NumberFormat& ScaleFormat(int axis) { return axis == kAxisX ? formats.scaleX : formats.scaleY; }
  // Both formats of the axis choose their scale for the range, or take the factor of an
  // explicit scale-factor text.
  void UpdateAxisFormats(int axis);
  // Scale letter and unit of an axis ("mV"); empty parts are left out.
  std::string GetUnitText(int axis) const;
  // A value as the axis shows it: the value format with the axis's scale, or the state
  // text of a digital Y. On a log axis the stored zero (1e-50) reads "-INF".
  std::string FormatAxisValue(int axis, double value) const;
};

// True when two tokens have the same opcode and operand (the random-value codes 169 to
// 171 compare equal whatever their operands).
bool SameToken(const ExpressionToken& a, const ExpressionToken& b);
// True when two compiled expressions have the same tokens (SameToken one by one).
bool SameCompiledExpression(const CompiledExpression& a, const CompiledExpression& b);
// A hash that is equal for expressions SameCompiledExpression finds the same.
std::size_t HashCompiledExpression(const CompiledExpression& e);

}  // namespace qv
