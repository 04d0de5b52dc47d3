/*
 * Moves the editable plot settings between a document, a detached copy and the limits rows.
 * ReadPlotProperties fills the copy, the rule functions at the end change only that copy,
 * WritePlotProperties puts it into the document, and WritePlotPropertiesToLimits then carries the
 * document's panels into the rows, so it must come after the write. Copy and document are matched
 * by panel index alone, which means the panels must keep their order between reading and writing.
 */
#include "plot/plot_properties.h"

#include "core/text_utils.h"

#include <cmath>

#include <algorithm>
#include <cstdio>
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// The number formats (parsed again from their specifiers), scale factor and unit texts.
void CopyAxisFormats(const XYFormatPair& from, XYFormatPair& to) {
  // Only the specifier is passed on, not the whole format object. A caller that shows the formats
  // has to refresh their scale afterwards, as WritePlotProperties does with UpdateAxisFormats.
  to.scaleX.SetSpec(from.scaleX.specifier);
  to.scaleY.SetSpec(from.scaleY.specifier);
  to.valueX.SetSpec(from.valueX.specifier);
  to.valueY.SetSpec(from.valueY.specifier);
  to.scaleFactorX = from.scaleFactorX;
  to.scaleFactorY = from.scaleFactorY;
  to.scaleUnitsX = from.scaleUnitsX;
  to.scaleUnitsY = from.scaleUnitsY;
}

// Clamps instead of failing, so a kind of -1 uses the settings of kind 0.
// WritePlotPropertiesToLimits returns for such a kind instead, so no row of another kind is
// altered.
std::size_t KindIndex(int kind) { return static_cast<std::size_t>(std::clamp(kind, 0, kLimitsKindCount - 1)); }

}  // namespace

PlotProperties ReadPlotProperties(const CG2DDoc& doc, int kind) {
  PlotProperties v;
  const KindPlotSettings& k = doc.kindSettings[KindIndex(kind)];
  WindowProperties& w = v.window;
  w.titleTemplate = doc.titleTemplate;
  w.autoTitle = doc.autoTitle;
  w.flags = doc.plotFlags;
  w.saveRangeEdits = doc.saveRangeEdits[KindIndex(kind)];
  w.colors = doc.plotColors;
  w.textFont = k.textFont;
  w.trackerFont = k.trackerFont;
  w.dataPointFont = k.dataPointFont;
  w.trackerBackground = k.trackerBackground;
  w.dataPointBackground = k.dataPointBackground;
  w.windowBackground = k.windowBackground;
  w.selectColor = k.selectColor;
  w.selectBoxColor = k.selectBoxColor;
  w.cursorColorPrimary = k.cursorColorPrimary;
  w.cursorColorSecondary = k.cursorColorSecondary;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    PanelProperties c;
    // The expression texts are copied for reading only; WritePlotProperties does not put them
    // back.
    c.yText = p.yText;
    c.xText = p.xText;
    c.style = p.style;
    c.hidden = p.hidden;
    c.plotGroup = p.plotGroup;
    c.plotGroupNumber = p.plotGroupNumber;
    c.formats = p.formats;
    c.plotType = p.plotType;
    c.slopeUnit = p.slopeUnit;
    c.impedanceText = p.impedanceText;
    for (int a = 0; a < 2; ++a) {
      c.low[a] = p.low[a];
      c.high[a] = p.high[a];
      c.gridStep[a] = p.gridStep[a];
      c.boldGridStep[a] = p.boldGridStep[a];
      c.linear[a] = p.linear[a];
    }
    v.panels.push_back(c);
  }
  return v;
}

void WritePlotProperties(const PlotProperties& v, CG2DDoc& doc, int kind) {
  KindPlotSettings& k = doc.kindSettings[KindIndex(kind)];
  const WindowProperties& w = v.window;
  doc.titleTemplate = w.titleTemplate;
  doc.autoTitle = w.autoTitle;
  doc.plotFlags = w.flags;
  doc.saveRangeEdits[KindIndex(kind)] = w.saveRangeEdits;
  doc.plotColors = w.colors;
  k.textFont = w.textFont;
  k.trackerFont = w.trackerFont;
  k.dataPointFont = w.dataPointFont;
  k.trackerBackground = w.trackerBackground;
  k.dataPointBackground = w.dataPointBackground;
  k.windowBackground = w.windowBackground;
  k.selectColor = w.selectColor;
  k.selectBoxColor = w.selectBoxColor;
  k.cursorColorPrimary = w.cursorColorPrimary;
  k.cursorColorSecondary = w.cursorColorSecondary;
  // The window's settings of the kind follow (the circuit file keeps them there).
  if (doc.windowAnalysisKind == kind || doc.windowAnalysisKind < 0) doc.StoreKindSettings(kind);
  // The document may hold more or fewer panels than the copy; extra ones on either side are left
  // out.
  const int count = std::min(doc.PanelCount(), static_cast<int>(v.panels.size()));
  for (int i = 0; i < count; ++i) {
    PlotPanel& p = doc.Panel(i);
    const PanelProperties& c = v.panels[static_cast<std::size_t>(i)];
    p.style = c.style;
    p.hidden = c.hidden;
    p.plotGroup = c.plotGroup;
    p.plotGroupNumber = c.plotGroupNumber;
    // The formats and the plot type have to be in place before the axis loop, because
    // UpdateAxisFormats reads the scale-factor text and the plot type as well as the range.
    CopyAxisFormats(c.formats, p.formats);
    p.plotType = c.plotType;
    p.slopeUnit = c.slopeUnit;
    // Evaluated only when the text changed. UpdateImpedance may replace an unusable text with "1",
    // so the panel's text can then differ from the one in the copy.
    if (p.impedanceText != c.impedanceText) {
      p.impedanceText = c.impedanceText;
      p.UpdateImpedance();
    }
    for (int a = 0; a < 2; ++a) {
      // Equal ends mean that the copy holds no range, so the panel keeps its own range and scale
      // mode.
      if (c.low[a] != c.high[a]) {
        // An edited range stays as given: the window no longer scales the axis itself.
        if (p.low[a] != c.low[a] || p.high[a] != c.high[a]) p.scaleMode[a] = kScaleFixed;
        p.low[a] = c.low[a];
        p.high[a] = c.high[a];
      }
      p.gridStep[a] = c.gridStep[a];
      p.boldGridStep[a] = c.boldGridStep[a];
      p.linear[a] = c.linear[a];
      // Comes last for each axis, since the suffix is chosen from the low and high just written.
      p.UpdateAxisFormats(a);
    }
  }
}

void WritePlotPropertiesToLimits(CG2DDoc& doc, int kind) {
  if (kind < 0 || kind >= kLimitsKindCount) return;
  auto& rows = doc.limits.kinds[static_cast<std::size_t>(kind)].rows;
  // The flag covers only ranges, bold grids and the linear bits; style, group, formats and chart
  // type are written whatever it says.
  const bool ranges = doc.saveRangeEdits[static_cast<std::size_t>(kind)] != 0;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    // A panel without a row of its own has nowhere to keep its edits. The upper check guards
    // against an index beyond the present rows.
    if (p.limitsRow < 0 || p.limitsRow >= static_cast<int>(rows.size())) continue;
    LimitsRow& row = rows[static_cast<std::size_t>(p.limitsRow)];
    row.style = p.style;
    // The row stores the group as a digit character, 3 as '3', so a number that does not fit one
    // digit leaves the row's group unchanged.
    if (p.plotGroupNumber >= 1 && p.plotGroupNumber <= 9) row.plotGroup = static_cast<char>('0' + p.plotGroupNumber);
    // The number formats the user chose stay with the curve.
    CopyAxisFormats(p.formats, row.formats);
    row.slopeCalculation = p.slopeUnit;
    row.smithScaleFactor = p.impedanceText;
    row.chartType = p.plotType;
    if (!ranges) continue;
    for (int a = 0; a < 2; ++a) {
      if (p.low[a] != p.high[a]) {
        // A range the user changed replaces an "Auto" range text (the run's own scaling,
        // kept as the limit scales, leaves "Auto" in place).
        std::string& text = a == kAxisX ? row.xRange : row.yRange;
        // Each axis has four entries, so X compares with entries 0 and 1 and Y with 4 and 5. If
        // the run scaled an "Auto" axis to 0 to 5, a panel still at 0 to 5 keeps "Auto", while one
        // changed to 0 to 4 has the text cleared before the range is written back.
        const double* limit = &p.limitScales[a * 4];
        if (EqualNoCase(text, "Auto") && (p.low[a] != limit[0] || p.high[a] != limit[1])) text.clear();
        doc.WriteRangeBack(p, a);
      }
      char text[40] = "";
      // A spacing of zero leaves the text empty. The %g form keeps six significant digits, so 0.25
      // becomes "0.25".
      if (p.boldGridStep[a] != 0.0) std::snprintf(text, sizeof text, "%g", p.boldGridStep[a]);
      (a == kAxisX ? row.xBoldGrid : row.yBoldGrid) = text;
      // The bit is set for a linear axis and cleared for a logarithmic one; the row's other option
      // bits are preserved.
      const std::uint16_t bit = a == kAxisX ? 0x40 : 0x80;
      row.options = static_cast<std::uint16_t>(p.linear[a] ? row.options | bit : row.options & ~bit);
    }
  }
}

std::vector<int> CurvesOfGroup(const PlotProperties& v, int curve) {
  std::vector<int> group;
  if (curve < 0 || curve >= static_cast<int>(v.panels.size())) return group;
  // Membership goes by layout position, not by the row's group digit. The result is in ascending
  // index order, and empty for an index out of range.
  const int position = v.panels[static_cast<std::size_t>(curve)].plotGroup;
  for (int i = 0; i < static_cast<int>(v.panels.size()); ++i)
    if (i == curve || v.panels[static_cast<std::size_t>(i)].plotGroup == position) group.push_back(i);
  return group;
}

bool SetRangeEnd(PlotProperties& v, int curve, int axis, bool high, double value) {
  if (curve < 0 || curve >= static_cast<int>(v.panels.size()) || !std::isfinite(value)) return false;
  PanelProperties& c = v.panels[static_cast<std::size_t>(curve)];
  // The new value is tested against the opposite end of the same curve, since equal ends would
  // leave no range. With a low of 0, a high of 0 is refused and -5 is accepted, which gives an
  // axis running backwards.
  const double other = high ? c.low[axis] : c.high[axis];
  if (value == other || (!c.linear[axis] && value <= 0.0)) return false;
  // Curves of one group share their X axis, so the end is set in all of them; a Y end concerns
  // this curve only.
  const std::vector<int> targets = axis == kAxisX ? CurvesOfGroup(v, curve) : std::vector<int>{curve};
  for (int i : targets) (high ? v.panels[static_cast<std::size_t>(i)].high : v.panels[static_cast<std::size_t>(i)].low)[axis] = value;
  return true;
}

void SetGridSpacing(PlotProperties& v, int curve, int axis, double value) {
  if (curve < 0 || curve >= static_cast<int>(v.panels.size())) return;
  PanelProperties& c = v.panels[static_cast<std::size_t>(curve)];
  value = std::fabs(value);
  // The floor limits a range to about 100 grid lines: over 0 to 10 a spacing of 0.02 becomes 0.1,
  // and -2 becomes 2. Zero passes through unchanged.
  const double least = 0.01 * std::fabs(c.high[axis] - c.low[axis]);
  if (value != 0.0 && value < least) value = least;
  c.gridStep[axis] = value;
}

void SetLogAxis(PlotProperties& v, int curve, int axis, bool log) {
  for (int i : CurvesOfGroup(v, curve)) {
    PanelProperties& c = v.panels[static_cast<std::size_t>(i)];
    if (log) {
      // A logarithmic axis cannot hold zero or less. A range of -5 to 0 becomes 1e-6 to 1e-5, one
      // decade, and 0 to 10 becomes 1e-6 to 10. Switching back to linear does not restore the
      // former ends.
      if (c.low[axis] <= 0.0) c.low[axis] = 1e-6;
      if (c.high[axis] <= 0.0) c.high[axis] = 1e-5;
    }
    c.linear[axis] = log ? 0 : 1;
  }
}

void SetCurveColor(PlotProperties& v, int curve, int colorIndex) {
  // No index check is needed: a negative curve matches every panel and one past the end matches
  // none.
  for (int i = 0; i < static_cast<int>(v.panels.size()); ++i)
    if (curve < 0 || i == curve) v.panels[static_cast<std::size_t>(i)].style.lineColor = colorIndex;
}

}  // namespace qv

namespace qv {

PlotPropertiesHooks& PlotPropertiesHookTable() {
  // One table for the whole program, created on the first call. Its saveCurve pointer is null
  // until someone assigns it, so test it before calling.
  static PlotPropertiesHooks hooks;
  return hooks;
}

}  // namespace qv
