/*
 * Ties texts and values to plotted curves: data point labels, branch labels, text objects, the
 * title and tag boxes. CurveValueAtX is the common reader that finds a curve's point on one run
 * branch, and both the point labels and the branch labels are built on it. Branch labels become
 * text objects in the current analysis kind's list, where ReanchorObjects later matches them to
 * panels by alias. The last functions convert object anchors to pixels and back and fit the title
 * and tags into their space.
 */
#include "plot/plot_labels.h"

#include <algorithm>
#include <cmath>

#include "analysis/numeric_output_curves.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "plot/plot_layout.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

constexpr std::uint8_t kObjectHidden = 0x02;
constexpr std::uint8_t kNoColour = 74;

bool IsChart(const PlotPanel& p) { return p.plotType == kPlotPolar || p.plotType == kPlotSmith; }

std::string TrimCopy(std::string text) { return TrimSpace(text); }

// Null means no limits exist for the kind or the panel's row is out of range. The pointer leads
// into the document's rows, so it must not be kept across a change to them.
const LimitsRow* RowOf(const CG2DDoc& doc, const PlotPanel& panel) {
  const AnalysisKindLimits* kind = doc.limits.Kind(doc.analysisKind);
  if (!kind || panel.limitsRow < 0 || panel.limitsRow >= static_cast<int>(kind->rows.size())) return nullptr;
  return &kind->rows[static_cast<std::size_t>(panel.limitsRow)];
}

}  // namespace

bool CurveValueAtX(const CAPDoc& doc, const PlotPanel& panel, double xValue, int branch, double& x, double& y) {
  const int start = doc.BranchStart(panel, branch), end = doc.BranchEnd(panel, branch);
  // A branch without points gives false and leaves x and y untouched, so callers set their own
  // defaults first.
  if (start < 0 || end < start) return false;
  if (IsChart(panel)) {
    // On a chart xValue is a frequency, and both coordinates are looked up against that column, so
    // x comes back as a plotted coordinate rather than the value passed in. Column 0 stands in
    // when the panel has no such column.
    const int frequency = panel.acColumns[0] >= 0 ? panel.acColumns[0] : 0;
    CurveCrossingIndex(doc, &x, xValue, false, frequency, panel.xColumn, end, start, 0);
    CurveCrossingIndex(doc, &y, xValue, false, frequency, panel.yColumn, end, start, 0);
    return true;
  }
  x = xValue;
  CurveCrossingIndex(doc, &y, xValue, panel.digital != 0, panel.xColumn, panel.yColumn, end, start,
                     panel.GetInterpolationFlags(false));
  return true;
}

MessageId BuildPointLabels(CG2DDoc& doc, int panelIndex) {
  if (panelIndex < 0 || panelIndex >= doc.PanelCount() || doc.probeMode) return kMsgOk;
  PlotPanel& panel = doc.Panel(panelIndex);
  const LimitsRow* row = RowOf(doc, panel);
  if (!row || !row->showDataPoints) return kMsgOk;
  std::string list = row->dataPoints;
  PointLabels labels;
  const int branches = doc.BranchCount();
  // Control characters that separate text become blanks before the list is split, so a line break
  // inside an entry acts like a space.
  for (char& c : list)
    if (c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') c = ' ';
  std::size_t position = 0;
  while (position <= list.size() && branches > 0) {
    const std::size_t comma = list.find(',', position);
    std::string part = list.substr(position, comma == std::string::npos ? std::string::npos : comma - position);
    // After the last part the position moves past the end, which stops the loop. A position equal
    // to the size is still allowed and yields an empty part, skipped below, as for "1,2,".
    position = comma == std::string::npos ? list.size() + 1 : comma + 1;
    part = TrimCopy(part);
    if (part.empty()) continue;
    MessageId error = kMsgOk;
    const double value = EvaluateNumberText(part.c_str(), &error);
    // The entry is kept after the report, so texts and values stay parallel.
    if (error) ReportMessage("E", error);
    labels.texts.push_back(part);
    // Values are stored by branch, then by label, in the same order as the texts.
    labels.values.resize(static_cast<std::size_t>(branches));
    for (int b = 0; b < branches; ++b) {
      // A branch without points keeps the requested X and 0, because leaving the entry out would
      // shift the later labels of that branch.
      double x = value, y = 0.0;
      CurveValueAtX(doc, panel, value, b, x, y);
      labels.values[static_cast<std::size_t>(b)].push_back({x, y});
    }
  }
  // The new set replaces the old one in a single step, so rebuilding does not pile up labels.
  panel.pointLabels = std::move(labels);
  return kMsgOk;
}

MessageId BuildAllPointLabels(CG2DDoc& doc) {
  // A bad entry in one panel's list is reported there and does not stop the panels after it.
  for (int i = 0; i < doc.PanelCount(); ++i)
    if (MessageId r = BuildPointLabels(doc, i)) return r;
  return kMsgOk;
}

bool AutomaticBranchLabelX(const CG2DDoc& doc, int panelIndex, double& labelX) {
  if (panelIndex < 0 || panelIndex >= doc.PanelCount()) return false;
  const PlotPanel& panel = doc.Panel(panelIndex);
  const int end = doc.BranchEnd(panel, 0), start = doc.BranchStart(panel, 0);
  if (start < 0) return false;
  double best = 0.0;
  bool found = false;
  // Looks for the stored X of branch 0 where the branches lie furthest apart, as labels are
  // easiest to tell apart there. Each candidate reads all branches, so the cost grows with points
  // times branches.
  for (int g = start; g <= end; ++g) {
    const double x = doc.PointValue(panel.xColumn, g);
    const int px = ValueToPixel(panel, kAxisX, x);
    // Points scrolled or zoomed out of the plot are passed over, as a label there would not be
    // seen.
    if (px < panel.layout.plot.left || px > panel.layout.plot.right) continue;
    double lo = 0, hi = 0;
    for (int b = 0; b < doc.BranchCount(); ++b) {
      double vx = x, vy = 0.0;
      if (!CurveValueAtX(doc, panel, x, b, vx, vy)) continue;
      if (b == 0) lo = hi = vy;
      lo = std::min(lo, vy);
      hi = std::max(hi, vy);
    }
    // With equal spreads the later point wins: 2, 5, 5 picks the third. A single branch has spread
    // 0 everywhere and so gets its label at the last visible point.
    if (hi - lo >= best) {
      best = hi - lo;
      labelX = x;
      found = true;
    }
  }
  return found;
}

std::vector<PlotObject>& PlotObjectsOf(CG2DDoc& doc) {
  // Without a current analysis the window's own kind is used, and the clamp keeps the index valid
  // when that is negative too.
  const int kind = std::clamp(doc.analysisKind >= 0 ? doc.analysisKind : doc.windowAnalysisKind, 0, kLimitsKindCount - 1);
  return doc.kindSettings[static_cast<std::size_t>(kind)].objects;
}

PlotObject& AddTextObject(CG2DDoc& doc, const std::string& text, double x, double y, int panel) {
  std::vector<PlotObject>& objects = PlotObjectsOf(doc);
  PlotObject object;
  object.type = kPlotObjectText;
  object.style = DefaultObjectStyle();
  object.style.weight = 1;
  object.style.colour = kNoColour;
  object.style.fillColour = static_cast<std::uint8_t>(doc.kindSettings[0].windowBackground);
  object.text = text;
  object.anchors[0] = x;
  object.anchors[1] = y;
  object.panel = object.panel2 = panel;
  // The alias lets ReanchorObjects find the panel again after the indices change.
  if (panel >= 0 && panel < doc.PanelCount()) object.alias = object.alias2 = doc.Panel(panel).alias;
  objects.push_back(object);
  // The reference points into the vector and is good until the list next grows.
  return objects.back();
}

int LabelBranches(CG2DDoc& doc, int panelIndex, bool automatic, double userX) {
  if (panelIndex < 0 || panelIndex >= doc.PanelCount() || doc.BranchCount() < 1) return 0;
  const PlotPanel& panel = doc.Panel(panelIndex);
  double labelX = userX;
  if (automatic) {
    if (!AutomaticBranchLabelX(doc, panelIndex, labelX)) return 0;
  } else if (IsChart(panel)) {
    // The sweep limits may be given in either order, and std::clamp needs the lower bound first.
    // The extent test below serves the same need.
    labelX = std::clamp(labelX, std::min(doc.acSweep.FMIN, doc.acSweep.FMAX), std::max(doc.acSweep.FMIN, doc.acSweep.FMAX));
  } else if (panel.dataExtent[kExtentXMin] <= panel.dataExtent[kExtentXMax]) {
    labelX = std::clamp(labelX, panel.dataExtent[kExtentXMin], panel.dataExtent[kExtentXMax]);
  }
  // The current branch is switched for every label text made below and must be put back, as it
  // belongs to the whole document.
  const int savedBranch = doc.currentBranch;
  int made = 0;
  for (int b = 0; b < doc.BranchCount(); ++b) {
    // Outside automatic mode the lookup also overwrites x, since on a chart labelX is a frequency
    // and the anchor needs the coordinate found there.
    double x = labelX, y = 0.0;
    if (automatic) {
      double ignored = 0;
      CurveValueAtX(doc, panel, labelX, b, ignored, y);
    } else if (!CurveValueAtX(doc, panel, labelX, b, x, y)) {
      continue;
    }
    doc.currentBranch = b;
    const std::string text = doc.MakeBranchLabel(0, 0, false);
    AddTextObject(doc, text, x, y, panelIndex);
    ++made;
  }
  doc.currentBranch = savedBranch;
  return made;
}

void ReanchorObjects(CG2DDoc& doc) {
  auto find = [&doc](int alias) {
    for (int i = 0; i < doc.PanelCount(); ++i)
      if (doc.Panel(i).alias == alias) return i;
    return -1;
  };
  for (PlotObject& object : PlotObjectsOf(doc)) {
    // Alias 0 means none was recorded yet, so it is taken from the panel index, or becomes -1 for
    // an object tied to no panel. Objects with -1 are left alone from then on.
    if (object.alias == 0) {
      object.alias = object.panel >= 0 && object.panel < doc.PanelCount() ? doc.Panel(object.panel).alias : -1;
    } else if (object.alias != -1) {
      const int found = find(object.alias);
      if (found >= 0) {
        // The alias decides, not the index: if the panel with alias 7 moved from position 2 to 0,
        // the object follows it. An object whose panel is gone is hidden rather than deleted, so
        // it shows again if the alias returns.
        object.panel = found;
        object.style.flags &= static_cast<std::uint8_t>(~kObjectHidden);
      } else {
        object.style.flags |= kObjectHidden;
      }
    }
    if (object.alias2 != 0 && object.alias2 != -1) {
      const int found = find(object.alias2);
      // The second anchor follows its panel but has no say in whether the object is hidden.
      if (found >= 0) object.panel2 = found;
    }
  }
}

int ObjectValueToDevice(const CAPDoc& doc, int panel, double value, int axis, const RectValue& r) {
  if (panel < 0 || panel >= doc.PanelCount()) {
    // Without a panel the value is in ten-thousandths of the rectangle, so the object keeps its
    // relative place when the window is resized: 2500 in a width of 800 is 200 pixels from the
    // left.
    if (axis == kAxisX) return r.left + static_cast<int>((r.right - r.left) * value * 0.0001);
    return r.top + static_cast<int>((r.bottom - r.top) * value * 0.0001);
  }
  return ValueToPixel(doc.Panel(panel), axis, value);
}

double DeviceToObjectValue(const CAPDoc& doc, int panel, int device, int axis, const RectValue& r) {
  if (panel < 0 || panel >= doc.PanelCount()) {
    const int extent = axis == kAxisX ? r.right - r.left : r.bottom - r.top;
    // An empty rectangle has no scale to invert.
    if (extent == 0) return 0.0;
    return (device - (axis == kAxisX ? r.left : r.top)) * 10000.0 / extent;
  }
  return PixelToValue(doc.Panel(panel), axis, device);
}

TitleFit FitPlotTitle(std::string title, const std::string& date, int width, int titleLines,
                      const PlotTextMeasure& text) {
  title = TrimCopy(title);
  const std::string stamp = TrimCopy(date);
  // One character's width is added as a gap between title and date.
  const int dateWidth = stamp.empty() ? 0 : text.TextWidth(stamp) + text.TextWidth("X");
  auto fits = [&](const std::string& t) { return text.TextWidth(t) + dateWidth <= width; };
  if (!fits(title)) {
    const std::size_t at = title.find("Temperature");
    if (at != std::string::npos) title.replace(at, 11, "Temp");
  }
  TitleFit fit{title, ""};
  if (titleLines > 1 && !fits(title)) {
    // The search starts in the second half so that the two lines come out roughly even, and the
    // break falls at the blank after a value. "Gain R1=10 R2=5 Temp=27" splits before "Temp=27".
    std::size_t at = title.find('=', title.size() / 2);
    if (at != std::string::npos) {
      // Skips the equals sign and one more character, so a blank right after the sign does not
      // part a name from its value.
      at = std::min(at + 2, title.size());
      const std::size_t blank = title.find(' ', at);
      if (blank != std::string::npos) {
        fit.first = title.substr(0, blank);
        fit.second = TrimCopy(title.substr(blank + 1));
      }
    }
  }
  return fit;
}

RectValue PlaceTagBox(int x, int y, int textWidth, int textHeight, bool pointTag, const RectValue& plot) {
  RectValue box{x - 3, y - 1, x + textWidth + 3, y + textHeight + 1};
  const int h = box.bottom - box.top, w = box.right - box.left;
  // The box is lifted by its own height to stand above the point, and a point tag also moves left
  // by its width. For x 100, y 50 and text 40 by 12, it runs from 97 to 143 and 35 to 49, or from
  // 51 to 97 as a point tag.
  box.top -= h;
  box.bottom -= h;
  if (pointTag) {
    box.left -= w;
    box.right -= w;
  }
  // Moves the box into the plot without changing its size. The low side is checked last, so a box
  // larger than the plot keeps its left and top edges inside and runs over at the right or bottom.
  auto shift = [](int& a, int& b, int low, int high) {
    if (b > high) {
      a -= b - high;
      b = high;
    }
    if (a < low) {
      b += low - a;
      a = low;
    }
  };
  shift(box.left, box.right, plot.left, plot.right);
  shift(box.top, box.bottom, plot.top, plot.bottom);
  return box;
}

}  // namespace qv
