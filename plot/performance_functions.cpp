// The measurements of the performance functions over a plot panel's stored points.
#include "plot/performance_functions.h"

#include <algorithm>
#include <cmath>

#include "core/digital_text.h"
#include "core/floating_point_scope.h"
#include "core/guarded_math.h"
#include "core/text_utils.h"
#include "expr/evaluator.h"
#include "expr/run_data.h"
#include "plot/analysis_doc.h"

namespace qv {

const PerformanceFunctionEntry PerformanceFunctionTable[kPerformanceFunctionCount] = {
    {"Rise_Time", {"N", "Low", "High"}, {1, 1, 2}, 2, 5},
    {"Fall_Time", {"N", "Low", "High"}, {1, 1, 2}, 2, 5},
    {"Peak_X", {"N", nullptr, nullptr}, {1, 0, 0}, 1, 3},
    {"Peak_Y", {"N", nullptr, nullptr}, {1, 0, 0}, 1, 3},
    {"Valley_X", {"N", nullptr, nullptr}, {1, 0, 0}, 1, 3},
    {"Valley_Y", {"N", nullptr, nullptr}, {1, 0, 0}, 1, 3},
    {"Peak_Valley", {"N", nullptr, nullptr}, {1, 0, 0}, 2, 3},
    {"Period", {"N", nullptr, nullptr}, {1, 0, 0}, 2, 3},
    {"Frequency", {"N", nullptr, nullptr}, {1, 0, 0}, 2, 3},
    {"Width", {"N", "Level", nullptr}, {1, 2, 0}, 2, 4},
    {"High_X", {nullptr, nullptr, nullptr}, {0, 0, 0}, 1, 2},
    {"High_Y", {nullptr, nullptr, nullptr}, {0, 0, 0}, 1, 2},
    {"Low_X", {nullptr, nullptr, nullptr}, {0, 0, 0}, 1, 2},
    {"Low_Y", {nullptr, nullptr, nullptr}, {0, 0, 0}, 1, 2},
    {"X_Level", {"N", "Y Level", nullptr}, {1, 1, 0}, 1, 4},
    {"Y_Level", {"N", "X Level", nullptr}, {1, 1, 0}, 1, 4},
    {"X_Delta", {"N", "Y Low", "Y High"}, {1, 1, 2}, 2, 5},
    {"Y_Delta", {"N", "X Low", "X High"}, {1, 1, 2}, 2, 5},
    {"X_Range", {"N", "Y Low", "Y High"}, {1, 1, 2}, 2, 5},
    {"Y_Range", {"N", "X Low", "X High"}, {1, 1, 2}, 2, 5},
    {"Slope", {"N", "X Value", nullptr}, {1, 1, 0}, 2, 4},
    {"Phase_Margin", {nullptr, nullptr, nullptr}, {1, 0, 0}, 1, 1},
};

int FindPerformanceFunction(std::string_view name) {
  if (EqualNoCase(name, "Peak")) return kPeakY;
  if (EqualNoCase(name, "Valley")) return kValleyY;
  if (EqualNoCase(name, "High")) return kHighY;
  if (EqualNoCase(name, "Low")) return kLowY;
  for (int i = 0; i < kPerformanceFunctionCount; ++i)
    if (EqualNoCase(name, PerformanceFunctionTable[i].name)) return i;
  return -1;
}

namespace {

constexpr MessageId kNotFound = kMsgAlreadyReported;
constexpr double kLogOfZero = -50;
constexpr int kMaxNeighbours = 2;

enum class Event { Rising, Falling, Crossing, XCrossing, Peak, Valley, PeakValley };

double LogOf(double v) { return v == 0 ? kLogOfZero : std::log10(std::fabs(v)); }

// Linear interpolation of y at x between two points; the first y when the x are equal.
double Lerp(double x0, double y0, double x1, double y1, double x) {
  return x1 == x0 ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// One branch of one curve as the measurements see it: the stored points with their digital
// states mapped to numbers, the condition that says which points count, and the scans the
// functions are made of.
class CurveScan {
 public:
  CurveScan(const CAPDoc& document, const PlotPanel& panel, CompiledExpression* condition, int branch)
      : doc_(document), panel_(panel), condition_(condition),
        first_(document.BranchStart(panel, branch)), last_(document.BranchEnd(panel, branch)),
        m_(std::clamp(RunData().options.performM, 0, kMaxNeighbours)) {}

  bool Empty() const { return first_ < 0 || last_ < first_; }
  bool Digital() const { return panel_.digital != 0; }
  int First() const { return first_; }
  int Last() const { return last_; }
  double X(int i) const { return *doc_.GetPointValue(panel_.xColumn, i); }
  double StoredY(int i) const { return *doc_.GetPointValue(panel_.yColumn, i); }
  char State(int i) const { return DigitalStateChar(static_cast<int>(StoredY(i)) & 7); }
  // A digital state as a number: '0' 0, '1' 100, the edges 50, anything else 1.
  double Y(int i) const {
    if (!Digital()) return StoredY(i);
    switch (State(i)) {
      case '0': return 0;
      case '1': return 100;
      case 'R': case 'F': return 50;
      default: return 1;
    }
  }

  // Whether point i counts: the condition evaluated at it is non-zero.
  MessageId Counts(int i, bool& counts) const {
    counts = true;
    if (!condition_) return kMsgOk;
    condition_->run.pointIndex = i;
    double v[2] = {0, 0};
    if (MessageId r = EvaluateExpression(*condition_, v)) return r;
    counts = v[0] != 0 || v[1] != 0;
    return kMsgOk;
  }

  // The X where the segment (i0, i1) reaches the Y level, interpolated in logarithms on
  // logarithmic axes.
  double XAtLevel(int i0, int i1, double level) const {
    return Interpolate(Y(i0), X(i0), Y(i1), X(i1), level, panel_.linear[1] == 0, panel_.linear[0] == 0);
  }
  // The Y where the segment reaches the X level.
  double YAtX(int i0, int i1, double level) const {
    return Interpolate(X(i0), Y(i0), X(i1), Y(i1), level, panel_.linear[0] == 0, panel_.linear[1] == 0);
  }

  // The N'th event of the kind from the start index (-1: the branch start).
  MessageId Scan(double nValue, Event kind, double level, int start, PerformanceResult& r) {
    r = PerformanceResult{};
    if (Empty()) return kNotFound;
    const long long n = static_cast<long long>(nValue);
    const int from = start < 0 ? first_ : start;
    long long count = 0;
    bool peakSeen = false, valleySeen = false;
    auto step = [&](int i0, int i) {
      bool counts = true;
      if (Counts(i, counts) != kMsgOk || !counts) return false;  // errors skip the point
      const double y0 = Y(i0), y1 = Y(i);
      bool event = false;
      switch (kind) {
        case Event::Rising: event = y0 < level && level <= y1; break;
        case Event::Falling: event = y0 > level && level >= y1; break;
        case Event::Crossing: event = (y0 <= level && level <= y1) || (y0 >= level && level >= y1); break;
        case Event::XCrossing: {
          const double x0 = X(i0), x1 = X(i);
          event = (x0 <= level && level <= x1) || (x0 >= level && level >= x1);
          break;
        }
        case Event::Peak: event = IsExtreme(i, from, true); break;
        case Event::Valley: event = IsExtreme(i, from, false); break;
        case Event::PeakValley:
          if (IsExtreme(i, from, true)) {
            r.firstIndex = i, r.firstX = X(i), r.firstY = y1, peakSeen = true;
          } else if (IsExtreme(i, from, false)) {
            r.secondIndex = i, r.secondX = X(i), r.secondY = y1, valleySeen = true;
          } else {
            return false;
          }
          event = peakSeen && valleySeen;
          break;
      }
      if (!event || ++count != n) return false;
      if (kind == Event::PeakValley) {
        r.value = std::fabs(r.secondY - r.firstY);
        return true;
      }
      r.firstIndex = r.secondIndex = i;
      if (kind == Event::Peak || kind == Event::Valley) {
        r.value = y1;
        r.secondValue = r.firstX = X(i);
        r.firstY = y1;
      } else if (kind == Event::XCrossing) {
        r.value = r.firstY = YAtX(i0, i, level);
        r.secondValue = r.firstX = level;
        // A digital state holds until the next point: the one in force is the earlier one.
        if (Digital() && level < X(i)) r.firstIndex = r.secondIndex = i0;
      } else {
        r.value = r.firstX = XAtLevel(i0, i, level);
        r.secondValue = r.firstY = level;
      }
      return true;
    };
    bool found = false;
    if (first_ == last_) {
      found = step(first_, first_);  // a single point is compared with itself
    } else {
      for (int i = from + 1; i <= last_ && !found; ++i) found = step(i - 1, i);
    }
    if (!found) return kNotFound;
    if (kind == Event::PeakValley && r.firstIndex == r.secondIndex) return kNotFound;
    return kMsgOk;
  }

  // The N'th counted point from the start (inclusive) whose state is (or, with match off,
  // is not) the given one.
  MessageId FindState(double nValue, char state, int start, bool match, PerformanceResult& r) const {
    r = PerformanceResult{};
    if (Empty()) return kNotFound;
    const long long n = static_cast<long long>(nValue);
    long long count = 0;
    for (int i = start < 0 ? first_ : start; i <= last_; ++i) {
      bool counts = true;
      if (MessageId e = Counts(i, counts)) return e;
      if (!counts || (State(i) == state) != match || ++count != n) continue;
      r.firstIndex = r.secondIndex = i;
      r.value = r.firstX = X(i);
      r.firstY = StoredY(i);
      return kMsgOk;
    }
    return kNotFound;
  }

  // The counted point with the strictly greatest (or smallest) key, the earliest of equal
  // ones; the value is its X or its Y. An empty branch leaves the cleared result.
  MessageId Extreme(bool highest, bool keyX, bool valueX, PerformanceResult& r) const {
    r = PerformanceResult{};
    if (Empty()) return kMsgOk;
    bool any = false;
    double best = 0;
    for (int i = first_; i <= last_; ++i) {
      bool counts = true;
      if (MessageId e = Counts(i, counts)) return e;
      if (!counts) continue;
      const double key = keyX ? X(i) : Y(i);
      if (any && !(highest ? key > best : key < best)) continue;
      any = true;
      best = key;
      r.firstIndex = r.secondIndex = i;
      r.firstX = r.secondX = X(i);
      r.firstY = r.secondY = Y(i);
      r.value = valueX ? r.firstX : r.firstY;
    }
    return kMsgOk;
  }

  // The mean of the counted points' stored Y; 1 when none counts.
  MessageId MeanY(double& mean) const {
    double sum = 0;
    int count = 0;
    for (int i = first_; !Empty() && i <= last_; ++i) {
      bool counts = true;
      if (MessageId e = Counts(i, counts)) return e;
      if (!counts) continue;
      sum += StoredY(i);
      ++count;
    }
    mean = count ? sum / count : 1;
    return kMsgOk;
  }

 private:
  // Whether point i stands above (peak) or below (valley) M points on each side, all of
  // them inside the scan; the branch's last point never does.
  bool IsExtreme(int i, int from, bool peak) const {
    if (i > last_ - 1) return false;
    const double y = Y(i);
    for (int j = 1; j <= m_; ++j) {
      if (i - j <= from || i + j > last_) return false;
      for (int k : {i - j, i + j}) {
        const double other = Y(k);
        if (peak ? !(other < y) : !(other > y)) return false;
      }
    }
    return true;
  }

  // x where y reaches the level between (y0, x0) and (y1, x1), with either axis in
  // logarithms when it is logarithmic.
  static double Interpolate(double y0, double x0, double y1, double x1, double level, bool logY, bool logX) {
    if (logY) y0 = LogOf(y0), y1 = LogOf(y1), level = LogOf(level);
    if (logX) x0 = LogOf(x0), x1 = LogOf(x1);
    const double x = y1 == y0 ? x0 : x0 + (level - y0) * (x1 - x0) / (y1 - y0);
    return logX ? SafePow10(x) : x;
  }

  const CAPDoc& doc_;
  const PlotPanel& panel_;
  CompiledExpression* condition_;
  int first_, last_;
  int m_;
};

// The two points of a measurement made of two scans; the value is the X distance.
void TwoPoints(const PerformanceResult& a, const PerformanceResult& b, PerformanceResult& r) {
  r = PerformanceResult{};
  r.firstIndex = a.firstIndex;
  r.firstX = a.firstX;
  r.firstY = a.firstY;
  r.secondIndex = b.firstIndex;
  r.secondX = b.firstX;
  r.secondY = b.firstY;
  r.value = r.secondX - r.firstX;
}

// An edge of an analog curve: the N'th crossing of the first level, then the first
// crossing of the second level from there. The second scan takes in the segment of the
// first crossing again, so that an edge crossing both levels in one step is measured.
MessageId AnalogEdge(CurveScan& s, Event kind, double n, double from, double to, PerformanceResult& r) {
  PerformanceResult a, b;
  if (MessageId e = s.Scan(n, kind, from, -1, a)) return e;
  if (MessageId e = s.Scan(1, kind, to, a.firstIndex - 1, b)) return e;
  TwoPoints(a, b, r);
  return kMsgOk;
}

// An edge of a digital curve: the N'th point in the edge state, then the first point at or
// after it in another state.
MessageId DigitalEdge(CurveScan& s, char state, double n, PerformanceResult& r) {
  PerformanceResult a, b;
  if (MessageId e = s.FindState(n, state, -1, true, a)) return e;
  if (MessageId e = s.FindState(1, state, a.firstIndex, false, b)) return e;
  TwoPoints(a, b, r);
  return kMsgOk;
}

MessageId PeakOrValley(CurveScan& s, bool peak, bool valueX, double n, PerformanceResult& r) {
  MessageId e = s.Scan(n, peak ? Event::Peak : Event::Valley, 0, -1, r);
  // The first peak of a curve without one in the neighbour sense is its highest point.
  if (e == kNotFound && static_cast<long long>(n) == 1) e = s.Extreme(peak, false, false, r);
  if (e) return e;
  r.value = valueX ? r.firstX : r.firstY;
  r.secondValue = valueX ? r.firstY : r.firstX;
  return kMsgOk;
}

MessageId Period(CurveScan& s, double n, PerformanceResult& r) {
  PerformanceResult a, b;
  if (s.Digital()) {
    PerformanceResult low;
    if (MessageId e = s.FindState(1, '1', -1, true, a)) return e;
    if (MessageId e = s.FindState(1, '0', a.firstIndex, true, low)) return e;
    if (MessageId e = s.FindState(1, '1', low.firstIndex, true, b)) return e;
  } else {
    double mean = 1;
    if (MessageId e = s.MeanY(mean)) return e;
    if (MessageId e = s.Scan(n, Event::Rising, mean, -1, a)) return e;
    if (MessageId e = s.Scan(1, Event::Rising, mean, a.firstIndex, b)) return e;
  }
  TwoPoints(a, b, r);
  return kMsgOk;
}

MessageId Width(CurveScan& s, double n, double level, PerformanceResult& r) {
  PerformanceResult a, b;
  if (s.Digital()) {
    if (MessageId e = s.FindState(n, '1', -1, true, a)) return e;
    if (MessageId e = s.FindState(1, '0', a.firstIndex, true, b)) return e;
  } else if (s.Scan(n, Event::Rising, level, -1, a) || s.Scan(1, Event::Falling, level, a.firstIndex, b)) {
    if (MessageId e = s.Scan(n, Event::Falling, level, -1, a)) return e;
    if (MessageId e = s.Scan(1, Event::Rising, level, a.firstIndex, b)) return e;
  }
  TwoPoints(a, b, r);
  r.secondValue = r.secondX;
  return kMsgOk;
}

MessageId YLevel(CurveScan& s, double n, double xLevel, PerformanceResult& r) {
  if (MessageId e = s.Scan(n, Event::XCrossing, xLevel, -1, r)) return e;
  if (s.Digital()) r.value = s.StoredY(r.firstIndex);
  return kMsgOk;
}

// The span one axis covers between two points of the curve, over the segments between
// them, counting only what lies between the two levels of the other axis. With `xLevels`
// the levels are X values and the span is in Y (Y_Range), else the reverse (X_Range).
MessageId Range(CurveScan& s, int a, int b, double low, double high, bool xLevels, bool stored,
                PerformanceResult& r) {
  int from = std::min(a, b), to = std::max(a, b);
  if (from - 1 >= s.First()) --from;
  if (to + 1 <= s.Last()) ++to;
  if (from >= to) return kNotFound;
  auto y = [&](int i) { return stored ? s.StoredY(i) : s.Y(i); };
  // Levels and span in (level axis, span axis) form.
  auto level = [&](int i) { return xLevels ? s.X(i) : y(i); };
  auto span = [&](int i) { return xLevels ? y(i) : s.X(i); };
  auto between = [](double v, double p, double q) { return (p <= v && v <= q) || (q <= v && v <= p); };
  bool any = false;
  double smallest = 0, largest = 0;
  r = PerformanceResult{};
  for (int d = from; d < to; ++d) {
    double l = level(d), v = span(d);
    const double l0 = level(d), l1 = level(d + 1), v0 = span(d), v1 = span(d + 1);
    for (double edge : {low, high}) {
      if (!between(edge, l0, l1)) continue;
      // Plain linear interpolation; a flat segment gives the mean of its two ends.
      v = l1 == l0 ? (v0 + v1) / 2 : Lerp(l0, v0, l1, v1, edge);
      l = edge;
    }
    if (!between(l, low, high)) continue;
    const double x = xLevels ? l : v;
    if (!any || v < smallest) {
      smallest = v;
      r.firstIndex = d;
      r.firstX = x;
    }
    if (!any || v > largest) {
      largest = v;
      r.secondIndex = d;
      r.secondX = x;
    }
    any = true;
  }
  if (!any) return kNotFound;
  r.value = std::fabs(largest - smallest);
  return kMsgOk;
}

MessageId XRange(CurveScan& s, double n, double low, double high, PerformanceResult& r) {
  PerformanceResult a, b;
  if (s.Digital()) {
    if (MessageId e = DigitalEdge(s, 'R', n, r)) return e;
    return Range(s, r.firstIndex, r.secondIndex, low, high, false, true, r);
  }
  const bool first = static_cast<long long>(n) == 1;
  MessageId e = s.Scan(n, Event::Crossing, low, -1, a);
  if (e == kNotFound && first) e = s.Extreme(false, false, false, a);
  if (e) return e;
  e = s.Scan(n, Event::Crossing, high, -1, b);
  if (e == kNotFound && first) e = s.Extreme(true, false, false, b);
  if (e) return e;
  return Range(s, a.firstIndex, b.firstIndex, low, high, false, false, r);
}

MessageId YRange(CurveScan& s, double n, double low, double high, PerformanceResult& r) {
  if (s.Digital()) return kNotFound;
  PerformanceResult a, b;
  const bool first = static_cast<long long>(n) == 1;
  MessageId e = YLevel(s, n, low, a);
  if (e == kNotFound && first) e = s.Extreme(false, true, true, a);
  if (e) return e;
  e = YLevel(s, n, high, b);
  if (e == kNotFound && first) e = s.Extreme(true, true, true, b);
  if (e) return e;
  return Range(s, a.firstIndex, b.firstIndex, low, high, true, false, r);
}

MessageId Slope(CurveScan& s, double n, double x, PerformanceResult& r) {
  if (MessageId e = YLevel(s, n, x, r)) return e;
  if (s.Digital()) return kMsgOk;
  const int k = r.firstIndex;
  // The neighbours on both sides must lie in the branch.
  if (k - 1 < s.First() || k + 1 > s.Last()) return kNotFound;
  const double dx = s.X(k + 1) - s.X(k - 1);
  if (dx == 0) return kNotFound;
  r.firstIndex = k - 1;
  r.secondIndex = k + 1;
  r.firstX = s.X(k - 1);
  r.firstY = s.Y(k - 1);
  r.secondX = s.X(k + 1);
  r.secondY = s.Y(k + 1);
  r.value = r.secondValue = (r.secondY - r.firstY) / dx;
  return kMsgOk;
}

// 180 degrees plus the loop phase at the 0 dB crossing, the phase taken in (-360, 0].
MessageId PhaseMargin(PerformanceContext& c, PerformanceResult& r) {
  const PlotPanel* companion = FindPhaseMarginCompanion(*c.document, *c.panel);
  if (!companion) return kNotFound;
  const bool measuredIsDb = !c.panel->yExpression.tokens.empty() && c.panel->yExpression.tokens.back().opcode == 86;
  const PlotPanel& db = measuredIsDb ? *c.panel : *companion;
  const PlotPanel& ph = measuredIsDb ? *companion : *c.panel;
  CurveScan gain(*c.document, db, c.condition, c.branch), phase(*c.document, ph, c.condition, c.branch);
  PerformanceResult crossing, atCrossing;
  if (MessageId e = gain.Scan(1, Event::Crossing, 0, -1, crossing)) return e;
  if (MessageId e = phase.Scan(1, Event::XCrossing, crossing.firstX, -1, atCrossing)) return e;
  double p = std::fmod(atCrossing.value, 360.0);
  if (p > 0) p -= 360;
  r = PerformanceResult{};
  r.firstIndex = r.secondIndex = crossing.firstIndex;
  r.value = r.secondValue = 180 + p;
  r.firstX = r.secondX = crossing.firstX;
  r.firstY = r.secondY = r.value;
  return kMsgOk;
}

}  // namespace

MessageId EvaluatePerformanceFunction(PerformanceContext& context, int function, const double values[3]) {
  // The Go to Performance dialog measures from the window thread: only the condition's own
  // floating-point faults count, not flags the toolkit left raised.
  const FloatingPointScope ownFaults;
  context.result = PerformanceResult{};
  if (!context.document || !context.panel) return kNotFound;
  CurveScan s(*context.document, *context.panel, context.condition, context.branch);
  PerformanceResult& r = context.result;
  const double n = values[0], v1 = values[1], v2 = values[2];
  const bool digital = s.Digital();
  switch (function) {
    case kRiseTime:
      return digital ? DigitalEdge(s, 'R', n, r) : AnalogEdge(s, Event::Rising, n, v1, v2, r);
    case kFallTime:
      return digital ? DigitalEdge(s, 'F', n, r) : AnalogEdge(s, Event::Falling, n, v2, v1, r);
    case kPeakX: return PeakOrValley(s, true, true, n, r);
    case kPeakY: return PeakOrValley(s, true, false, n, r);
    case kValleyX: return PeakOrValley(s, false, true, n, r);
    case kValleyY: return PeakOrValley(s, false, false, n, r);
    case kPeakValley: return s.Scan(n, Event::PeakValley, 0, -1, r);
    case kPeriod: return Period(s, n, r);
    case kFrequency: {
      if (MessageId e = Period(s, n, r)) return e;
      if (r.value != 0) r.value = 1 / r.value;
      return kMsgOk;
    }
    case kWidth: return Width(s, n, v1, r);
    case kHighX: return s.Extreme(true, false, true, r);
    case kHighY: return s.Extreme(true, false, false, r);
    case kLowX: return s.Extreme(false, false, true, r);
    case kLowY: return s.Extreme(false, false, false, r);
    case kXLevel:
      if (digital) return s.FindState(n, DigitalStateChar(static_cast<int>(v1) & 7), -1, true, r);
      return s.Scan(n, Event::Crossing, v1, -1, r);
    case kYLevel: return YLevel(s, n, v1, r);
    case kXDelta: {
      if (digital) return DigitalEdge(s, 'R', n, r);
      PerformanceResult a, b;
      if (MessageId e = s.Scan(n, Event::Crossing, v1, -1, a)) return e;
      if (MessageId e = s.Scan(n, Event::Crossing, v2, -1, b)) return e;
      TwoPoints(a, b, r);
      return kMsgOk;
    }
    case kYDelta: {
      if (digital) return kNotFound;
      PerformanceResult a, b;
      if (MessageId e = YLevel(s, n, v1, a)) return e;
      if (MessageId e = YLevel(s, n, v2, b)) return e;
      TwoPoints(a, b, r);
      r.value = std::fabs(r.secondY - r.firstY);
      return kMsgOk;
    }
    case kXRange: return XRange(s, n, v1, v2, r);
    case kYRange: return YRange(s, n, v1, v2, r);
    case kSlope: return Slope(s, n, v1, r);
    case kPhaseMargin: return PhaseMargin(context, r);
    default: return kNotFound;
  }
}

}  // namespace qv
