/*
 * Turns grouped panels into pixel geometry in two stages. PreparePanelGroups closes gaps in the
 * group numbers, classifies the groups and settles axis bounds, and CheckPlotGroups tests that the
 * curves of a group can share one plot area. LayoutPanels then reads those group numbers and
 * kinds, measures text, stacks the groups in rows and stores rectangles, legend places and
 * mappings in each panel's layout. It repeats the whole pass with a smaller font while the Y
 * divisions are too tight, so a pass must not rely on text sizes from the one before. Line height,
 * title lines and scale margin are shared through the document.
 */
#include "plot/plot_layout.h"

#include <algorithm>
#include <cmath>

#include "core/analysis_errors.h"
#include "core/text_utils.h"
#include "plot/plot_scales.h"
#include "plot/run_state.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

// Upper bound on the layout passes, so that the font fitting ends whatever the text measure
// reports.
constexpr int kMaxLayoutDepth = 64;
constexpr MessageId kMsgDifferentLogLinear = 13802;
constexpr MessageId kMsgDifferentPlotType = 13804;
constexpr MessageId kMsgDifferentXExpressions = 13807;

bool IsChart(const PlotPanel& p) { return p.plotType == kPlotPolar || p.plotType == kPlotSmith; }

// The panels of each group 1..n (index 0 unused).
std::vector<std::vector<int>> Groups(const CAPDoc& doc, int count) {
  std::vector<std::vector<int>> groups(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const int g = doc.Panel(i).plotGroup;
    // Skipped panels and numbers outside 1..count are left out, so a group's entry can be empty;
    // the users of this table test for that before they call front() or back().
    if (g >= 1 && g <= count && !doc.Panel(i).Skipped()) groups[static_cast<std::size_t>(g)].push_back(i);
  }
  return groups;
}

// Reserves room for 17 zeros, or 34 when doubled: with a "0" 7 pixels wide that is 119 or 238
// pixels.
int ReadoutWidth(const PlotTextMeasure& text, bool doubled) { return text.TextWidth("0") * 17 * (doubled ? 2 : 1); }

}  // namespace

// Returns the highest number, not how many groups there are: with panels in use in groups 1 and 3
// and only skipped ones in group 2, the result is 3. It is 0 when every panel is skipped.
int PlotGroupCount(const CAPDoc& doc) {
  int count = 0;
  for (int i = 0; i < doc.PanelCount(); ++i)
    if (!doc.Panel(i).Skipped()) count = std::max(count, doc.Panel(i).plotGroup);
  return count;
}

// Closes one gap at a time by moving all higher groups down by one. Groups 2 and 5 first become 1
// and 4; at n = 2 the 4 becomes 3 and, on the retry, 2. Skipped panels count as users of their
// number here.
void RenumberPlotGroups(CAPDoc& doc) {
  for (int n = 1; n <= 9; ++n) {
    bool used = false;
    for (int i = 0; i < doc.PanelCount() && !used; ++i) used = doc.Panel(i).plotGroup == n;
    if (used) continue;
    bool moved = false;
    for (int i = 0; i < doc.PanelCount(); ++i)
      if (doc.Panel(i).plotGroup > n) {
        --doc.Panel(i).plotGroup;
        moved = true;
      }
    // The retry ends because each one lowers at least one group number; when no higher group is
    // left, nothing moves and n goes on.
    if (moved) --n;  // try n again
  }
  // Panels outside groups 1 to 9 keep this value of 10 or more; the loop below overwrites it for
  // the others with positions from 0 in panel order.
  for (int i = 0; i < doc.PanelCount(); ++i) doc.Panel(i).layout.indexInGroup = 10 + i;
  for (int g = 1; g <= 9; ++g) {
    int position = 0;
    for (int i = 0; i < doc.PanelCount(); ++i)
      if (doc.Panel(i).plotGroup == g) doc.Panel(i).layout.indexInGroup = position++;
  }
}

void ClassifyPlotGroups(CAPDoc& doc) {
  for (int g = 1; g <= 9; ++g) {
    const std::vector<int> members = doc.GroupPanels(g);
    if (members.empty()) continue;
    bool anyDigital = false, anyAnalog = false;
    // The conditional picks which of the two flags is set, so a group with both kinds of curve
    // ends with both flags true.
    for (int i : members) (doc.Panel(i).digital ? anyDigital : anyAnalog) = true;
    const int kind = anyDigital && anyAnalog ? kGroupMixed : anyDigital ? kGroupDigital : kGroupAnalog;
    for (int i : members) doc.Panel(i).layout.groupKind = kind;
  }
}

// The order matters: grouping must be settled before bounds are copied within a group, and the
// bounds must be final before the scales are shared, chosen for display and saved.
void PreparePanelGroups(CAPDoc& doc) {
  RenumberPlotGroups(doc);
  ClassifyPlotGroups(doc);
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    if (p.plotGroup < 1) continue;
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (p.scaleMode[axis] != kScaleAuto) continue;
      for (int j : doc.GroupPanels(p.plotGroup)) {
        const PlotPanel& q = doc.Panel(j);
        // Only a curve with a fixed scale is a source. The receiver stays automatic, so copied
        // bounds are not passed on as if they were fixed, and the first fixed curve of the group
        // wins.
        if (j == i || q.scaleMode[axis] == kScaleAuto) continue;
        // Digital and analog curves of a mixed group have unrelated Y ranges, so Y bounds pass
        // only between curves of the same kind; X bounds pass between both.
        if (axis == kAxisY && q.digital != p.digital) continue;
        p.low[axis] = q.low[axis];
        p.high[axis] = q.high[axis];
        p.span[axis] = q.span[axis];
        break;
      }
    }
  }
  // Runs after the copying so that digital curves end on 0..20 whatever Y bounds they received or
  // had before.
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    if (!p.digital) continue;
    p.low[kAxisY] = 0.0;
    p.high[kAxisY] = 20.0;
    p.span[kAxisY] = 20.0;
  }
  ShareGroupScales(doc, kAxisX, doc.plotFlags.sameYScales ? kAxisY : kAxisX);
  DecideShownYScales(doc);
  SaveLimitScales(doc);
}

bool CheckPlotGroups(CAPDoc& doc) {
  for (int g = 1; g <= 9; ++g) {
    const std::vector<int> members = doc.GroupPanels(g);
    if (members.empty()) continue;
    const PlotPanel& first = doc.Panel(members.front());
    for (std::size_t m = 1; m < members.size(); ++m) {
      // Tested before each comparison, so an abort, also one raised while checking an earlier
      // group, stops the work before another curve is compared.
      if (RunAborted()) return false;
      const PlotPanel& p = doc.Panel(members[m]);
      if (p.plotType != first.plotType) {
        ReportSetupError(kSetupFieldCell, p.limitsRow, -1, "", kMsgDifferentPlotType);
        break;
      }
      if (p.linear[kAxisX] != first.linear[kAxisX] || p.linear[kAxisY] != first.linear[kAxisY]) {
        ReportSetupError(kSetupFieldCell, p.limitsRow, -1, "", kMsgDifferentLogLinear);
        break;
      }
      if (!SameCompiledExpression(p.xExpression, first.xExpression)) {
        ReportSetupError(kSetupFieldCell, p.limitsRow, 1, p.xText.c_str(), kMsgDifferentXExpressions);
        break;
      }
    }
  }
  return !RunAborted();
}

// Reads the panel's pixel height and the document's line height, so both must be set first;
// LayoutPanels does so before it asks for the rows.
int DigitalRowCount(const CAPDoc& doc, const PlotPanel& panel) {
  if (!panel.digital) return 10;
  const int height = panel.layout.pixelHeight;
  const int lineHeight = std::max(doc.lineHeight, 1);
  // Ten rows if each is at least a text line high, else as many as fit. With 16-pixel lines, 200
  // pixels give 10 rows and 120 pixels give 7; eight digital curves in the group would raise that
  // 7 to 8 below, since every curve needs a row.
  int rows = height / 10 < lineHeight ? height / lineHeight : 10;
  int digitalInGroup = 0;
  for (int i = 0; i < doc.PanelCount(); ++i)
    if (doc.Panel(i).digital && doc.Panel(i).plotGroup == panel.plotGroup) ++digitalInGroup;
  return std::max({rows, digitalInGroup, 1});
}

std::string BuildAxisTitle(const PlotPanel& panel, int axis) {
  const std::string& expression = axis == kAxisX ? panel.xText : panel.yText;
  std::string unit = panel.GetUnitText(axis);
  // Log axes label each decade with its own suffix: the title names the unit alone.
  if (!panel.linear[axis]) {
    const std::string& scaleText = panel.ScaleFactorText(axis);
    const NumberFormat& format = axis == kAxisX ? panel.formats.valueX : panel.formats.valueY;
    // Number of leading characters of the unit text that belong to the scale factor. An automatic
    // factor takes three for the suffix letter M and one for any other suffix, so "MegHz" and
    // "kHz" both leave "Hz"; a factor chosen by name takes its own length.
    std::size_t prefix = 0;
    if (scaleText.empty() || EqualNoCase(scaleText, "Auto"))
      prefix = format.suffixLetter == 'M' ? 3 : format.suffixLetter ? 1 : 0;
    else if (!EqualNoCase(scaleText, "None"))
      prefix = scaleText.size();
    // The min keeps substr within the text, which would throw if the prefix were longer than the
    // unit.
    unit = unit.substr(std::min(prefix, unit.size()));
  }
  return unit.empty() ? expression : expression + " (" + unit + ")";
}

// Relies on group kinds, the shown-scale flags and, for digital groups, the axis title widths
// being set already. An all-digital group needs margin for names and readouts beside the curves
// instead of scale labels.
int MeasureScaleMargins(CAPDoc& doc, PlotTextMeasure& text, const LayoutRequest& request) {
  const int drawWidth = request.drawRect.right - request.drawRect.left;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    p.span[kAxisY] = p.high[kAxisY] - p.low[kAxisY];
    int width;
    if (p.layout.groupKind == kGroupDigital) {
      width = IsChart(p) ? text.TextWidth("180") : p.layout.axisTitleWidth[kAxisY];
      if (request.cursorMode)
        width += text.TextWidth("XXXX") + text.TextWidth("Right") + text.TextWidth("Left");
      else
        width += ReadoutWidth(text, request.probeWindow || p.digital);
    } else if (p.layout.yScaleShown) {
      width = IsChart(p) ? text.TextWidth("180")
                         : WidestLabel(AxisScaleLabels(doc, p, kAxisY, text, request.labels, false), text);
    } else {
      width = 0;
    }
    width += 3;
    // Long labels on screen must not squeeze the plot away: in a window 800 pixels wide no panel
    // asks for more than 200.
    if (request.onScreen) width = std::min(width, drawWidth / 4);
    p.layout.labelWidth = width;
  }
  int result = 0;
  for (int g = 1; g <= 9; ++g) {
    const std::vector<int> members = doc.GroupPanels(g);
    if (members.empty()) continue;
    int c = 0, j = 0;
    bool digitalOnly = false;
    for (int i : members) {
      const PlotPanel& p = doc.Panel(i);
      if (p.Skipped()) continue;
      digitalOnly = p.layout.groupKind == kGroupDigital;
      if (p.layout.yScaleShown || digitalOnly) {
        c = std::max(c, p.layout.labelWidth);
        ++j;
      }
    }
    if (digitalOnly) j = 1;
    // Scales standing side by side get a gap and equal columns. Widths of 40 and 52 with an "X" of
    // 8 give columns of 60 and a group margin of 120. An all-digital group has one column however
    // many curves it holds.
    if (j > 1) c += text.TextWidth("X");
    for (int i : members) doc.Panel(i).layout.labelWidth = c;
    // The widest group sets the margin for all, so that the left edges of the rectangular plots
    // line up.
    result = std::max(result, c * j);
  }
  return result;
}

void LayoutPanels(CAPDoc& doc, PlotTextMeasure& text, const LayoutRequest& request) {
  bool anyInUse = false;
  for (int i = 0; i < doc.PanelCount(); ++i) anyInUse = anyInUse || !doc.Panel(i).Skipped();
  // Past this point at least one panel exists, which makes the fallback to panel 0 below valid.
  if (!anyInUse) return;
  // Each pass measures everything anew, because a changed font alters margins, title lines, legend
  // wrapping and plot height together.
  for (int depth = 0; depth < kMaxLayoutDepth; ++depth) {
    doc.maxCharWidth = text.MaxCharWidth();
    doc.lineHeight = std::max(text.LineHeight(), 1);
    const int lineHeight = doc.lineHeight;
    const double half = lineHeight / 2.0;
    const int tokenMargin = request.tokensShown ? doc.maxCharWidth : 0;
    ShareGroupScales(doc, kAxisX, doc.plotFlags.sameYScales ? kAxisY : kAxisX);
    DecideShownYScales(doc);
    const RectValue& rect = request.drawRect;
    const int W = rect.right - rect.left;
    int u = text.TextWidth("180");
    const int groupCount = request.thumbnail ? 1 : PlotGroupCount(doc);
    std::vector<std::vector<int>> groups = Groups(doc, std::max(groupCount, 1));
    if (request.thumbnail) {
      // The thumbnail shows one group (its document holds only that group's panels).
      groups.assign(2, {});
      for (int i = 0; i < doc.PanelCount(); ++i)
        if (!doc.Panel(i).Skipped()) groups[1].push_back(i);
    }
    const int firstPanel = groups.size() > 1 && !groups[1].empty() ? groups[1].front() : 0;
    const bool firstIsChart = IsChart(doc.Panel(firstPanel));
    int rectLeftEdge, polarLeftEdge, regionTop, rightEdge, bottom;
    if (request.thumbnail) {
      polarLeftEdge = rect.left + (firstIsChart ? u + 4 : 0);
      u = firstIsChart ? u + 4 : 0;
      rectLeftEdge = rect.left;
      regionTop = rect.top;
      doc.titleLines = 0;
      doc.scaleMargin = 0;
      rightEdge = firstIsChart ? rect.right - u : rect.right;
      bottom = firstIsChart ? rect.bottom - lineHeight : rect.bottom;
    } else {
      for (int i = 0; i < doc.PanelCount(); ++i) {
        PlotPanel& p = doc.Panel(i);
        for (int axis = kAxisX; axis <= kAxisY; ++axis) {
          p.layout.axisTitle[axis] = BuildAxisTitle(p, axis);
          p.layout.axisTitleWidth[axis] = text.TextWidth(p.layout.axisTitle[axis]);
        }
      }
      doc.scaleMargin = MeasureScaleMargins(doc, text, request);
      rectLeftEdge = doc.scaleMargin + rect.left + 4;
      polarLeftEdge = u + rect.left + 4;
      const int titleLines = text.TextWidth(request.title) > W ? 2 : 1;
      // Counts one line more than the title itself needs; the top of the plot region is derived
      // from this number.
      doc.titleLines = titleLines + 1;
      const int g = lineHeight / 14;
      regionTop = lineHeight * doc.titleLines + rect.top + (g < 0 ? 1 : g);
      rightEdge = rect.right - doc.maxCharWidth;
      bottom = rect.bottom - lineHeight / 3;
    }
    const int n = static_cast<int>(groups.size()) - 1;
    // Rows: a chart group that follows a chart group with a row of its own shares it.
    std::vector<bool> ownRow(static_cast<std::size_t>(n) + 1, true), nextShares(static_cast<std::size_t>(n) + 1, false);
    std::vector<bool> chart(static_cast<std::size_t>(n) + 1, false);
    for (int g = 1; g <= n; ++g) {
      const auto& members = groups[static_cast<std::size_t>(g)];
      chart[g] = !members.empty() && IsChart(doc.Panel(members.back()));
    }
    int rows = 0;
    for (int g = 1; g <= n; ++g) {
      // The test of ownRow limits a row to two charts: of four chart groups in sequence, 2 joins
      // 1, 3 starts a new row and 4 joins 3. An empty group is never a chart, so it breaks a pair.
      if (g > 1 && chart[g] && chart[g - 1] && ownRow[g - 1] && !request.thumbnail) {
        ownRow[g] = false;
        nextShares[g - 1] = true;
      }
      if (ownRow[g] && !groups[static_cast<std::size_t>(g)].empty()) ++rows;
    }
    // Row edges of each group.
    auto rowLeft = [&](int g) {
      if (!ownRow[g]) return rect.left + W / 2 + u;
      return chart[g] ? polarLeftEdge : rectLeftEdge;
    };
    auto rowRight = [&](int g) {
      if (!ownRow[g]) return rect.right - u;
      if (nextShares[g]) return rect.left + W / 2 - u;
      return rightEdge;
    };
    // Legend lines (a line number per panel for now).
    std::vector<int> lastLine(static_cast<std::size_t>(n) + 1, 0);
    int legendTotal = 0;
    const int startLine = request.cursorMode ? 1 : 0;
    for (int g = 1; g <= n && !request.thumbnail; ++g) {
      const auto& members = groups[static_cast<std::size_t>(g)];
      if (members.empty()) continue;
      int line = startLine, offset = 0;
      const bool digitalOnly = doc.Panel(members.front()).layout.groupKind == kGroupDigital;
      bool first = true;
      for (int i : members) {
        PlotPanel& p = doc.Panel(i);
        // All-digital groups have their legends in the left margin, so they use up no lines below
        // the plot; the Y stored here is replaced once the bands are known.
        if (digitalOnly) {
          p.layout.legendX = rowLeft(g) - doc.scaleMargin;
          p.layout.legendY = startLine;
          continue;
        }
        const int width = text.TextWidth("W") + p.layout.axisTitleWidth[kAxisY] +
                          (request.onScreen ? ReadoutWidth(text, request.probeWindow || p.digital) : 0) + tokenMargin;
        if (first || request.cursorMode) {
          ++line;
          // The offset test lets an entry wider than the row stay on a line of its own instead of
          // wrapping for ever onto empty lines.
          offset = 0;
        } else if (offset != 0 && offset + width > rowRight(g) - rowLeft(g)) {
          ++line;
          offset = 0;
        }
        first = false;
        p.layout.legendX = rowLeft(g) + offset + tokenMargin;
        // Holds a line number until the plot height is known; the rectangle step turns it into a
        // pixel position.
        p.layout.legendY = line;
        offset += width;
      }
      lastLine[g] = line;
      if (ownRow[g]) legendTotal += line + 2;
    }
    // A group with a title of its own above its plot takes a line for it over its row.
    std::vector<int> titleSpace(static_cast<std::size_t>(n) + 1, 0);
    int titleTotal = 0;
    if (!request.thumbnail)
      for (int g = 1; g <= n; ++g)
        for (int i : groups[static_cast<std::size_t>(g)])
          if (std::find(request.titledPanels.begin(), request.titledPanels.end(), i) != request.titledPanels.end() &&
              titleSpace[static_cast<std::size_t>(g)] == 0 && ownRow[static_cast<std::size_t>(g)]) {
            titleSpace[static_cast<std::size_t>(g)] = lineHeight;
            titleTotal += lineHeight;
          }
    // Plot height and row tops.
    int height = 1;
    if (request.thumbnail) {
      height = bottom - regionTop;
    } else if (n >= 1 && rows >= 1) {
      // Shares what is left after gaps, legends and titles. With 600 pixels, two rows, 16-pixel
      // lines and 3 legend lines each, 600 - 8 - 96 = 496 gives a height of 246. The second row
      // then starts 303 pixels lower, and its legend ends at 597.
      const double free = bottom - regionTop - ((rows - 1) * half + legendTotal * lineHeight) - titleTotal;
      height = static_cast<int>(std::ceil(free / rows - 2));
    }
    // In a very small window the remainder can be zero or negative; the row positions need a
    // height of at least one pixel.
    height = std::max(height, 1);
    std::vector<int> top(static_cast<std::size_t>(n) + 1, regionTop);
    int previous = 0;
    for (int g = 1; g <= n; ++g) {
      if (groups[static_cast<std::size_t>(g)].empty()) continue;
      if (previous == 0) {
        top[g] = regionTop + titleSpace[static_cast<std::size_t>(g)];
      } else if (!ownRow[g]) {
        top[g] = top[previous];
      } else {
        int lines = lastLine[previous] + 2;
        // Below a pair of charts the next row must clear the longer of the two legends.
        if (!ownRow[previous] && previous > 1) lines = std::max(lines, lastLine[previous - 1] + 2);
        if (request.thumbnail) lines = 0;
        top[g] = top[previous] + static_cast<int>(std::ceil(lines * lineHeight + height + half + 1)) +
                 titleSpace[static_cast<std::size_t>(g)];
      }
      previous = g;
    }
    // Rectangles of each panel.
    for (int g = 1; g <= n; ++g) {
      const auto& members = groups[static_cast<std::size_t>(g)];
      if (members.empty()) continue;
      int outerBottom = rect.bottom;
      for (int h = g + 1; h <= n; ++h)
        if (!groups[static_cast<std::size_t>(h)].empty() && ownRow[h]) {
          outerBottom = top[h];
          break;
        }
      for (int i : members) {
        PanelLayout& l = doc.Panel(i).layout;
        if (ownRow[g]) {
          l.plot.left = rowLeft(g);
          l.outer.left = rect.left;
          l.plot.right = rowRight(g);
          l.outer.right = nextShares[g] ? rect.left + W / 2 : rect.right;
        } else {
          l.plot.left = rect.left + W / 2 + u;
          l.plot.right = rect.right - u;
          l.outer.left = rect.left + W / 2;
          l.outer.right = rect.right;
        }
        l.plot.top = top[g];
        l.plot.bottom = top[g] + height;
        // The first group's outer rectangle reaches up over the title area, unless it is a chart.
        l.outer.top = g == 1 && !chart[g] ? rect.top : top[g];
        l.outer.bottom = outerBottom;
        // Done after the outer rectangle is set, so the line given up lies inside it; the bottom
        // stays, and the circle becomes smaller.
        if (chart[g] && !request.thumbnail) l.plot.top += lineHeight;
        if (!request.thumbnail) l.legendY = l.legendY * lineHeight + top[g] + height + 1;
      }
      // The X title line.
      PlotPanel& last = doc.Panel(members.back());
      PlotPanel& firstInGroup = doc.Panel(members.front());
      int titleY;
      if (firstInGroup.layout.groupKind == kGroupDigital)
        titleY = request.cursorMode ? last.layout.plot.bottom + 2 * lineHeight + 1 : last.layout.plot.bottom + 1;
      else
        titleY = last.layout.legendY + lineHeight;
      for (int i : members) {
        PanelLayout& l = doc.Panel(i).layout;
        l.xTitleY = titleY;
        // Outside Cursor mode the title and the readout after it are centred as one block.
        l.xTitleX = request.cursorMode
                        ? l.plot.left + tokenMargin
                        : l.plot.left + (rightEdge - ReadoutWidth(text, request.probeWindow) -
                                         l.axisTitleWidth[kAxisX] - rectLeftEdge) / 2;
      }
    }
    // Mappings.
    for (int g = 1; g <= n; ++g) {
      int earlierDigital = 0;
      for (int i : groups[static_cast<std::size_t>(g)]) {
        PlotPanel& p = doc.Panel(i);
        PanelLayout& l = p.layout;
        l.pixelWidth = l.plot.right - l.plot.left;
        l.pixelHeight = l.plot.bottom - l.plot.top;
        if (IsChart(p)) {
          p.linear[kAxisX] = p.linear[kAxisY] = 1;
          l.circleX = (l.plot.left + l.plot.right) / 2;
          l.circleY = (l.plot.top + l.plot.bottom) / 2;
          l.circleRadius = std::min(l.pixelWidth, l.pixelHeight) / 2.0;
          l.outerValue = OuterCircleValue(doc, p);
          // An outer value of 0 would divide by zero in the pixel scales, so 1 stands in for it.
          const double outer = l.outerValue == 0.0 ? 1.0 : l.outerValue;
          l.pixelOffset[kAxisX] = l.circleX;
          l.pixelOffset[kAxisY] = l.circleY;
          l.pixelScale[kAxisX] = l.circleRadius / outer;
          // Negative because device Y grows downward while the chart's values grow upward.
          l.pixelScale[kAxisY] = -l.circleRadius / outer;
          l.laidOut = true;
          continue;
        }
        SetPanelMapping(p, kAxisX, l.pixelWidth, l.plot.right);
        // The count of digital curves before this one selects its row, so it may only be raised
        // after the mapping is set.
        SetPanelMapping(p, kAxisY, l.pixelHeight, l.plot.top, DigitalRowCount(doc, p), earlierDigital);
        if (p.digital) ++earlierDigital;
        if (l.groupKind == kGroupDigital && !request.thumbnail)
          l.legendY = l.bandTop + (l.bandBottom - l.bandTop - lineHeight) / 2;
      }
    }
    // Fit: the Y divisions at least one line apart, else a smaller font.
    bool refit = false;
    for (int g = 1; g <= n && !refit; ++g) {
      const auto& members = groups[static_cast<std::size_t>(g)];
      if (members.empty()) continue;
      const PlotPanel& p = doc.Panel(members.front());
      if (IsChart(p)) continue;
      const int divisions = p.digital ? DigitalRowCount(doc, p) : doc.DivisionCount(p, kAxisY);
      // Integer division: 150 pixels with 10 divisions give 15, too tight for 16-pixel lines. Only
      // the group's first panel is tested. A digital one fails only when its group has more
      // digital curves than lines that fit, or the plot is lower than one line.
      if (divisions > 0 && p.layout.pixelHeight / divisions < lineHeight && std::abs(text.FontHeight()) > 2) refit = true;
    }
    if (!refit) return;
    const int h = text.FontHeight();
    // Font heights can be negative, so the step goes toward zero: 12 becomes 11 and -12 becomes
    // -11.
    text.SetFontHeight(h > 0 ? h - 1 : h + 1);
  }
}

}  // namespace qv
