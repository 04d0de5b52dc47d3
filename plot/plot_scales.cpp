/*
 * Computes and changes the axis ranges of a document's panels: taken from the data, shared inside
 * plot groups, rounded, or moved by zoom, shift, box and drag. Automatic scaling runs in a fixed
 * order: RangesFromDataExtent writes raw ranges, ShareGroupScales widens them to common ones, and
 * MakeNiceScales rounds them and decides which Y scales show. The state lives in the panels' low,
 * high, span and gridStep arrays, indexed by axis, and span has to follow when a bound changes. A
 * range may run downwards (low above high); AutoScaleGroup and ZoomToBox put that direction back
 * with RestoreOrientation.
 */
#include "plot/plot_scales.h"

#include <algorithm>
#include <cmath>

#include "core/text_utils.h"
#include "plot/log_axis.h"
#include "plot/nice_scale.h"
#include "plot/stored_points.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

// A token with this opcode in the Y expression makes Normalize subtract instead of divide.
constexpr int kOpcodeDb = 86;
// SetAxisRange accepts nonzero magnitudes strictly between these two bounds. MakeNiceScales also
// uses the smaller one to tell when the data of a log axis reach 0.
constexpr double kSmallestBound = 1e-50;
constexpr double kLargestBound = 1e50;

// Both modes take their range from the data, but they part in the second pass of MakeNiceScales:
// it overwrites the limit scales for kScaleAuto alone, so a kScaleAutoOnce axis keeps its old
// limits for RestoreLimitScales.
bool IsAuto(int mode) { return mode == kScaleAuto || mode == kScaleAutoOnce; }

bool IsNone(const std::string& text) { return EqualNoCase(text, "None"); }

// The factor that turns the axis's values into the units its labels show. A factor the
// format chose itself ("Auto") follows each curve's own range (1 V against 999.88 mV), so
// curves share their ranges in their values then; only a factor the user fixed makes the
// shared range one of displayed units.
double DisplayFactor(PlotPanel& panel, int axis) {
  const std::string& text = panel.ScaleFactorText(axis);
  if (IsNone(text) || text.empty() || EqualNoCase(text, "Auto")) return 1.0;
  const double f = panel.ScaleFormat(axis).scaleFactor;
  // ShareRange divides by this factor, so 0 has to count as 1.
  return f == 0.0 ? 1.0 : f;
}

bool ScalingEnabled(const CAPDoc& doc, int axis) {
  return axis == kAxisX ? doc.plotFlags.enableXScaling != 0 : doc.plotFlags.enableYScaling != 0;
}

// The panels of the selected panel's plot group (the selected panel alone outside groups).
std::vector<int> SelectedGroup(const CAPDoc& doc) {
  if (doc.selectedPanel < 0 || doc.selectedPanel >= doc.PanelCount()) return {};
  const int group = doc.Panel(doc.selectedPanel).plotGroup;
  // Plot groups are numbered from 1; a lower number means the panel stands alone.
  if (group < 1) return {doc.selectedPanel};
  return doc.GroupPanels(group);
}

bool UsesDb(const CompiledExpression& e) {
  for (const ExpressionToken& t : e.tokens)
    if (t.opcode == kOpcodeDb) return true;
  return false;
}

// The tolerance is relative, one millionth of the larger magnitude: 1000 against 1000.0005 counts
// as equal, 1000 against 1000.002 does not.
bool DiffersFromLimit(double value, double limit) {
  const double larger = std::max({std::fabs(value), std::fabs(limit), 1e-300});
  return std::fabs(value - limit) > 1e-6 * larger;
}

// What an expression measures, as the unit bits of the quantities it reads (volts,
// amperes, coulombs ... in its usage words).
std::uint64_t QuantityOf(const CompiledExpression& e) {
  // The two bits taken from usage2 land at bits 36 and 37, clear of the 18 bits from usage, so two
  // results are equal exactly when the unit bits of both words are.
  constexpr std::uint32_t kUnitBits = 0x3FFFF, kUnitBits2 = 0x30;
  return (static_cast<std::uint64_t>(e.usage2 & kUnitBits2) << 32) | (e.usage & kUnitBits);
}

// The widest range of the panels on the axis becomes every one's (with the largest grid
// step), in each panel's display factor.
void ShareRange(CAPDoc& doc, const std::vector<int>& members, int axis) {
  bool any = false, descending = false;
  double lo = 0, hi = 0, step = 0;
  for (int i : members) {
    PlotPanel& p = doc.Panel(i);
    // The writing loop below repeats this test, so a skipped panel, or a digital one on the Y
    // axis, neither widens the shared range nor receives it.
    if (p.Skipped() || (axis == kAxisY && p.digital)) continue;
    const double f = DisplayFactor(p, axis);
    const double a = std::min(p.low[axis], p.high[axis]) * f, b = std::max(p.low[axis], p.high[axis]) * f;
    if (!any) {
      // The first panel that counts sets the direction for the whole set, since the bounds
      // themselves are gathered in ascending order.
      descending = p.low[axis] > p.high[axis];
      lo = a, hi = b, step = std::fabs(p.gridStep[axis] * f);
      any = true;
    } else {
      lo = std::min(lo, a);
      hi = std::max(hi, b);
      step = std::max(step, std::fabs(p.gridStep[axis] * f));
    }
  }
  if (!any) return;
  for (int i : members) {
    PlotPanel& p = doc.Panel(i);
    if (p.Skipped() || (axis == kAxisY && p.digital)) continue;
    const double f = DisplayFactor(p, axis);
    // Dividing by the panel's own factor turns displayed units back into axis values. A panel of 0
    // to 2 with factor 1000 and one of 0 to 500 with factor 1 share 0 to 2000, stored as 0 to 2
    // and 0 to 2000.
    p.low[axis] = (descending ? hi : lo) / f;
    p.high[axis] = (descending ? lo : hi) / f;
    p.gridStep[axis] = step / f;
    p.span[axis] = p.high[axis] - p.low[axis];
  }
}

}  // namespace

void ShareGroupScales(CAPDoc& doc, int firstAxis, int lastAxis) {
  // The formats are brought up to date before any sharing, because DisplayFactor reads its factor
  // from them.
  for (int i = 0; i < doc.PanelCount(); ++i)
    for (int axis = kAxisX; axis <= kAxisY; ++axis) doc.Panel(i).UpdateAxisFormats(axis);
  for (int group = 1; group <= 9; ++group) {
    const std::vector<int> members = doc.GroupPanels(group);
    if (members.empty()) continue;
    for (int axis = firstAxis; axis <= lastAxis; ++axis) {
      // One Y range serves the curves of one unit: a current beside voltages keeps a
      // range of its own (on the volts' range it would lie flat along zero).
      std::vector<std::vector<int>> sets;
      if (axis == kAxisY) {
        // The two lists run in parallel: units[k] is the quantity of the panels in sets[k]. If
        // members 1, 2 and 3 plot a voltage, a current and a voltage, the sets become {1, 3} and
        // {2}.
        std::vector<std::uint64_t> units;
        for (int i : members) {
          const std::uint64_t unit = QuantityOf(doc.Panel(i).yExpression);
          const auto at = std::find(units.begin(), units.end(), unit);
          if (at == units.end()) {
            units.push_back(unit);
            sets.push_back({i});
          } else {
            sets[static_cast<std::size_t>(at - units.begin())].push_back(i);
          }
        }
      } else {
        sets.push_back(members);
      }
      for (const std::vector<int>& set : sets) ShareRange(doc, set, axis);
    }
  }
}

void DecideShownYScales(CAPDoc& doc) {
  const bool same = doc.plotFlags.sameYScales != 0;
  // Clearing the flags first leaves 0 on the panels that the loop below passes over: skipped ones,
  // digital ones and those outside groups 1 to 9.
  for (int i = 0; i < doc.PanelCount(); ++i) doc.Panel(i).layout.yScaleShown = 0;
  for (int group = 1; group <= 9; ++group) {
    const std::vector<int> members = doc.GroupPanels(group);
    bool anyShown = false;
    for (std::size_t m = 0; m < members.size(); ++m) {
      PlotPanel& p = doc.Panel(members[m]);
      if (p.Skipped() || p.digital) continue;
      if (!anyShown) {
        p.layout.yScaleShown = 1;  // the group's first analog curve, or the next one when the first was not
        anyShown = true;
        continue;
      }
      // With same Y scales, a curve of a quantity already shown shares that scale.
      bool duplicate = false;
      for (std::size_t e = 0; e < m && !duplicate; ++e) {
        const PlotPanel& q = doc.Panel(members[e]);
        if (q.Skipped() || q.digital) continue;
        if (same && QuantityOf(q.yExpression) == QuantityOf(p.yExpression)) {
          duplicate = true;
          break;
        }
        // Without a match by quantity, the scale is hidden only if bounds, number format and
        // factor all agree exactly with those of an earlier member.
        duplicate = q.low[kAxisY] == p.low[kAxisY] && q.high[kAxisY] == p.high[kAxisY] &&
                    std::string(q.formats.scaleY.specifier) == p.formats.scaleY.specifier &&
                    q.formats.scaleY.scaleFactor == p.formats.scaleY.scaleFactor;
      }
      p.layout.yScaleShown = duplicate ? 0 : 1;
    }
  }
}

// Panels with no data yet, and axes that are not automatic, keep their range. While a run is
// active the X axis is left alone too, unless derivedWindow is set.
void RangesFromDataExtent(CAPDoc& doc, bool runActive, bool derivedWindow) {
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    if (p.Skipped()) continue;
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      const int mode = p.scaleMode[axis];
      if (!IsAuto(mode)) continue;
      if (runActive && !derivedWindow && axis == kAxisX) continue;
      if (axis == kAxisY && p.digital) continue;
      double high, low;
      // When this axis alone is kScaleAuto, the inside extent is used instead of the full one. The
      // condition cannot hold for both axes of a panel at once, so a single pair of inside values
      // is enough. A kScaleAutoOnce axis takes the full extent.
      if (mode == kScaleAuto && p.scaleMode[1 - axis] != kScaleAuto && !p.digital) {
        high = p.dataExtent[kExtentInsideMax];
        low = p.dataExtent[kExtentInsideMin];
      } else {
        high = p.dataExtent[axis == kAxisX ? kExtentXMax : kExtentYMax];
        low = p.dataExtent[axis == kAxisX ? kExtentXMin : kExtentYMin];
      }
      if (high < low) continue;  // nothing seen
      // A flat curve would give a range of zero width, so it is opened up: a constant 5 becomes
      // 2.5 to 10, and a constant 0 becomes -1 to 1.
      if (low == high) {
        if (low == 0.0) low = -1.0, high = 1.0;
        else low *= 0.5, high *= 2.0;
      }
      p.low[axis] = low;
      p.high[axis] = high;
      p.span[axis] = high - low;
    }
  }
}

bool AllPanelsHavePoints(const CAPDoc& doc) {
  for (int i = 0; i < doc.PanelCount(); ++i)
    if (!doc.Panel(i).Skipped() && doc.Panel(i).lastPoint < 0) return false;
  // A document without panels also gives false, so the automatic scaling that asks here leaves it
  // untouched.
  return doc.PanelCount() > 0;
}

// Works in passes over all panels: round the automatic ranges and note whether they moved, decide
// the shown Y scales, store the kScaleAuto ranges as limits, then update formats and modes. It
// returns false without changing anything while a drawn panel has no point.
bool MakeNiceScales(CAPDoc& doc, bool updateFormats, bool runActive) {
  if (!AllPanelsHavePoints(doc)) return false;
  bool moved = false;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    if (p.Skipped()) continue;
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (!IsAuto(p.scaleMode[axis])) continue;
      // A range of zero width cannot be divided into steps, so it waits here; the second pass
      // widens it if the mode is kScaleAuto.
      if (doc.AxisRangeFromLimits(p, axis) || (p.digital && axis == kAxisY) || p.low[axis] == p.high[axis]) continue;
      const bool linear = p.linear[axis] != 0;
      double lo = p.low[axis], hi = p.high[axis];
      // A log axis whose data reach 0 (stored as the floor) shows five decades under the
      // data's top as they are: rounding them out would add decades of nothing.
      const bool reachesZero = !linear && !(std::min(lo, hi) > kSmallestBound);
      // Log axes are rounded in exponents: if LogAxisBounds leaves 10 and 1000, ChooseNiceScale
      // sees 1 and 3, and pow turns its results back into values.
      if (!linear) {
        LogAxisBounds(lo, hi);
        if (reachesZero) p.low[axis] = lo, p.high[axis] = hi;
        lo = std::log10(lo);
        hi = std::log10(hi);
      }
      double step = p.gridStep[axis];
      const int divisions = axis == kAxisX ? doc.plotFlags.xDivisions : doc.plotFlags.yDivisions;
      // A result of 0 means a round scale was found; with any other result the panel keeps the
      // bounds it had.
      if (!reachesZero && ChooseNiceScale(divisions, &hi, hi, lo, &lo, &step) == 0) {
        p.low[axis] = linear ? lo : std::pow(10.0, lo);
        p.high[axis] = linear ? hi : std::pow(10.0, hi);
      }
      if (linear) p.gridStep[axis] = step;
      p.span[axis] = p.high[axis] - p.low[axis];
      // limitScales holds four numbers for an axis: low, high, grid step and bold grid step, with
      // X at index 0 and Y at index 4. The comparison has to happen now, because the second pass
      // overwrites these limits with the new range.
      const double* limit = &p.limitScales[axis * 4];
      if (DiffersFromLimit(p.low[axis], limit[0]) || DiffersFromLimit(p.high[axis], limit[1])) moved = true;
    }
  }
  // This has to follow the rounding, since it compares the panels' Y bounds to find duplicate
  // scales.
  DecideShownYScales(doc);
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (p.scaleMode[axis] != kScaleAuto) continue;
      double& low = p.low[axis];
      double& high = p.high[axis];
      if (!p.linear[axis]) LogAxisBounds(low, high);
      // Equal bounds can still arrive here from axes the first pass left out; 3 to 3 becomes 2 to
      // 4 on a linear axis.
      if (low == high) low -= 1.0, high += 1.0;
      p.span[axis] = high - low;
      doc.WriteRangeBack(p, axis);
      double* limit = &p.limitScales[axis * 4];
      limit[0] = low, limit[1] = high, limit[2] = p.gridStep[axis], limit[3] = p.boldGridStep[axis];
    }
  }
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (updateFormats) p.UpdateAxisFormats(axis);
      // During a run the automatic modes stay, so that later points can scale again; outside one
      // the range just found is frozen.
      if (!runActive && IsAuto(p.scaleMode[axis])) p.scaleMode[axis] = kScaleFixed;
    }
  }
  return moved;
}

// Marks the enabled axes of the selected group as kScaleAutoOnce and then runs the usual scaling
// steps over the whole document, so axes elsewhere that are already automatic are rescaled as
// well.
void AutoScaleGroup(CAPDoc& doc, bool runActive) {
  if (!(doc.documentFlags & 0x400)) return;
  const std::vector<int> members = SelectedGroup(doc);
  struct Noted {
    int panel, axis;
    bool ascending;
  };
  std::vector<Noted> noted;
  for (int i : members) {
    PlotPanel& p = doc.Panel(i);
    if (p.Skipped()) continue;
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (!ScalingEnabled(doc, axis)) continue;
      // The direction must be noted before scaling, because RangesFromDataExtent writes the
      // smaller data value into low.
      noted.push_back({i, axis, p.low[axis] < p.high[axis]});
      p.scaleMode[axis] = kScaleAutoOnce;
    }
  }
  RangesFromDataExtent(doc, runActive);
  // X ranges are shared in either case; Y ranges join in only when the same-Y-scales flag is set.
  ShareGroupScales(doc, kAxisX, doc.plotFlags.sameYScales ? kAxisY : kAxisX);
  MakeNiceScales(doc, true, runActive);
  for (const Noted& n : noted) RestoreOrientation(doc.Panel(n.panel), n.axis, n.ascending);
}

bool AutoScaleAfterRun(CAPDoc& doc, bool runActive) {
  // Testing for points before the first step keeps the raw ranges from being written when
  // MakeNiceScales would refuse to finish them.
  if (!AllPanelsHavePoints(doc)) return false;
  RangesFromDataExtent(doc, runActive);
  ShareGroupScales(doc, kAxisX, doc.plotFlags.sameYScales ? kAxisY : kAxisX);
  return MakeNiceScales(doc, true, runActive);
}

void SaveLimitScales(CAPDoc& doc) {
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    if (!p.IsPlotted() && !p.FeedsNumericOutput()) continue;
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      p.UpdateAxisFormats(axis);
      double* limit = &p.limitScales[axis * 4];
      limit[0] = p.low[axis], limit[1] = p.high[axis], limit[2] = p.gridStep[axis], limit[3] = p.boldGridStep[axis];
    }
  }
}

bool RestoreLimitScales(CAPDoc& doc) {
  bool changed = false;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      const double* limit = &p.limitScales[axis * 4];
      // Exact comparison is enough, since the limits are plain copies of earlier ranges. Axes that
      // already match are passed over and do not count as a change.
      if (p.low[axis] == limit[0] && p.high[axis] == limit[1] && p.gridStep[axis] == limit[2] &&
          p.boldGridStep[axis] == limit[3])
        continue;
      p.low[axis] = limit[0], p.high[axis] = limit[1], p.gridStep[axis] = limit[2], p.boldGridStep[axis] = limit[3];
      p.span[axis] = p.high[axis] - p.low[axis];
      p.UpdateAxisFormats(axis);
      changed = true;
    }
  }
  return changed;
}

// All checks come before the first write, so a refused range leaves the panel as it was. Low may
// lie above high, which gives a descending axis with a negative span.
bool SetAxisRange(PlotPanel& panel, int axis, double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high)) return false;
  if (!panel.linear[axis] && !(low > 0.0 && high > 0.0)) return false;
  for (double bound : {low, high}) {
    // A bound of exactly 0 would fail the magnitude test, yet it is an ordinary end for a linear
    // axis.
    if (bound == 0.0 && panel.linear[axis]) continue;
    const double m = std::fabs(bound);
    if (!(m > kSmallestBound && m < kLargestBound)) return false;
  }
  panel.low[axis] = low;
  panel.high[axis] = high;
  panel.span[axis] = high - low;
  return true;
}

void RestoreOrientation(PlotPanel& panel, int axis, bool ascending) {
  // Equal bounds have no direction, so they are left alone.
  if ((panel.low[axis] < panel.high[axis]) != ascending && panel.low[axis] != panel.high[axis]) {
    std::swap(panel.low[axis], panel.high[axis]);
    panel.span[axis] = panel.high[axis] - panel.low[axis];
  }
}

void ZoomGroup(CAPDoc& doc, bool zoomIn) {
  for (int i : SelectedGroup(doc)) {
    PlotPanel& p = doc.Panel(i);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (!ScalingEnabled(doc, axis) || (axis == kAxisY && p.digital)) continue;
      // Zooming in turns 0 to 8 into 2 to 6, and zooming out from there gives 0 to 8 again. The
      // span is signed, so descending axes zoom the same way.
      const double span = p.high[axis] - p.low[axis];
      const bool set = zoomIn ? SetAxisRange(p, axis, p.low[axis] + span / 4, p.high[axis] - span / 4)
                              : SetAxisRange(p, axis, p.low[axis] - span / 2, p.high[axis] + span / 2);
      // X comes first, so a refusal there leaves Y unzoomed as well, whereas a refusal on Y comes
      // after X has been stored.
      if (!set) break;
      p.UpdateAxisFormats(axis);
    }
  }
}

bool ShiftScales(CAPDoc& doc, int command) {
  const int axis = command == kCommandShiftLeft || command == kCommandShiftRight ? kAxisX : kAxisY;
  if (!ScalingEnabled(doc, axis)) return false;
  const bool up = command == kCommandShiftRight || command == kCommandShiftUp;
  for (int i : SelectedGroup(doc)) {
    PlotPanel& p = doc.Panel(i);
    if (p.plotType != kPlotRectangular || (axis == kAxisY && p.digital)) continue;
    if (p.linear[axis]) {
      // With the signed span a shift goes towards the high end of the axis or away from it: 0 to
      // 10 shifted up becomes 1 to 11, and the descending 10 to 0 becomes 9 to -1.
      const double d = 0.1 * (p.high[axis] - p.low[axis]) * (up ? 1 : -1);
      p.low[axis] += d;
      p.high[axis] += d;
    } else {
      const double f = up ? 10.0 : 0.1;
      // Both products are tested before either bound changes, so a bound that would underflow to 0
      // leaves the log axis whole.
      if (!(p.low[axis] * f > 0.0) || !(p.high[axis] * f > 0.0)) continue;
      p.low[axis] *= f;
      p.high[axis] *= f;
    }
    p.span[axis] = p.high[axis] - p.low[axis];
    p.UpdateAxisFormats(axis);
  }
  return true;
}

void ZoomToBox(CAPDoc& doc, int panelIndex, PointValue corner, PointValue other) {
  if (panelIndex < 0 || panelIndex >= doc.PanelCount()) return;
  const RectValue& r = doc.Panel(panelIndex).layout.plot;
  // The far point of the box is pulled back to the plot area of the panel it was drawn in, so a
  // mouse released outside ends at the edge.
  other.x = std::clamp(other.x, r.left, r.right);
  other.y = std::clamp(other.y, r.top, r.bottom);
  if (corner == other) return;
  const int group = doc.Panel(panelIndex).plotGroup;
  const std::vector<int> members = group >= 1 ? doc.GroupPanels(group) : std::vector<int>{panelIndex};
  for (int i : members) {
    PlotPanel& p = doc.Panel(i);
    // The same pixels are converted with the scales of each group member, so one box selects a
    // different value range in panels whose axes differ.
    const double x1 = PixelToValue(p, kAxisX, corner.x), x2 = PixelToValue(p, kAxisX, other.x);
    const double y1 = PixelToValue(p, kAxisY, corner.y), y2 = PixelToValue(p, kAxisY, other.y);
    // A box without width or height would give an empty range. A digital panel needs no height, as
    // its Y axis is not zoomed.
    if (x1 == x2 || (y1 == y2 && !p.digital)) continue;
    const double values[2][2] = {{x1, x2}, {y1, y2}};
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (!ScalingEnabled(doc, axis) || (axis == kAxisY && p.digital)) continue;
      const bool ascending = p.low[axis] < p.high[axis];
      if (!SetAxisRange(p, axis, values[axis][0], values[axis][1])) break;
      // The box may be drawn from any corner, so its values come in either order and the axis
      // direction has to be put back.
      RestoreOrientation(p, axis, ascending);
      p.UpdateAxisFormats(axis);
    }
  }
}

bool DragScales(CAPDoc& doc, int panelIndex, PointValue from, PointValue to) {
  if (panelIndex < 0 || panelIndex >= doc.PanelCount() || from == to) return false;
  if (doc.Panel(panelIndex).plotType != kPlotRectangular) return false;
  const int group = doc.Panel(panelIndex).plotGroup;
  const std::vector<int> members = group >= 1 ? doc.GroupPanels(group) : std::vector<int>{panelIndex};
  for (int i : members) {
    PlotPanel& p = doc.Panel(i);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      if (!ScalingEnabled(doc, axis) || (axis == kAxisY && p.digital)) continue;
      const double a = PixelToValue(p, axis, axis == kAxisX ? from.x : from.y);
      const double b = PixelToValue(p, axis, axis == kAxisX ? to.x : to.y);
      if (p.linear[axis]) {
        // Moving both bounds by a - b keeps the grabbed value under the mouse: on 0 to 10,
        // dragging from 4 to 6 gives -2 to 8, and 4 now lies where 6 was.
        p.low[axis] += a - b;
        p.high[axis] += a - b;
      } else {
        // The value under the mouse follows it: both bounds scale by from / to.
        const double f = b == 0.0 ? 0.0 : a / b;
        // A quotient that is 0 or negative cannot scale a log axis, so the axis stays put.
        // Normally 1 to 1000 dragged from 10 to 100 becomes 0.1 to 100.
        if (!(p.low[axis] * f > 0.0)) continue;
        p.low[axis] *= f;
        p.high[axis] *= f;
      }
      p.span[axis] = p.high[axis] - p.low[axis];
    }
  }
  return true;
}

std::vector<int> SyncXScales(CAPDoc& doc, int panelIndex) {
  std::vector<int> changed;
  if (panelIndex < 0 || panelIndex >= doc.PanelCount()) return changed;
  const PlotPanel& source = doc.Panel(panelIndex);
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    // Panels with the source's group number are passed over; this function does not change their
    // ranges.
    if (i == panelIndex || p.plotGroup == source.plotGroup) continue;
    if (!SameCompiledExpression(p.xExpression, source.xExpression)) continue;
    p.low[kAxisX] = source.low[kAxisX];
    p.high[kAxisX] = source.high[kAxisX];
    p.span[kAxisX] = p.high[kAxisX] - p.low[kAxisX];
    changed.push_back(i);
  }
  return changed;
}

// The four lists are indexed by panel number, so a record fits the document only while the panels
// keep their order. Grid steps are not part of it.
ScaleUndoRecord SaveScaleRanges(const CAPDoc& doc) {
  ScaleUndoRecord r;
  for (int i = 0; i < doc.PanelCount(); ++i) {
    const PlotPanel& p = doc.Panel(i);
    r.xLow.push_back(p.low[kAxisX]);
    r.yLow.push_back(p.low[kAxisY]);
    r.xHigh.push_back(p.high[kAxisX]);
    r.yHigh.push_back(p.high[kAxisY]);
  }
  return r;
}

void SwapScaleRanges(CAPDoc& doc, ScaleUndoRecord& r) {
  // The shorter count wins, so panels beyond the record keep their ranges. The other three lists
  // must be as long as xLow.
  const std::size_t n = std::min(r.xLow.size(), static_cast<std::size_t>(doc.PanelCount()));
  for (std::size_t i = 0; i < n; ++i) {
    PlotPanel& p = doc.Panel(static_cast<int>(i));
    std::swap(p.low[kAxisX], r.xLow[i]);
    std::swap(p.low[kAxisY], r.yLow[i]);
    std::swap(p.high[kAxisX], r.xHigh[i]);
    std::swap(p.high[kAxisY], r.yHigh[i]);
    for (int axis = kAxisX; axis <= kAxisY; ++axis) {
      p.span[axis] = p.high[axis] - p.low[axis];
      p.UpdateAxisFormats(axis);
    }
  }
}

double StoredYExtreme(const CAPDoc& doc, const PlotPanel& panel, bool largest) {
  // The start value is returned unchanged if there is no stored value to compare.
  double best = largest ? -1e300 : 1e300;
  ForEachStoredValue(doc, panel.yColumn, 0, panel.lastPoint, [&](int, double y) {
    best = largest ? std::max(best, y) : std::min(best, y);
    return true;
  });
  return best;
}

void Normalize(CAPDoc& doc, int panelIndex, int command, double value) {
  if (panelIndex < 0 || panelIndex >= doc.PanelCount()) return;
  PlotPanel& p = doc.Panel(panelIndex);
  if (p.digital) return;
  double operand;
  bool subtract, undo;
  // A command of 0 means the values are not normalized now. The operand and the kind of arithmetic
  // are kept in the panel so that the next call can reverse exactly this step.
  if (p.normalizeCommand == 0) {
    p.normalizeSubtract = UsesDb(p.yExpression) ? 1 : 0;
    p.normalizeValue = value;
    p.normalizeCommand = command;
    operand = value;
    subtract = p.normalizeSubtract != 0;
    undo = false;
  } else {
    // To undo, the stored operand and arithmetic are used and the arguments command and value are
    // ignored, so a call with another command also undoes the normalization.
    operand = p.normalizeValue;
    subtract = p.normalizeSubtract != 0;
    undo = true;
    p.normalizeValue = 0.0;
    p.normalizeCommand = 0;
  }
  // With 0 there is nothing to subtract and no division is possible, so the data stay as they are.
  // The toggle has already been switched by then.
  if (operand == 0.0) return;
  double yMax = -1e200, yMin = 1e200;
  for (int i = 0; i <= p.lastPoint; ++i) {
    double y = *doc.GetPointValue(p.yColumn, i);
    // Dividing by 4 turns 2 into 0.5 and the undo multiplies it back to 2; in dB an operand of 6
    // turns 20 into 14 and back.
    if (subtract) y = undo ? y + operand : y - operand;
    else y = undo ? y * operand : y / operand;
    doc.SetPointValue(p.yColumn, i, &y);
    // All stored points are converted, but those before the first plotted one stay out of the Y
    // extent. If none counts, the maximum stays below the minimum, which RangesFromDataExtent
    // reads as no data.
    if (i >= p.firstPlottedPoint) yMax = std::max(yMax, y), yMin = std::min(yMin, y);
  }
  p.dataExtent[kExtentYMax] = yMax;
  p.dataExtent[kExtentYMin] = yMin;
}

}  // namespace qv
