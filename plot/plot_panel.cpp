/*
 * Keeps the per-curve bookkeeping of a plot and turns its values into axis text. After
 * ResetDataExtent, UpdateDataExtent folds in the current plotValue pair point by point, reading
 * low, high and scaleMode to decide which values count as inside the range. UpdateAxisFormats then
 * derives the scale factors and suffix letters from low and high, and GetUnitText and
 * FormatAxisValue read what it left in the value formats, so it has to run again after a range,
 * plot type or scale-factor text changes. The token comparison and the hash at the end work on
 * compiled expressions alone and must agree with each other.
 */
#include "plot/plot_panel.h"

#include <algorithm>
#include <cmath>

#include "analysis/numeric_output_curves.h"
#include "core/digital_text.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// FormatAxisValue compares with this exactly, so a stored zero has to be this very double to read
// as "-INF".
constexpr double kStoredLogZero = 1e-50;
constexpr int kCurveNormal = 0;
constexpr int kCurvePopsicle = 1;

// Fourier series and residue operations (FS, RES and their relatives).
bool IsSeriesOrResidueForm(const CompiledExpression& expression) {
  for (const ExpressionToken& t : expression.tokens)
    if (t.opcode == 54 || (t.opcode >= 74 && t.opcode <= 76)) return true;
  return false;
}

// Both SameToken and HashCompiledExpression ask this; if only one of them skipped the operands,
// equal expressions could get different hashes.
bool OperandFree(int opcode) { return opcode >= 169 && opcode <= 171; }

// A scale-factor text without a factor (a row whose preferences left it empty) lets the
// format choose its own scale, as "Auto" does.
bool IsAutoScale(const std::string& text) { return text.empty() || EqualNoCase(text, "Auto"); }

}  // namespace

void PlotPanel::ResetDataExtent() {
  // Each maximum starts below and each minimum above ordinary data, so the first point replaces
  // both. An extent that received no point is recognisable by its maximum lying below its minimum.
  dataExtent[kExtentXMax] = dataExtent[kExtentYMax] = dataExtent[kExtentInsideMax] = -1e200;
  dataExtent[kExtentXMin] = dataExtent[kExtentYMin] = dataExtent[kExtentInsideMin] = 1e200;
}

void PlotPanel::UpdateDataExtent(int pointIndex, int branchPointIndex) {
  // The test uses the index within the branch, so the leading points of every branch are left out,
  // while the indices recorded below are those of the stored point.
  if (branchPointIndex < firstPlottedPoint) return;
  const double x = plotValue[kAxisX], y = plotValue[kAxisY];
  if (x > dataExtent[kExtentXMax]) {
    dataExtent[kExtentXMax] = x;
    xMaxIndex = pointIndex;
  }
  if (x < dataExtent[kExtentXMin]) {
    dataExtent[kExtentXMin] = x;
    xMinIndex = pointIndex;
  }
  // The old extreme is the first argument on purpose: with a NaN as the second, std::max and
  // std::min return the first, so an undefined value leaves the extent alone.
  dataExtent[kExtentYMax] = std::max(dataExtent[kExtentYMax], y);
  dataExtent[kExtentYMin] = std::min(dataExtent[kExtentYMin], y);
  // With exactly one automatic axis, its values inside the other axis's range.
  const bool xAuto = scaleMode[kAxisX] == kScaleAuto, yAuto = scaleMode[kAxisY] == kScaleAuto;
  // With both axes automatic there is no given range to be inside of, and with neither there is
  // nothing to scale, so the inside slots stay as they were.
  if (xAuto == yAuto) return;
  const int other = xAuto ? kAxisY : kAxisX;
  const double v = plotValue[other];
  // The second half accepts an axis that runs backwards, with low above high. With X automatic and
  // Y given as 0 to 5, the point (3, 7) widens the X extent but not the inside one, while (3, 4)
  // widens both.
  if ((v >= low[other] && v <= high[other]) || (v <= low[other] && v >= high[other])) {
    const double own = plotValue[xAuto ? kAxisX : kAxisY];
    dataExtent[kExtentInsideMax] = std::max(dataExtent[kExtentInsideMax], own);
    dataExtent[kExtentInsideMin] = std::min(dataExtent[kExtentInsideMin], own);
  }
}

bool PlotPanel::IsFourierDomain(int analysisKind) const {
  if (!IsTransformed()) return false;
  if (analysisKind == 0 || analysisKind == 3) return xLetter == 'F';
  if (analysisKind == 1) return xLetter == 'T';
  return false;
}

int PlotPanel::GetInterpolationFlags(bool swap) const {
  // The flags go by position and not by axis: with a logarithmic X and a linear Y the result is 1,
  // and with swap it is 2.
  const int first = swap ? kAxisY : kAxisX, second = swap ? kAxisX : kAxisY;
  return (linear[first] ? 0 : kInterpolateLogX) | (linear[second] ? 0 : kInterpolateLogY);
}

void PlotPanel::ResolveCurveKind() {
  style.curveStyle = (yExpression.usage & kUsageFftFamily) && !IsSeriesOrResidueForm(yExpression) ? kCurvePopsicle
                                                                                                 : kCurveNormal;
}

void PlotPanel::UpdateImpedance() {
  MessageId error = kMsgOk;
  const double value = EvaluateNumberText(impedanceText.c_str(), &error);
  // Written as a negated comparison so that a NaN is rejected along with zero and negative values.
  // The text is reset together with the number, so the two keep matching.
  if (error || !(value > 0.0)) {
    impedanceText = "1";
    impedance = 1.0;
  } else {
    impedance = value;
  }
}

void PlotPanel::UpdateAxisFormats(int axis) {
  NumberFormat& scale = ScaleFormat(axis);
  NumberFormat& value = ValueFormat(axis);
  if (plotType == kPlotRectangular || axis == kAxisX) {
    // The larger magnitude of the two ends sets the scale for both formats, so a range of -0.02 to
    // 0.005 is scaled for 0.02 and tick labels and values share one suffix.
    const double reference = std::max(std::fabs(low[axis]), std::fabs(high[axis]));
    scale.ChooseScale(reference);
    value.ChooseScale(reference);
  } else {
    for (NumberFormat* f : {&scale, &value}) {
      f->scaleFactor = 1.0;
      f->suffixLetter = 0;
    }
  }
  const std::string& text = ScaleFactorText(axis);
  // For "None" the scale chosen above stays in the formats; FormatAxisValue suppresses the suffix
  // and GetUnitText leaves the letter out.
  if (IsAutoScale(text) || EqualNoCase(text, "None")) return;
  double factor = 1.0;
  ParseScaleSuffix(&factor, text.c_str());
  int letter = text.empty() ? 0 : text[0];
  // The letter alone tells mega from milli: "MEG" in either case becomes 'M', and a single "M" or
  // "m" becomes 'm'. GetUnitText relies on this when it turns 'M' back into "MEG".
  if (EqualNoCase(text, "MEG")) letter = 'M';
  else if (EqualNoCase(text, "m")) letter = 'm';
  for (NumberFormat* f : {&scale, &value}) {
    // The format holds the reciprocal of the suffix's value: a factor of 0.001 is kept as 1000,
    // which turns 0.005 into 5.
    f->scaleFactor = 1.0 / factor;
    f->suffixLetter = letter;
    f->outOfSuffixRange = 0;
  }
}

std::string PlotPanel::GetUnitText(int axis) const {
  const std::string& scaleText = ScaleFactorText(axis);
  const NumberFormat& format = axis == kAxisX ? formats.valueX : formats.valueY;
  std::string scalePart;
  // A digital Y shows states instead of scaled numbers, so it gets no scale letter, though its
  // unit is still added.
  if (!EqualNoCase(scaleText, "None") && !(axis == kAxisY && digital)) {
    if (IsAutoScale(scaleText)) {
      if (format.suffixLetter == 'M') scalePart = "MEG";
      else if (format.suffixLetter) scalePart = std::string(1, static_cast<char>(format.suffixLetter));
    } else {
      scalePart = scaleText;
    }
  }
  const std::string& unitText = UnitsText(axis);
  std::string unitPart;
  if (EqualNoCase(unitText, "Auto")) {
    // The row is -1 when no automatic unit was found; the text then consists of the scale part
    // alone.
    const int row = unitIndex[axis];
    if (row >= 0 && row < kUnitNameCount) unitPart = UnitNameTable[row].name;
  } else if (!EqualNoCase(unitText, "None")) {
    unitPart = unitText;
  }
  return scalePart + unitPart;
}

std::string PlotPanel::FormatAxisValue(int axis, double value) const {
  if (axis == kAxisY && digital)
    return GetNodeStateText(yExpression.usage2, static_cast<std::uint32_t>(ClampToUnsigned(value)), busWidth);
  // Axis 2 borrows the Y format but is always printed without a suffix. It also passes by the
  // digital test above, so a digital curve gives a plain number there.
  const int formatAxis = axis == 2 ? kAxisY : axis;
  if (formatAxis >= 0 && formatAxis <= 1 && !linear[formatAxis] && value == kStoredLogZero) return "-INF";
  const NumberFormat& format = formatAxis == kAxisX ? formats.valueX : formats.valueY;
  // Engineering suffixes only on the value axes of rectangular plots that allow them.
  const bool plain = axis == 2 || plotType != kPlotRectangular || EqualNoCase(ScaleFactorText(formatAxis), "None");
  char text[80];
  format.FormatValue(text, sizeof text, value, 0, plain ? kFormatNoSuffix : 0);
  return text;
}

bool SameToken(const ExpressionToken& s, const ExpressionToken& t) {
  if (s.opcode != t.opcode) return false;
  if (OperandFree(s.opcode)) return true;
  return s.cell[0] == t.cell[0] && s.cell[1] == t.cell[1] && s.pointer == t.pointer && s.index == t.index;
}

std::size_t HashCompiledExpression(const CompiledExpression& e) {
  // Starting from the token count and folding every value into the running hash makes the result
  // depend on token order, as the comparison does. Pointers are hashed by address, so a hash means
  // nothing outside the running process.
  std::size_t h = e.tokens.size();
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  for (const ExpressionToken& t : e.tokens) {
    mix(static_cast<std::size_t>(t.opcode));
    if (OperandFree(t.opcode)) continue;
    // + 0.0 makes -0 hash as 0, which compares equal to it.
    mix(std::hash<double>{}(t.cell[0] + 0.0));
    mix(std::hash<double>{}(t.cell[1] + 0.0));
    mix(std::hash<const void*>{}(t.pointer));
    mix(static_cast<std::size_t>(t.index));
  }
  return h;
}

bool SameCompiledExpression(const CompiledExpression& a, const CompiledExpression& b) {
  // The count has to be checked first, because the loop indexes both token lists with the length
  // of the first.
  if (a.tokens.size() != b.tokens.size()) return false;
  for (std::size_t i = 0; i < a.tokens.size(); ++i)
    if (!SameToken(a.tokens[i], b.tokens[i])) return false;
  return true;
}

}  // namespace qv
