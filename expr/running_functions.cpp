// Functions that depend on the history of a run. Every normal walk computes a tentative
// value from the committed state; only the commit walk (initialise flag) changes the
// committed state and the reset walk (initialise and reset flags) clears it, so Newton
// iterations and rejected steps leave it untouched.
#include "expr/running_functions.h"

#include <cmath>
#include <new>

#include "expr/evaluator.h"
#include "expr/expr_math.h"
#include "expr/math_errors.h"
#include "expr/run_data.h"
#include "expr/symbol_table.h"
#include "core/analysis_kind.h"
#include "core/number_text.h"

namespace qv {

namespace {

// While this is null, a DELAY set-up walk schedules nothing.
ScheduleBreakpointFunction g_scheduleBreakpoint = nullptr;

// The axis value of the current point: T in transient, F in AC, DCINPUT1 in DC.
double AxisValue() {
  const ExprRunData& rd = RunData();
  if (CurrentAnalysis().g_analysisKind == 1) return rd.vars.frequency;
  if (CurrentAnalysis().g_analysisKind == 2) return rd.vars.dcInput1;
  return rd.vars.time;
}
bool AxisFalls() {
  const ExprRunData& rd = RunData();
  if (CurrentAnalysis().g_analysisKind == 1) return rd.vars.fmax < rd.vars.fmin;
  if (CurrentAnalysis().g_analysisKind == 2) return rd.vars.dcmax < rd.vars.dcmin;
  return rd.vars.tmax < rd.vars.tmin;
}
// The comparison follows the sweep direction. In a DC sweep from 5 down to 0 with start 4, x = 3
// is active; x equal to start is inactive in either direction.
bool Active(double x, double start) { return AxisFalls() ? x < start : x > start; }

// The slot holds only an address, so state written through it outlasts the walk, while the slot
// itself is reused.
double* Cell(const ExpressionValue& slot) { return static_cast<double*>(slot.ref); }

double LinearInterpolate(double x, double x1, double y1, double x2, double y2) {
  // Two points at the same x would divide by zero, so their mean is taken: 2 and 4 give 3.
  if (x1 == x2) return (y1 + y2) / 2;
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

// Phase in degrees brought to within 180 of the previous one by whole turns.
double Unwrap(double phase, double previous) {
  if (std::fabs(phase - previous) <= 180) return phase;
  // For phase -170 and previous 175 the difference of 345 rounds to one turn, giving 190. The
  // correction is limited to 160 turns either way.
  double turns = std::round((previous - phase) / 360);
  if (turns > 160) turns = 160;
  if (turns < -160) turns = -160;
  return phase + 360 * turns;
}

}  // namespace

void SetScheduleBreakpointHook(ScheduleBreakpointFunction hook) { g_scheduleBreakpoint = hook; }
ScheduleBreakpointFunction GetScheduleBreakpointHook() { return g_scheduleBreakpoint; }

// Each case finds its first slot by counting back from the top; arguments come first and state
// cells or history indices after them. The result replaces the first slot and top drops to it. A
// return of false, for an unknown opcode or a history index out of range, leaves the stack as it
// was.
bool ApplyRunningFunction(CompiledExpression& expression, ExpressionToken& token, int) {
  EvaluatorState& ev = Evaluator();
  ExpressionValue* s = ev.g_valueStack;
  int& top = ev.g_valueStackTop;
  const ExpressionRunState& run = expression.run;
  // The two are exclusive: a reset walk raises both flags and a commit walk only the first. With
  // neither, the cases compute from the stored state without advancing it.
  bool commit = run.initialiseFlag != 0 && run.resetFlag == 0;
  bool reset = run.initialiseFlag != 0 && run.resetFlag != 0;
  int op = token.opcode;
  int visible = token.index;
  switch (op) {
    case 44: {  // DEL(y): y minus y at the previous accepted point
      // With one visible argument and top 6, first is 4 and the previous value's cell is reached
      // through slot 5.
      int first = top - (visible + 2) + 1;
      ExpressionValue& y = s[first];
      double* prev = Cell(s[first + visible]);
      double yr = y.re, yi = y.im;
      if (reset) {
        prev[0] = 1;
        prev[1] = 0;
      }
      y.re = yr - prev[0];
      y.im = yi - prev[1];
      // Storing comes after the subtraction; the other way round, a commit walk would return 0.
      // With 3 stored and y = 5 the result is 2, and 5 is kept.
      if (commit) {
        prev[0] = yr;
        prev[1] = yi;
      }
      top = first;
      return true;
    }
    case 43: {  // SUM(y, x, start, given): trapezoidal running integral
      int first = top - 10 + 1;
      ExpressionValue& y = s[first];
      double x = s[first + 1].re;
      double start = s[first + 2].re;
      bool given = s[first + 3].re != 0;
      double* sum = Cell(s[first + 4]);
      double* prevY = Cell(s[first + 5]);
      double* prevX = Cell(s[first + 6]);
      double yr = y.re, yi = y.im;
      // A commit at or before a given start moves the origin to that point, so integration begins
      // at the last such point. With start 1, constant y = 2 and commits at x = 0.8 and then 1.2,
      // the sum is 0.4 * (2 + 2) / 2 = 0.8.
      bool resetHere = reset || (commit && given && x <= start);
      if (resetHere) {
        sum[0] = sum[1] = 0;
        prevY[0] = yr;
        prevY[1] = yi;
        prevX[0] = x;
      }
      double vr, vi;
      if (given && x <= start) {
        vr = vi = 0;
      } else {
        // After a reset the previous x equals x, so dx is 0 and the result is 0 even beyond start.
        double dx = x - prevX[0];
        vr = sum[0] + dx * (yr + prevY[0]) / 2;
        vi = sum[1] + dx * (yi + prevY[1]) / 2;
      }
      if (commit && !resetHere) {
        sum[0] = vr;
        sum[1] = vi;
        prevY[0] = yr;
        prevY[1] = yi;
        prevX[0] = x;
      }
      y.re = vr;
      y.im = vi;
      top = first;
      return true;
    }
    case 46:    // AVG(y, start)
    case 45: {  // RMS(y, start)
      int first = top - 5 + 1;
      ExpressionValue& y = s[first];
      double start = s[first + 1].re;
      double* value = Cell(s[first + 2]);
      double* prevX = Cell(s[first + 3]);
      double x = AxisValue();
      double yr = y.re, yi = y.im;
      if (reset) {
        value[0] = value[1] = 0;
        prevX[0] = start;
      }
      double vr = 0, vi = 0;
      if (Active(x, start)) {
        // The stored value covers the stretch e from start to the last commit, and the present y
        // is weighted over the rest of d. With start 0, last commit at 2, average 3, x = 3 and y =
        // 6, AVG gives (2 * 3 + 1 * 6) / 3 = 4. On a falling axis d and e are both negative and
        // the signs cancel.
        double d = x - start, e = prevX[0] - start;
        if (op == 46) {
          vr = d != 0 ? (e * value[0] + (x - prevX[0]) * yr) / d : yr;
          vi = d != 0 ? (e * value[1] + (x - prevX[0]) * yi) / d : yi;
        } else {
          vr = value[0];
          vi = value[1];
          double rr = d != 0 ? (value[0] * value[0] * e + yr * yr * (d - e)) / d : -1;
          double ri = d != 0 ? (value[1] * value[1] * e + yi * yi * (d - e)) / d : -1;
          // The mean square turns negative if x lies before the last commit and y is large enough;
          // the stored value then stands instead of the root of a negative number.
          if (rr >= 0) vr = std::sqrt(rr);
          if (ri >= 0) vi = std::sqrt(ri);
        }
        if (commit) {
          value[0] = vr;
          value[1] = vi;
          prevX[0] = x;
        }
      } else if (commit) {
        // Keeping the previous x at start makes the first active point count from start itself,
        // not from the last point before it.
        value[0] = value[1] = 0;
        prevX[0] = start;
      }
      y.re = vr;
      y.im = vi;
      top = first;
      return true;
    }
    case 38: {  // PH(z): unwrapped phase in degrees
      int first = top - (visible + 2) + 1;
      ExpressionValue& z = s[first];
      double* prev = Cell(s[first + visible]);
      if (reset) {
        prev[0] = 1;
        prev[1] = 0;
      }
      double phase = CxPhaseDegrees({z.re, z.im});
      // The second cell tells whether a phase has been committed. Until then the phase is returned
      // as computed, since there is nothing to unwrap against.
      if (prev[1] != 0) phase = Unwrap(phase, prev[0]);
      if (commit) {
        prev[0] = phase;
        prev[1] = 1;
      }
      z.re = phase;
      z.im = 0;
      top = first;
      return true;
    }
    case 39: {  // GD(z): group delay in seconds
      int first = top - (visible + 5) + 1;
      ExpressionValue& z = s[first];
      double* prevPhase = Cell(s[first + visible]);      // phase, frequency
      double* gd1 = Cell(s[first + visible + 1]);        // previous delay, its frequency
      double* gd2 = Cell(s[first + visible + 2]);        // the one before, its frequency
      double* count = Cell(s[first + visible + 3]);      // accepted points
      double f = RunData().vars.frequency;
      if (reset) {
        prevPhase[0] = prevPhase[1] = 1;
        gd1[0] = gd1[1] = gd2[0] = gd2[1] = 1;
        count[0] = 0;
      }
      double phase = CxPhaseDegrees({z.re, z.im});
      if (count[0] > 0) phase = Unwrap(phase, prevPhase[0]);
      double gd;
      if (f == prevPhase[1]) {
        // Equal frequencies would divide by zero, so a tiny non-zero delay stands in.
        gd = 1e-50;
      } else {
        constexpr double kPi = 3.141592653589793;
        // Degrees become radians and hertz become angular frequency: a fall of 36 degrees over 100
        // Hz gives 0.001 s.
        gd = -(phase - prevPhase[0]) * (kPi / 180) / (f - prevPhase[1]) / (2 * kPi);
      }
      // Once two points are accepted, a delay over five times the previous one is replaced by a
      // straight line through the last two. With delays 1 at 10 Hz and 2 at 20 Hz, a computed 11
      // at 30 Hz becomes 3. The last test prevents a zero divisor.
      if (count[0] >= 2 && std::fabs(gd) > 5 * std::fabs(gd1[0]) && gd1[1] != gd2[1])
        gd = gd1[0] + (gd1[0] - gd2[0]) * (f - gd1[1]) / (gd1[1] - gd2[1]);
      if (commit) {
        // The older pair must be saved before the newer one is overwritten.
        gd2[0] = gd1[0];
        gd2[1] = gd1[1];
        gd1[0] = gd;
        gd1[1] = f;
        prevPhase[0] = phase;
        prevPhase[1] = f;
        count[0] += 1;
      }
      z.re = gd;
      z.im = 0;
      top = first;
      return true;
    }
    case 605:
    case 606: {  // MINR, MAXR
      int first = top - 3 + 1;
      ExpressionValue& y = s[first];
      double* tentative = Cell(s[first + 1]);
      double* extreme = Cell(s[first + 2]);
      // These seeds lie far outside ordinary values, so the first value compared replaces them.
      if (reset) extreme[0] = op == 605 ? 1e200 : -1e200;
      double v = y.im != 0 ? std::hypot(y.re, y.im) : y.re;
      // Written on every walk, unlike the extreme. CommitRunningExtremes later folds it in, so the
      // last walk before that call must be the one for the accepted point.
      tentative[0] = v;
      double result = extreme[0];
      if (!run.extremeHold) result = op == 605 ? std::fmin(extreme[0], v) : std::fmax(extreme[0], v);
      y.re = result;
      y.im = 0;
      top = first;
      return true;
    }
    case 175: {  // LAST(y, n, slot)
      int first = top - 3 + 1;
      ExpressionValue& y = s[first];
      int n = ClampToInt(s[first + 1].re);
      int slotIndex = s[first + 2].index;
      if (slotIndex < 0 || slotIndex >= expression.historyCount()) return false;
      HistorySlot& h = *expression.historySlots[slotIndex];
      double yr = y.re, yi = y.im;
      if (reset) {
        for (auto& v : h.values) v = {0, 0};
      }
      // Entry n - 1 is the value n commits back; an n outside the history passes y through. With
      // history 5, 4, 3, n = 2 and y = 6, the result is 4 and a commit leaves 6, 5, 3.
      if (n > 0 && static_cast<int>(h.values.size()) >= n) {
        y.re = h.values[n - 1][0];
        y.im = h.values[n - 1][1];
        if (commit) {
          // Shifting from the old end copies each entry before it is overwritten.
          for (int i = n - 1; i > 0; --i) h.values[i] = h.values[i - 1];
          h.values[0] = {yr, yi};
        }
      }
      top = first;
      return true;
    }
    case 607: {  // analog DELAY(y, d, times, values)
      int first = top - 4 + 1;
      ExpressionValue& y = s[first];
      double d = s[first + 1].re;
      int ti = s[first + 2].index, vi = s[first + 3].index;
      if (ti < 0 || vi < 0 || ti >= expression.historyCount() || vi >= expression.historyCount())
        return false;
      HistorySlot& times = *expression.historySlots[ti];
      HistorySlot& values = *expression.historySlots[vi];
      double t = RunData().vars.time;
      double yr = y.re, yi = y.im;
      if (reset) {
        // Swapping with an empty vector releases the memory, which clear() would not do.
        std::vector<double>().swap(times.times);
        std::vector<std::array<double, 2>>().swap(values.values);
        times.found = 0;
      }
      if (run.delayBreakpointFlag && g_scheduleBreakpoint) g_scheduleBreakpoint(d);
      if (run.delayRecordFlag) {
        try {
          // Entry k of the times belongs to entry k of the values, so both are extended together,
          // with room for 250 more points at a time.
          if (times.times.size() == times.times.capacity()) {
            times.times.reserve(times.times.size() + 250);
            values.values.reserve(values.values.size() + 250);
          }
          times.times.push_back(t);
          values.values.push_back({yr, yi});
        } catch (const std::bad_alloc&) {
          MathErrors().g_mathErrorCode = kMsgOutOfMemory;
        }
      }
      // Recording comes first, so the look-up below already sees the point just added.
      double tq = t - d;
      std::size_t count = times.times.size();
      if (count == 0) {
        // y itself
      } else if (tq < times.times[0]) {
        y.re = values.values[0][0];
        y.im = values.values[0][1];
      } else if (tq >= times.times[count - 1]) {
        // Past the last record the line runs to the present y: record 10 at time 4, y = 20 at time
        // 6 and d = 1 give 15 at time 5.
        y.re = LinearInterpolate(tq, times.times[count - 1], values.values[count - 1][0], t, yr);
        y.im = 0;
      } else {
        std::size_t k = static_cast<std::size_t>(times.found);
        // The search resumes at the last segment found, which is short work while time advances,
        // and restarts at 0 if that segment begins after tq. For times 0, 1, 2, 3 and tq = 1.5 it
        // stops at k = 1. The recorded times must ascend.
        if (k >= count - 1 || times.times[k] > tq) k = 0;
        while (k + 1 < count && times.times[k + 1] < tq) ++k;
        times.found = static_cast<int>(k);
        y.re = LinearInterpolate(tq, times.times[k], values.values[k][0], times.times[k + 1],
                                 values.values[k + 1][0]);
        y.im = 0;
      }
      top = first;
      return true;
    }
    default:
      return false;
  }
}

// Raises the event's flags, evaluates once for the side effects with no result taken, and clears
// the flags so that the next ordinary walk is tentative again.
void RunRunningHook(CompiledExpression& expression, int event) {
  if (!TakesRunningEvent(expression, event)) return;
  ExpressionRunState& run = expression.run;
  switch (event) {
    case 1: run.delayBreakpointFlag = 1; break;
    case 2: run.initialiseFlag = run.resetFlag = 1; break;
    case 3: run.initialiseFlag = 1; break;
    default: run.delayRecordFlag = 1; break;
  }
  EvaluateExpression(expression, nullptr, nullptr);
  run.initialiseFlag = run.resetFlag = run.delayBreakpointFlag = run.delayRecordFlag = 0;
}

void CommitRunningExtremes(CompiledExpression& expression) {
  if (!KeepsRunningExtremes(expression)) return;
  std::vector<ExpressionToken>& tokens = expression.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    int op = tokens[i].opcode;
    // The two tokens before the function hold the tentative value and the extreme; the index test
    // keeps i - 2 from wrapping round.
    if ((op != 605 && op != 606) || i < 2) continue;
    double* tentative = tokens[i - 2].cell;
    double* extreme = tokens[i - 1].cell;
    // Nothing is evaluated here. A NaN fails either comparison and leaves the extreme alone.
    if (op == 605 ? tentative[0] < extreme[0] : tentative[0] > extreme[0]) extreme[0] = tentative[0];
  }
}

}  // namespace qv
