/*
 * Gives a curve row its starting state, copies and empties it, and supplies its default style and
 * missing formats; it also tells which electrical types a DC sweep can drive. The defaults come
 * from one shared object behind LimitsDefaults and are copied into the row, so a later change of
 * them does not reach rows already set up.
 */
#include "analysis/limits_row.h"

#include "circuit/electrical_types.h"
#include "core/text_utils.h"

namespace qv {

LimitsRowDefaults& LimitsDefaults() {
  static LimitsRowDefaults defaults;
  return defaults;
}

NumberFormat EmptyNumberFormat() {
  NumberFormat format;
  // The empty specifier is the mark IsEmptyFormat tests for, and it lets FillMissingFormats tell
  // an unset format from a chosen one.
  format.specifier[0] = '\0';
  return format;
}

void LimitsRow::Init() {
  style = CurveStyle{0, 0, 1, 0, 0, 0, kDefaultPointStyle, -1};
  formats = LimitsDefaults().formats;
  xExpression.clear();
  yExpression.clear();
  xRange.clear();
  yRange.clear();
  plotGroup = '\0';
  aliasId = -1;
  xGrid.clear();
  yGrid.clear();
  xBoldGrid.clear();
  yBoldGrid.clear();
  options = 0;
  slopeCalculation = 0;
  chartType = 0;
  showDataPoints = 0;
  showDataPointLabelsY = 0;
  dataPoints.clear();
  smithScaleFactor.assign(1, '1');  // (assign: GCC 12 warns falsely on = "1")
  selection = PlotSpec{};
}

void LimitsRow::Free() {
  xExpression.clear();
  yExpression.clear();
  xRange.clear();
  yRange.clear();
  xGrid.clear();
  yGrid.clear();
  xBoldGrid.clear();
  yBoldGrid.clear();
  dataPoints.clear();
  // Here the factor becomes empty, not "1" as in a new row; Init brings the "1" back.
  smithScaleFactor.clear();
  selection.title.clear();
  formats.scaleFactorX.clear();
  formats.scaleFactorY.clear();
  formats.scaleUnitsX.clear();
  formats.scaleUnitsY.clear();
}

void LimitsRow::CopyFrom(const LimitsRow* other) {
  if (!other || other == this) return;
  *this = *other;
}

namespace {

const CurveStyle& StyleOf(const std::array<CurveStyle, kDefaultCurveStyles>& table, int n) {
  // The second modulo brings negative numbers into range, since % keeps the sign in C++: with ten
  // styles, 12 gives 2, and -3 gives -3, then 7.
  return table[static_cast<std::size_t>(((n % kDefaultCurveStyles) + kDefaultCurveStyles) % kDefaultCurveStyles)];
}

}  // namespace

void SetDefaultPlotStyle(CurveStyle& style, int n) {
  style = StyleOf(LimitsDefaults().curveStyles, n);
  style.reserved = 0;  // the style word
}

void SetDefaultPerformanceStyle(CurveStyle& style, int n) {
  style = StyleOf(LimitsDefaults().performanceCurveStyles, n);
  style.reserved = 0;
  style.rainbow = 0;
}

void SetDefaultFftStyle(CurveStyle& style, int n) {
  style = StyleOf(LimitsDefaults().fftCurveStyles, n);
  style.reserved = 0;
  style.rainbow = 0;
}

bool IsSweepableSourceType(int type) {
  // The type must pass this check before it is used as an index into ElectricalTypeTable.
  if (!IsValidElectricalType(type)) return false;
  static const char* const kSweepable[] = {"ISpice", "Pulse source", "User source", "Sine source",
                                           "VSpice", "NFI",          "NFV"};
  const char* name = ElectricalTypeTable[type].typeName;
  for (const char* s : kSweepable)
    if (name && EqualNoCase(name, s)) return true;
  return false;
}

void LimitsRow::SetDefaultStyle(int n) {
  slopeCalculation = LimitsDefaults().slopeCalculation;
  SetDefaultPlotStyle(style, n);
}

bool LimitsRow::FillMissingFormats() {
  const XYFormatPair& defaults = LimitsDefaults().formats;
  bool filled = false;
  auto fill = [&filled](NumberFormat& format, const NumberFormat& from) {
    // A format that has a specifier is left alone, so calling this again changes nothing. The
    // scale factor and unit texts are not filled.
    if (!IsEmptyFormat(format)) return;
    format = from;
    filled = true;
  };
  fill(formats.valueX, defaults.valueX);
  fill(formats.scaleX, defaults.scaleX);
  fill(formats.valueY, defaults.valueY);
  fill(formats.scaleY, defaults.scaleY);
  return filled;
}

}  // namespace qv
