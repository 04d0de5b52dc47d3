/*
 * Finds points on plotted curves, moves a plot's two cursors to them and formats what the cursors
 * show. A cursor command takes the selected panel, turns the function and step into a point or an
 * x value, and ends in MoveCursor, which sets the same cursor in every linked panel. Searches work
 * within one branch, a run of consecutive points, and use indices counted over the whole panel,
 * while a cursor stores its branch and the offset in it. The pixel and text functions read the
 * stored cursors, so a move must come before them.
 */
#include "plot/cursor_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/numeric_output_curves.h"
#include "core/complex_math.h"
#include "core/guarded_math.h"
#include "core/number_format.h"
#include "plot/value_mapping.h"

namespace qv {
namespace {

// On these plots a point is a complex value, so the x clamping, the interpolation flags and the
// cursor's stored values differ from other plots.
bool IsChart(const PlotPanel& p) { return p.plotType == kPlotPolar || p.plotType == kPlotSmith; }

double X(const CAPDoc& doc, const PlotPanel& p, int i) { return doc.PointValue(CursorXColumn(p), i); }
double Y(const CAPDoc& doc, const PlotPanel& p, int i) { return doc.PointValue(CursorYColumn(p), i); }

// Groups below 1 never match, so two panels that both have group 0 are not linked.
bool SameGroup(const PlotPanel& a, const PlotPanel& b) { return a.plotGroup == b.plotGroup && a.plotGroup >= 1; }

// The branch of a point, its start and end in the panel's indices.
struct BranchSpan {
  // The defaults describe an empty span: no branch, and an end before the start. Callers test for
  // either.
  int branch = -1, start = 0, end = -1;
};
BranchSpan SpanOf(const CAPDoc& doc, int panel, int branch) {
  BranchSpan s;
  const PlotPanel& p = doc.Panel(panel);
  if (branch < 0 || branch >= static_cast<int>(p.branchStarts.size())) return s;
  s.branch = branch;
  s.start = doc.BranchStart(p, branch);
  s.end = doc.BranchEnd(p, branch);
  return s;
}
BranchSpan SpanOfPoint(const CAPDoc& doc, int panel, int point) {
  return SpanOf(doc, panel, doc.FindRunOfPoint(point, panel));
}
int BranchTotal(const PlotPanel& p) { return static_cast<int>(p.branchStarts.size()); }

// The nearer of j and j + 1 in a branch to x (j on equal distance); the branch start when
// x lies before it, the end otherwise, when no interval holds x.
int NearestInBranch(const CAPDoc& doc, const PlotPanel& p, const BranchSpan& s, double x) {
  // An interval matches whether x rises or falls along the branch. With ends 2 and 4, an x of 2.5
  // is 0.5 from the first and 1.5 from the second, so j is returned.
  for (int j = s.start; j < s.end; ++j) {
    const double a = X(doc, p, j), b = X(doc, p, j + 1);
    if ((a <= x && x <= b) || (b <= x && x <= a)) return std::fabs(x - a) <= std::fabs(b - x) ? j : j + 1;
  }
  return x < X(doc, p, s.start) ? s.start : s.end;
}

int WrapBranch(int branch, int step, int count) {
  if (count <= 0) return 0;
  // The remainder of a negative number is negative in C++, hence the added count: branch 0 with
  // step -1 of 3 gives (-1 + 3) % 3 = 2.
  return ((branch + step) % count + count) % count;
}

// High or Low over a branch: the first point of the largest (smallest) Y.
int ExtremeInBranch(const CAPDoc& doc, const PlotPanel& p, const BranchSpan& s, bool high) {
  // The strict comparison keeps the first of equal values and passes over NaN. If nothing beats
  // the starting value, the branch start is returned.
  double best = high ? -1e38 : 1e38;
  int at = s.start;
  for (int i = s.start; i <= s.end; ++i) {
    const double y = Y(doc, p, i);
    if (high ? y > best : y < best) best = y, at = i;
  }
  return at;
}

// Peak, Valley or Inflection walking from a in a direction through the branch.
int WalkForTurn(const CAPDoc& doc, const PlotPanel& p, const BranchSpan& s, int a, int dir, int function) {
  const bool inflection = function == kCursorInflection;
  // The steepness is taken without its sign, so an inflection is where it stops growing. A
  // vertical step counts as 1e300 to avoid dividing by zero, and two equal points count as flat.
  auto slope = [&](int i, int previous) {
    const double dx = X(doc, p, i) - X(doc, p, previous);
    const double dy = Y(doc, p, i) - Y(doc, p, previous);
    return dx == 0.0 ? (dy == 0.0 ? 0.0 : 1e300) : std::fabs(dy / dx);
  };
  int i = a, trend = 0;
  // An inflection compares slopes, and none exists before the first step, so that step only stores
  // one.
  bool havePrevious = !inflection;
  double previous = inflection ? 0.0 : Y(doc, p, a);
  int lastWalked = a;
  bool wrapped = false;
  const int length = s.end - s.start + 1;
  // The bound of about two passes ends the walk even if no other exit is met.
  for (int guard = 0; guard <= 2 * length + 2; ++guard) {
    int next = i + dir;
    if (next < s.start || next > s.end) {
      // The branch end counts as a turn if the curve was still heading that way: rising into the
      // end makes it a peak, falling into it a valley.
      if ((function == kCursorPeak && trend > 0) || (function == kCursorValley && trend < 0) ||
          (inflection && trend > 0))
        return i;
      if (wrapped) break;
      wrapped = true;
      // On from the other end of the branch.
      i = dir > 0 ? s.start : s.end;
      // The jump between the two ends is no change along the curve, so the trend starts afresh.
      trend = 0;
      havePrevious = !inflection;
      previous = inflection ? 0.0 : Y(doc, p, i);
      if (i == a) break;
      continue;
    }
    // Back at the starting point after the wrap, the whole branch has been seen.
    if (wrapped && next == a) break;
    const double q = inflection ? slope(next, i) : Y(doc, p, next);
    if (havePrevious) {
      if (q > previous) {
        if ((function == kCursorValley) && trend < 0) return i;
        trend = 1;
      } else if (q < previous) {
        if ((function == kCursorPeak || inflection) && trend > 0) return i;
        trend = -1;
      }
    }
    havePrevious = true;
    previous = q;
    i = next;
    lastWalked = i;
  }
  // Without a turn, a peak or valley search falls back to the highest or lowest point of the
  // branch, and an inflection search to the last point walked.
  if (function == kCursorPeak) return ExtremeInBranch(doc, p, s, true);
  if (function == kCursorValley) return ExtremeInBranch(doc, p, s, false);
  return lastWalked;
}

int FlagsOf(const PlotPanel& p) { return IsChart(p) ? 0 : p.GetInterpolationFlags(false); }

// The Y of a panel at x within one branch (linear or log interpolation).
bool YInBranch(const CAPDoc& doc, const PlotPanel& p, const BranchSpan& s, double x, double& y) {
  // False when the branch is empty or has no crossing at x; y is to be used only on true. The
  // crossing call takes the end of the range before its start.
  if (s.branch < 0 || s.end < s.start) return false;
  bool found = false;
  CurveCrossingIndex(doc, &y, x, p.digital != 0, CursorXColumn(p), CursorYColumn(p), s.end, s.start, FlagsOf(p), &found);
  return found;
}

}  // namespace

// On a chart the panel's x column holds the real part, so the x value searched by comes from the
// first AC column when there is one.
int CursorXColumn(const PlotPanel& p) { return IsChart(p) && p.acColumns[0] >= 0 ? p.acColumns[0] : p.xColumn; }
int CursorYColumn(const PlotPanel& p) { return p.yColumn; }

// The reverse of the split MoveCursor makes: a branch starting at 200 and an offset of 15 give
// 215. A missing branch start counts as 0.
int CursorPointIndex(const CAPDoc& doc, int panel, int cursor) {
  const PlotPanel& p = doc.Panel(panel);
  const PanelCursor& c = p.cursors[cursor];
  const int start = doc.BranchStart(p, c.branch);
  return (start < 0 ? 0 : start) + c.point;
}

// Places one cursor at the same x in the source panel and in the panels linked to it, and returns
// the source panel's final point. A given value replaces the x of the point, so the cursor can
// stand between two points; the point still tells the branch and where to search. An unknown panel
// changes nothing.
int MoveCursor(CAPDoc& doc, int panel, int cursor, int point, const double* value, const CursorOptions& options) {
  if (panel < 0 || panel >= doc.PanelCount()) return point;
  PlotPanel& source = doc.Panel(panel);
  const double x = value ? *value : X(doc, source, point);
  const int branch = doc.FindRunOfPoint(point, panel);
  if (branch >= 0) doc.currentBranch = branch;
  int finalPoint = point;
  for (int j = 0; j < doc.PanelCount(); ++j) {
    PlotPanel& target = doc.Panel(j);
    // The source panel is always handled; another one must not be skipped and must share its
    // group, unless all groups move together.
    if (j != panel && (target.Skipped() || !(options.allPlotGroups || SameGroup(target, source)))) continue;
    PanelCursor& c = target.cursors[cursor];
    double jx = x;
    // A panel without points still takes the x but has no branch to search.
    if (target.lastPoint < 0) {
      c.x = jx;
      c.y = Y(doc, target, 0);
      c.point = 0;
      c.branch = 0;
      continue;
    }
    // The linked panel may have fewer branches: branch 4 in a panel with two becomes branch 1.
    const int b = std::clamp(branch, 0, std::max(BranchTotal(target) - 1, 0));
    BranchSpan s = SpanOf(doc, j, b);
    if (s.branch < 0 || s.end < s.start) s = BranchSpan{0, 0, target.lastPoint};
    // Searching from the given point matters where the curve passes x more than once, as the
    // crossing at or after that point is then met first. Digital and linked panels search from the
    // branch start.
    const int start = j == panel && !target.digital ? std::clamp(point, s.start, s.end) : s.start;
    double y = 0.0;
    bool found = false;
    int q = CurveCrossingIndex(doc, &y, jx, target.digital != 0, CursorXColumn(target), CursorYColumn(target), s.end,
                               start, FlagsOf(target), &found);
    // The crossing may lie before the given point, so a second search takes the whole branch.
    if (!found && start > s.start)
      q = CurveCrossingIndex(doc, &y, jx, target.digital != 0, CursorXColumn(target), CursorYColumn(target), s.end,
                             s.start, FlagsOf(target), &found);
    q = std::clamp(q, s.start, s.end);
    if (!IsChart(target)) {
      // An x beyond the data is pulled back to the data's edge with the point there. Since jx is
      // this panel's own copy, the other panels still get the x asked for.
      if (jx > target.dataExtent[kExtentXMax]) {
        jx = target.dataExtent[kExtentXMax];
        q = target.xMaxIndex;
        y = Y(doc, target, q);
      } else if (jx < target.dataExtent[kExtentXMin]) {
        jx = target.dataExtent[kExtentXMin];
        q = target.xMinIndex;
        y = Y(doc, target, q);
      }
    }
    // Digital curves show the value of the point itself, not one between two points.
    if (target.digital) y = Y(doc, target, q);
    c.x = jx;
    c.y = y;
    if (IsChart(target)) {
      c.y = doc.PointValue(target.xColumn, q);  // the real part
      c.y2 = doc.PointValue(target.yColumn, q);  // the imaginary part
    }
    // The branch is looked up again because the point at the data's edge may belong to a branch
    // other than the one searched.
    const int qb = doc.FindRunOfPoint(q, j);
    if (qb >= 0) {
      c.branch = qb;
      c.point = q - doc.BranchStart(target, qb);
    }
    if (j == panel) finalPoint = q;
  }
  return finalPoint;
}

// Finds the target point without moving a cursor; -1 means an unknown panel or a point in no
// branch. Left and right work within the branch, up and down change it and go on from the x of the
// old point.
int FindCursorPoint(const CAPDoc& doc, int a, int step, int panel, int function) {
  if (panel < 0 || panel >= doc.PanelCount()) return -1;
  const PlotPanel& p = doc.Panel(panel);
  BranchSpan s = SpanOfPoint(doc, panel, a);
  if (s.branch < 0) return -1;
  const int pointStep = step == kStepLeft ? -1 : step == kStepRight ? 1 : 0;
  const int branchStep = step == kStepUp ? 1 : step == kStepDown ? -1 : 0;
  const double cursorX = X(doc, p, a);
  // This also replaces s, so whatever follows works in the new branch.
  auto toBranch = [&](int newBranch) {
    s = SpanOf(doc, panel, newBranch);
    return NearestInBranch(doc, p, s, cursorX);
  };
  switch (function) {
    case kCursorNextPoint:
      if (branchStep) return toBranch(WrapBranch(s.branch, branchStep, BranchTotal(p)));
      // Past the end it goes on at the branch start plus the panel's first plotted point;
      // leftwards past the start it goes on at the end.
      if (pointStep > 0) return a + 1 > s.end ? s.start + p.firstPlottedPoint : a + 1;
      if (pointStep < 0) return a - 1 < s.start ? s.end : a - 1;
      return a;
    case kCursorPeak:
    case kCursorValley:
    case kCursorInflection: {
      if (branchStep) {
        int b = toBranch(WrapBranch(s.branch, branchStep, BranchTotal(p)));
        // Starting one point earlier lets the walk to the right find a turn at the nearest point
        // itself.
        b = b - 1 < s.start ? s.end : b - 1;
        return WalkForTurn(doc, p, s, b, 1, function);
      }
      return WalkForTurn(doc, p, s, a, pointStep >= 0 ? 1 : -1, function);
    }
    case kCursorHigh:
    case kCursorLow:
      // The returned point is not needed here; the call is made for the change of s.
      if (branchStep) toBranch(WrapBranch(s.branch, branchStep, BranchTotal(p)));
      return ExtremeInBranch(doc, p, s, function == kCursorHigh);
    case kCursorGlobalHigh:
    case kCursorGlobalLow: {
      const bool high = function == kCursorGlobalHigh;
      double best = high ? -1e38 : 1e38;
      int at = p.firstPlottedPoint;
      // Searches all branches at once, starting from the real value of point 0 when that point is
      // plotted.
      if (p.firstPlottedPoint == 0 && p.lastPoint >= 0) best = Y(doc, p, 0), at = 0;
      for (int i = p.firstPlottedPoint; i <= p.lastPoint; ++i) {
        const double y = Y(doc, p, i);
        if (high ? y > best : y < best) best = y, at = i;
      }
      return at;
    }
    default:
      return a;
  }
}

// Finds the interval of a branch that holds a value on either axis and returns its first point, or
// -1. The start offset counts from the branch start. On success, out gets the other coordinate at
// that value; it may be null.
int FindPointForValue(const CAPDoc& doc, int panel, double value, int axis, int startOffset, int branch, double* out) {
  if (panel < 0 || panel >= doc.PanelCount()) return -1;
  const PlotPanel& p = doc.Panel(panel);
  const BranchSpan s = SpanOf(doc, panel, branch);
  if (s.branch < 0 || s.end < s.start) return -1;
  const int column = axis == kAxisX ? CursorXColumn(p) : CursorYColumn(p);
  const int other = axis == kAxisX ? CursorYColumn(p) : CursorXColumn(p);
  const int start = std::clamp(s.start + startOffset, s.start, s.end);
  // A single point has no interval, so only an exact match counts.
  if (s.start == s.end) {
    if (doc.PointValue(column, s.start) != value) return -1;
    if (out) *out = axis == kAxisX ? value : doc.PointValue(other, s.start);
    return s.start;
  }
  auto encloses = [&](int i) {
    const double a = doc.PointValue(column, i), b = doc.PointValue(column, i + 1);
    return (a <= value && value <= b) || (b <= value && value <= a);
  };
  // The side to try first follows from the value at the start, and the other side is tried next.
  // With X of 0, 1, 2, 3, offset 1 and value 2.5 the scan goes right and returns 2.
  const bool upward = doc.PointValue(column, start) < value;
  int found = -1;
  auto scan = [&](int from, int dir) {
    for (int i = from; i >= s.start && i < s.end; i += dir)
      if (encloses(i)) return i;
    return -1;
  };
  // The last interval begins at s.end - 1; a leftward scan from s.end itself would stop at once.
  found = upward ? scan(start, 1) : scan(std::min(start, s.end - 1), -1);
  if (found < 0) found = upward ? scan(std::min(start, s.end - 1), -1) : scan(start, 1);
  if (found < 0) return -1;
  if (out) {
    if (axis == kAxisX) {
      double y = 0.0;
      CurveCrossingIndex(doc, &y, value, p.digital != 0, column, other, s.end, found, FlagsOf(p));
      *out = p.digital ? doc.PointValue(other, found) : y;
    } else {
      const double a = doc.PointValue(column, found), b = doc.PointValue(column, found + 1);
      const double xa = doc.PointValue(other, found), xb = doc.PointValue(other, found + 1);
      *out = LinearInterpolate(xa, xb, value, a, b);
    }
  }
  return found;
}

bool MoveCursorToValue(CAPDoc& doc, int panel, double value, int cursor, int axis, int startOffset, int branch,
                       const CursorOptions& options) {
  // A value that is not on the branch leaves the cursors as they are.
  const int point = FindPointForValue(doc, panel, value, axis, startOffset, branch, nullptr);
  if (point < 0) return false;
  if (axis == kAxisX) {
    MoveCursor(doc, panel, cursor, point, &value, options);
  } else {
    // MoveCursor works by x, so a Y value is first turned into the x where the curve reaches it.
    double x = 0.0;
    FindPointForValue(doc, panel, value, axis, startOffset, branch, &x);
    MoveCursor(doc, panel, cursor, point, &x, options);
  }
  return true;
}

double NextInterpolatedX(const PlotPanel& p, double x, int step, bool minorLogGrids) {
  const double lo = std::min(p.low[kAxisX], p.high[kAxisX]), hi = std::max(p.low[kAxisX], p.high[kAxisX]);
  if (p.linear[kAxisX]) {
    // The step is a hundredth of a power of ten fitted to the axis range. A range of 5 gives 10
    // and a step of 0.1, so 1.234 snaps to 1.2 and a step to the right gives 1.3. A range of 0.5
    // gives 0.1 and a step of 0.001.
    const double l = std::log10(std::fabs(hi - lo));
    // A range of zero width has no finite logarithm, so x stays.
    if (!std::isfinite(l)) return x;
    const double e = std::pow(10.0, l > 0 ? std::ceil(l) : std::floor(l));
    const double f = e * 0.01;
    double snapped = f * std::round(x / f);
    if (step == kStepLeft) snapped -= f;
    else if (step == kStepRight) snapped += f;
    return snapped;
  }
  if (!(lo > 0)) return x;
  // The grid values of the decades from the decade of the low end.
  std::vector<double> candidates;
  double w = DecadeOf(lo), previousStep = 0.0;
  // The small margin keeps a grid value at the high end from being lost to rounding.
  const double top = hi * 1.000001;
  for (int guard = 0; guard < 10000 && w <= top; ++guard) {
    const double stepNow = DecadeOf(w);
    const double next = w + stepNow;
    // The step changes where a new decade begins. Those values always count, the ones between them
    // only with minor grids, and the last value in range always does.
    const bool begins = previousStep == 0.0 || std::fabs(stepNow - previousStep) > 1e-6 * stepNow;
    if (begins || next > top || minorLogGrids) candidates.push_back(w);
    previousStep = stepNow;
    w = next;
  }
  // Without the tolerance, a cursor already on a grid value could find that same value again
  // through rounding.
  const double tolerance = 1e-9 * std::fabs(x);
  if (step == kStepRight) {
    for (double c : candidates)
      if (c > x + tolerance) return c;
    return x;
  }
  // With no grid value to the left, the loop at the end gives the first one at or above x.
  if (step == kStepLeft) {
    double last = -1.0;
    for (double c : candidates)
      if (c < x - tolerance) last = c;
    if (last > 0) return last;
  }
  for (double c : candidates)
    if (c >= x - tolerance) return c;
  return x;
}

// Entry point for cursor commands on the selected panel. Interpolated, top and bottom moves go by
// x value, all others by point; a search that finds nothing leaves the cursor where it is.
void ApplyCursorFunction(CAPDoc& doc, int cursor, int step, int function, const CursorOptions& options) {
  const int panel = doc.selectedPanel;
  if (panel < 0 || panel >= doc.PanelCount()) return;
  PlotPanel& p = doc.Panel(panel);
  if (p.lastPoint < 0) return;
  doc.activeCursor = cursor;
  // With keep-same-branch the other cursor moves to the new branch first.
  if (options.keepSameBranch && (step == 0 || step == kStepUp || step == kStepDown) && function != kCursorTop &&
      function != kCursorBottom && step != 0) {
    // This move writes the other cursor's fields only, so the active cursor's search below still
    // starts from its own position.
    const int other = 1 - cursor;
    const int q = FindCursorPoint(doc, CursorPointIndex(doc, panel, other), step, panel, kCursorNextPoint);
    if (q >= 0) MoveCursor(doc, panel, other, q, nullptr, options);
  }
  PanelCursor& c = p.cursors[cursor];
  if (function == kCursorNextInterpolated) {
    int branch = c.branch;
    if (step == kStepUp || step == kStepDown)
      branch = WrapBranch(branch, step == kStepUp ? 1 : -1, BranchTotal(p));
    // An up or down step changes the branch and also snaps x to the grid.
    const double x = NextInterpolatedX(p, c.x, step, options.minorLogGrids);
    MoveCursorToValue(doc, panel, x, cursor, kAxisX, c.point, branch, options);
    return;
  }
  if (function == kCursorTop || function == kCursorBottom) {
    const double x = c.x;
    int bestBranch = -1;
    double best = 0.0;
    for (int b = 0; b < BranchTotal(p); ++b) {
      double y = 0.0;
      // Branches that do not reach this x take no part in the comparison.
      if (!YInBranch(doc, p, SpanOf(doc, panel, b), x, y)) continue;
      if (bestBranch < 0 || (function == kCursorTop ? y > best : y < best)) best = y, bestBranch = b;
    }
    if (bestBranch < 0) return;
    const BranchSpan s = SpanOf(doc, panel, bestBranch);
    const int near = NearestInBranch(doc, p, s, x);
    // The search starts up to five points before the nearest one, as an offset in the branch:
    // nearest 120 with branch start 100 gives 15, and a negative result becomes 0.
    MoveCursorToValue(doc, panel, x, cursor, kAxisX, std::max(near - 5 - s.start, 0), bestBranch, options);
    return;
  }
  const int point = FindCursorPoint(doc, CursorPointIndex(doc, panel, cursor), step, panel, function);
  if (point >= 0) MoveCursor(doc, panel, cursor, point, nullptr, options);
}

void RestoreCursors(CAPDoc& doc, const CursorOptions& options) {
  for (int i = 0; i < doc.PanelCount(); ++i) {
    PlotPanel& p = doc.Panel(i);
    // One panel per group is enough, as MoveCursor carries the linked ones along.
    if (p.Skipped() || p.lastPoint < 0 || p.layout.indexInGroup != 0) continue;
    // These plots put the cursors at the two ends of the x axis on the last branch, not at the
    // ends of the data.
    if (p.yExpression.usage & kUsageFftFamily) {
      const int last = BranchTotal(p) - 1;
      MoveCursorToValue(doc, i, p.low[kAxisX], 0, kAxisX, 0, last, options);
      MoveCursorToValue(doc, i, p.high[kAxisX], 1, kAxisX, 0, last, options);
      continue;
    }
    const int start = std::max(doc.BranchStart(p, 0), 0);
    MoveCursor(doc, i, 0, start + p.firstPlottedPoint, nullptr, options);
    // Taking the larger of the two keeps the second cursor from landing before the first branch's
    // start.
    MoveCursor(doc, i, 1, std::max(doc.BranchEnd(p, 0), start), nullptr, options);
  }
}

PointValue CursorPixel(const PlotPanel& p, int cursor) {
  const PanelCursor& c = p.cursors[cursor];
  // On a chart the position is the real and imaginary part that MoveCursor stored; the cursor's x
  // is not part of it.
  if (IsChart(p)) return PointValue{MapValue(p, kAxisX, c.y, 0), MapValue(p, kAxisY, c.y2, 0)};
  return PointValue{ValueToPixel(p, kAxisX, c.x), p.digital ? MapValue(p, kAxisY, c.y, 0) : ValueToPixel(p, kAxisY, c.y)};
}

// Divides the change along axisB by the change along axisA, from cursor 0 to cursor 1. From x 100
// to 1000 with y falling by 20, unit 2 gives -20 per decade and unit 1 about -6.02 per octave. INF
// stands for a distance of zero or a ratio that cannot be formed.
std::string SlopeText(const PlotPanel& p, int axisA, int axisB, int slopeUnit) {
  auto value = [&](int axis, int c) { return axis == kAxisX ? p.cursors[c].x : p.cursors[c].y; };
  const double dB = value(axisB, 1) - value(axisB, 0);
  const double dA = value(axisA, 1) - value(axisA, 0);
  double slope;
  std::string suffix;
  if (axisA == axisB) {
    slope = 1.0;
  } else if (slopeUnit == 1 || slopeUnit == 2) {
    const double leftA = value(axisA, 0);
    if (leftA == 0.0) return "INF";
    const double ratio = std::fabs(value(axisA, 1) / leftA);
    // A right value of zero has no logarithm and counts as 50 decades down.
    const double decades = ratio == 0.0 ? -50.0 : std::log10(ratio);
    if (decades == 0.0) return "INF";
    slope = slopeUnit == 1 ? dB / (decades / std::log10(2.0)) : dB / decades;
    suffix = slopeUnit == 1 ? " (dB/Oct)" : " (dB/Dec)";
  } else {
    if (dA == 0.0) return "INF";
    slope = dB / dA;
  }
  return p.FormatAxisValue(axisB, slope) + suffix;
}

CursorReadout CursorReadoutOf(const CAPDoc& doc, const PlotPanel& p, int axis) {
  (void)doc;
  CursorReadout r;
  if (IsChart(p)) {
    r.left = FormatComplexValue(p, p.cursors[0].y, p.cursors[0].y2, true);
    r.right = FormatComplexValue(p, p.cursors[1].y, p.cursors[1].y2, true);
    return r;
  }
  auto value = [&](int c) { return axis == kAxisX ? p.cursors[c].x : p.cursors[c].y; };
  r.left = p.FormatAxisValue(axis, value(0));
  r.right = p.FormatAxisValue(axis, value(1));
  // A digital Y gets neither difference nor slope, and charts have returned before this with left
  // and right alone.
  if (!(axis == kAxisY && p.digital)) r.delta = p.FormatAxisValue(axis, value(1) - value(0));
  if (axis == kAxisY && !p.digital) r.slope = SlopeText(p, kAxisX, kAxisY, p.slopeUnit);
  return r;
}

std::string FormatComplexValue(const PlotPanel& p, double re, double im, bool transform) {
  double a = re, b = im;
  const bool polar = p.plotType == kPlotPolar;
  if (transform) {
    // With transform, a polar value becomes magnitude and phase in degrees, and a Smith value goes
    // from reflection coefficient to impedance, scaled by the panel's own. Without it the two
    // parts are shown as stored.
    if (polar) {
      const ComplexNumber z{re, im};
      a = std::hypot(re, im);
      b = ComplexPhaseDegrees(z);
    } else {
      ComplexNumber g{re, im}, z{};
      ReflectionToImpedance(z, g);
      ComplexScale(z, p.impedance);
      a = z.re, b = z.im;
    }
  }
  char first[64], second[64];
  p.formats.valueY.FormatValue(first, sizeof first, a, 0, 0);
  p.formats.valueY.FormatValue(second, sizeof second, b, 0, 0);
  std::string text = first;
  // A negative second part brings its own minus sign, so a plus is added only from zero up, as in
  // 3+4j and 3-4j. The polar form has a blank there and ends in a degree sign, written as UTF-8.
  if (transform && polar) text += " ";
  else if (b >= 0) text += "+";
  text += second;
  text += transform && polar ? "\xC2\xB0" : "j";
  return text;
}

}  // namespace qv
