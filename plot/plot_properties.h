#pragma once
// The data of the 2D analysis window's Properties sheet, without windows: working and
// start copies of what the sheet edits of each plot panel and of the window's colours and
// fonts, the rules of the pages' edits (ranges, grids, log axes, plot groups, "Plot All"),
// writing a copy into the document (OK and Apply: the working copy; Cancel: the start
// copy), and the write-back into the kind's limits rows that keeps the edits in the
// circuit file.
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/message_id.h"
#include "core/key_writers.h"
#include "plot/analysis_doc.h"

namespace qv {

class CG2DDoc;

// What the sheet edits of one plot panel.
struct PanelProperties {
  std::string yText, xText;
  CurveStyle style{};
  int hidden = 0;
  int plotGroup = 0, plotGroupNumber = 0;
  double low[2] = {0, 0}, high[2] = {0, 0};
  double gridStep[2] = {0, 0}, boldGridStep[2] = {0, 0};
  int linear[2] = {1, 1};
  XYFormatPair formats{};  // the number formats, scale factor and unit texts of the axes
  int plotType = 0;        // 0 rectangular, 1 polar, 2 Smith chart (AC analyses)
  int slopeUnit = 0;       // slope calculation: 0 normal, 1 dB/octave, 2 dB/decade
  std::string impedanceText = "1";  // the Smith chart's scale factor
};

// What the sheet edits of the window.
struct WindowProperties {
  std::string titleTemplate;
  int autoTitle = 1;
  PlotFlagSet flags;
  int saveRangeEdits = 0;
  PlotColorSet colors;
  FontSpec textFont{}, trackerFont{}, dataPointFont{};
  int trackerBackground = 15, dataPointBackground = 15;
  int windowBackground = 15, selectColor = 12, selectBoxColor = 4;
  int cursorColorPrimary = 12, cursorColorSecondary = 9;
};

struct PlotProperties {
  WindowProperties window;
  std::vector<PanelProperties> panels;
};

// The document's present values for the kind (0 transient ... 3 distortion).
PlotProperties ReadPlotProperties(const CG2DDoc& doc, int kind);
// Writes the values into the document's panels and window settings of the kind; every
// panel's axis formats follow the new ranges.
void WritePlotProperties(const PlotProperties& values, CG2DDoc& doc, int kind);
// After OK: every panel with a limits row of the kind writes its curve style and plot
// group there, and its ranges, grids and log flags when "Save Range Edits" is on.
void WritePlotPropertiesToLimits(CG2DDoc& doc, int kind);

// ---- The pages' rules (curve is an index into values.panels)
// A range end: refused (false) when it equals the other end or when the axis is log and
// the value is not positive; the X ends are common to the curve's plot group.
bool SetRangeEnd(PlotProperties& values, int curve, int axis, bool high, double value);
// The grid spacing: its absolute value, raised to 1 % of the range when not zero.
void SetGridSpacing(PlotProperties& values, int curve, int axis, double value);
// Log on or off for the whole plot group; log turns ends at or below 0 into 1e-6 (low)
// and 1e-5 (high).
void SetLogAxis(PlotProperties& values, int curve, int axis, bool log);
// The line colour of the curve, or of every curve when curve is -1 ("Plot All").
void SetCurveColor(PlotProperties& values, int curve, int colorIndex);
// The curves of the plot group of `curve` (itself included).
std::vector<int> CurvesOfGroup(const PlotProperties& values, int curve);

}  // namespace qv

namespace qv {

// Writing a curve's branch into a user waveform file is the application's
// (SaveCurveToUserFile); the Save Curves page reaches it through this hook.
struct PlotPropertiesHooks {
  MessageId (*saveCurve)(CG2DDoc& doc, const std::string& path, int branch, int panel, const std::string& name,
                         int pointCount, bool exact) = nullptr;
};
PlotPropertiesHooks& PlotPropertiesHookTable();

}  // namespace qv
