#pragma once
// One curve row of the analysis limits (LimitsRow): what to plot or print (X and Y
// expressions), where (plot group, ranges, grids), and how (curve style, number formats,
// chart type), plus the run selection a plot panel copies. Rows are plain values; the
// analysis document keeps one array of them per analysis kind.
#include <array>
#include <cstdint>
#include <string>

#include "core/key_writers.h"
#include "core/number_format.h"

namespace qv {

// The four number formats and four scale texts of a row, copied as one block.
struct XYFormatPair {
  NumberFormat scaleX, scaleY, valueX, valueY;
  std::string scaleFactorX, scaleFactorY, scaleUnitsX, scaleUnitsY;
};

// A row's run selection (which temperature, Monte Carlo and stepping cases it shows),
// copied as one block into a plot panel.
inline constexpr int kSelectionSteppingCases = 20;
struct PlotSpec {
  std::int32_t temperatureCase = 0;
  std::int32_t monteCarloCase = 0;
  std::array<std::int32_t, kSelectionSteppingCases> steppingCases{};
  std::string title;        // cleared whenever the row's X or Y expression changes
  std::int32_t pointCount = 0;
  std::int32_t saveActualData = 0;
  std::int32_t checked = 0;
};

// Bits of LimitsRow::options.
inline constexpr std::uint16_t kRowMadeByPlot = 0x10;        // (second flag byte 0x10)
inline constexpr std::uint16_t kRowNumericOutput = 0x20;     // the curve goes into the numeric output
// The axis bits mean "linear": the analysis document's default rows, the SPICE text's
// rows and the panels built from rows all read them so (a row without them is
// logarithmic on that axis).
inline constexpr std::uint16_t kRowLinearX = 0x40;           // X axis linear
inline constexpr std::uint16_t kRowLinearY = 0x80;           // Y axis linear
inline constexpr std::uint16_t kRowGroupFromText = 0x1000;   // plot group given by a .PLOT statement

inline constexpr int kDefaultCurveStyles = 10;

// What a new row takes from the plot preferences: the default formats, the slope
// calculation and the ten default curve styles (DefaultCurveStyleTable). Filled by the
// preferences at start-up; until then plain defaults.
struct LimitsRowDefaults {
  XYFormatPair formats;
  std::int32_t slopeCalculation = 0;
  std::array<CurveStyle, kDefaultCurveStyles> curveStyles;
  // The default curve styles of performance and FFT windows.
  std::array<CurveStyle, kDefaultCurveStyles> performanceCurveStyles;
  std::array<CurveStyle, kDefaultCurveStyles> fftCurveStyles;
};
LimitsRowDefaults& LimitsDefaults();

// Curve n (from 0) of a plot, performance or FFT window: style n mod 10 of the window
// kind's default table, with the style word cleared (performance and FFT curves also lose
// the rainbow flag).
void SetDefaultPlotStyle(CurveStyle& style, int n);
void SetDefaultPerformanceStyle(CurveStyle& style, int n);
void SetDefaultFftStyle(CurveStyle& style, int n);

// The electrical types a DC sweep can take as its input: the independent and function
// sources ("ISpice", "Pulse source", "User source", "Sine source", "VSpice", "NFI", "NFV").
bool IsSweepableSourceType(int electricalType);

// A number format without a specifier (rows are allocated with these).
NumberFormat EmptyNumberFormat();
inline bool IsEmptyFormat(const NumberFormat& format) { return format.specifier[0] == '\0'; }

struct LimitsRow {
  CurveStyle style;   // text colour, line colour, line width, style word, pattern, rainbow,
                      // data point style, curve symbol
  XYFormatPair formats{EmptyNumberFormat(), EmptyNumberFormat(), EmptyNumberFormat(),
                       EmptyNumberFormat(), {}, {}, {}, {}};
  std::string xExpression;
  std::string yExpression;
  std::string xRange;          // high[,low], "Auto", "AutoAlways", "TMAX,TMIN" ...
  std::string yRange;
  char plotGroup = '\0';       // "1".."9": the plot panel group; '\0' or ' ': not plotted
  std::int32_t aliasId = -1;   // positive and unique among the kind's rows once assigned
  std::string xGrid, yGrid, xBoldGrid, yBoldGrid;
  std::uint16_t options = 0;
  std::int32_t slopeCalculation = 0;
  std::int32_t chartType = 0;  // 0 rectangular, 1 polar, 2 Smith chart
  std::int32_t showDataPoints = 0;
  std::int32_t showDataPointLabelsY = 0;
  std::string dataPoints;
  std::string smithScaleFactor = "1";
  PlotSpec selection;

  // The state of a new row: curve style zero except line width 1, data point style 3
  // and curve symbol -1; the preferences' formats; texts empty; no group; alias id -1;
  // Smith scale factor "1"; everything else 0.
  void Init();
  // Drops the texts (the row keeps its formats and flags).
  void Free();
  // Copies every field of other; copying a row onto itself or from null does nothing.
  void CopyFrom(const LimitsRow* other);
  // The slope calculation of the preferences and curve style n mod 10, style word 0.
  void SetDefaultStyle(int n);
  // Empty value and scale formats of X and Y take the preferences' formats; true when
  // any was filled.
  bool FillMissingFormats();

  bool IsPlotted() const { return plotGroup >= '1' && plotGroup <= '9'; }
};

}  // namespace qv
