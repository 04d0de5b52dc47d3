/*
 * Turns the operand values recorded in WaveformColumns into a finished curve. With a grid, the
 * columns are first resampled and written back over the recorded ones; the expression is then
 * replayed from them point by point. A pass either yields final values or stops at a
 * whole-waveform function, which is applied to complete columns, its result replacing its
 * arguments before the next pass. The columns are therefore working storage, and after a call they
 * may no longer hold what was recorded.
 */
#include "expr/fft_curves.h"

#include <cmath>
#include <new>

#include "expr/symbol_table.h"

namespace qv {

namespace {

// Arguments a whole-waveform function takes from the stack.
int ArgumentCount(int opcode) {
  switch (opcode) {
    case 61: case 62: case 63: case 64: case 67: return 1;
    case 55: case 56: case 57: case 60: case 71: return 2;
    default: return MaxArgsOfOpcode(opcode) > 0 ? MaxArgsOfOpcode(opcode) : 1;
  }
}

std::vector<std::array<double, 2>> ReadColumn(WaveformColumns& wc, int column, int points) {
  std::vector<std::array<double, 2>> values(points);
  for (int p = 0; p < points; ++p) values[p] = wc.At(column, p);
  return values;
}

// NORM, NORMMIN, NORMMAX: divide (or, for a curve in dB, subtract) by a reference entry.
void Normalise(int opcode, std::vector<double>& re, std::vector<double>& im,
               const std::vector<double>& axis, const std::vector<double>& x, bool usesDb) {
  int n = static_cast<int>(re.size());
  std::array<double, 2> ref{1, 0};
  if (opcode == 71) {
    std::vector<std::array<double, 2>> values(n);
    for (int k = 0; k < n; ++k) values[k] = {re[k], im[k]};
    // The reference is the curve interpolated at x[0], so only the first point of the argument
    // column matters.
    ResampleColumn(x.empty() ? 0 : x[0], axis, values, 0, ref);
  } else {
    double best = opcode == 72 ? 1e200 : -1e200;
    for (int k = 0; k < n; ++k) {
      // The magnitude takes the sign of the real part, so (-3, 4) ranks as -5, below (1, 0). The
      // strict comparison that follows keeps the first of several equal extremes.
      double m = im[k] != 0 ? std::hypot(re[k], im[k]) * (re[k] < 0 ? -1 : 1) : re[k];
      if (opcode == 72 ? m < best : m > best) {
        best = m;
        ref = {re[k], im[k]};
      }
    }
  }
  for (int k = 0; k < n; ++k) {
    if (usesDb) {
      re[k] -= ref[0];
      im[k] -= ref[1];
    } else {
      // Complex division by the reference: (4, 2) over (0, 2) has d = 4 and gives (1, -2). A zero
      // reference leaves the curve as it is.
      double d = ref[0] * ref[0] + ref[1] * ref[1];
      if (d == 0) continue;
      double r = (re[k] * ref[0] + im[k] * ref[1]) / d;
      double i = (im[k] * ref[0] - re[k] * ref[1]) / d;
      re[k] = r;
      im[k] = i;
    }
  }
}

}  // namespace

int ResampleColumn(double target, const std::vector<double>& abscissae,
                   const std::vector<std::array<double, 2>>& values, int start,
                   std::array<double, 2>& out) {
  int n = static_cast<int>(std::min(abscissae.size(), values.size()));
  if (n == 0) {
    out = {0, 0};
    return 0;
  }
  // The walk goes no further than n - 2, so a target past the last abscissa is extrapolated from
  // the last segment. With abscissae 0, 1, 3 and target 2, k moves from 0 to 1 and f becomes (2 -
  // 1) / (3 - 1) = 0.5.
  int k = start < 0 ? 0 : start;
  while (k + 1 < n - 1 && abscissae[k + 1] < target && abscissae[k + 1] >= abscissae[k]) ++k;
  if (k + 1 >= n) {
    out = values[n - 1];
    return k;
  }
  double x0 = abscissae[k], x1 = abscissae[k + 1];
  // Two points at the same abscissa give their midpoint, which avoids a division by zero.
  double f = x1 == x0 ? 0.5 : (target - x0) / (x1 - x0);
  out = {values[k][0] + f * (values[k + 1][0] - values[k][0]),
         values[k][1] + f * (values[k + 1][1] - values[k][1])};
  return k;
}

// A real value keeps its sign, so (-2, 0) plots as -2, while (-3, 4) plots as 5.
double PreparedCurve::Plotted(int k) const {
  const auto& v = values[k];
  return std::fabs(v[1]) <= 1e-12 ? v[0] : std::hypot(v[0], v[1]);
}

MessageId PrepareWaveformCurve(const CompiledExpression& expression, WaveformColumns& wc,
                               const std::vector<double>& abscissae, const FftParameters* grid,
                               int analysisKind, bool usesDb, PreparedCurve& curve) {
  const int recorded = std::min(wc.recordPointIndex, static_cast<int>(abscissae.size()));
  if (recorded <= 2) return kMsgOk;  // nothing to prepare
  try {
    int n = recorded;
    double s1 = 0, s2 = 0;
    if (grid) {
      FftParameters parameters = *grid;
      ClampFftPointCount(parameters);
      n = parameters.points;
      FftStepSizes(parameters, analysisKind, &s1, &s2);
      const double start = analysisKind == 1 ? 0 : parameters.start;
      curve.firstAxis.resize(n);
      curve.secondAxis.resize(n);
      for (int k = 0; k < n; ++k) {
        curve.firstAxis[k] = start + k * s1;
        curve.secondAxis[k] = k * s2;
      }
    } else {
      curve.firstAxis.assign(abscissae.begin(), abscissae.begin() + n);
      curve.secondAxis = curve.firstAxis;
    }
    // Analysis kind 1 samples on k * s2, other kinds on start + k * s1; the choice of dt and df
    // further down has to agree with this.
    const std::vector<double>& sampling = analysisKind == 1 ? curve.secondAxis : curve.firstAxis;

    if (grid) {
      // Resample every recorded column onto the grid.
      std::vector<std::vector<std::array<double, 2>>> resampled;
      const std::vector<double> x(abscissae.begin(), abscissae.begin() + recorded);
      for (int c = 0; c < wc.columnCount; ++c) {
        std::vector<std::array<double, 2>> values = ReadColumn(wc, c, recorded);
        std::vector<std::array<double, 2>> onGrid(n);
        // Each search resumes where the previous one ended, so a column is scanned once rather
        // than from its beginning for every grid point.
        int pos = 0;
        for (int k = 0; k < n; ++k) pos = ResampleColumn(sampling[k], x, values, pos, onGrid[k]);
        resampled.push_back(std::move(onGrid));
      }
      // The grid can hold more points than were recorded: 100 recorded and 128 on the grid give a
      // last index of 127. This has to come before the blocks are requested, because At does not
      // check that a block exists.
      wc.recordPointIndex = std::max(n, recorded) - 1;
      if (MessageId r = EnsureWaveformBlocks(wc)) return r;
      for (int c = 0; c < wc.columnCount; ++c) {
        for (int k = 0; k < n; ++k) wc.At(c, k) = resampled[c][k];
      }
    }

    // The replay copy: leaves read their columns in order.
    CompiledExpression copy;
    copy.usage = expression.usage;
    copy.usage2 = expression.usage2;
    copy.resultKind = expression.resultKind;
    int column = 0;
    // Leaves are numbered in token order, so columns must have been recorded in that same order.
    // The changes go into a copy, leaving the caller's expression intact.
    for (const ExpressionToken& t : expression.tokens) {
      ExpressionToken c = t;
      if (t.isLeaf) {
        c.opcode = t.opcode == kOpStateCell ? kOpStateCell : kOpColumnRef;
        c.index = column++;
      }
      copy.tokens.push_back(std::move(c));
    }
    curve.values.assign(n, {0, 0});
    std::vector<double> re(n), im(n), arg1(n), arg2(n), re2(n), im2(n);
    while (!copy.tokens.empty()) {
      bool stopped = false;
      int walked = 0, results = 0;
      for (int m = 0; m < n; ++m) {
        wc.replay = 1;
        wc.replayPointIndex = m;
        double v[2] = {0, 0};
        MessageId r = EvaluateExpression(copy, v, &wc);
        // Cleared before the error check so that an early return does not leave replay switched
        // on.
        wc.replay = 0;
        if (r) return r;
        if (wc.stopOpcode) {
          stopped = true;
          walked = wc.tokenCount;
          results = wc.resultCount;
        } else {
          curve.values[m] = {v[0], v[1]};
        }
      }
      if (!stopped) break;
      int opcode = copy.tokens[walked - 1].opcode;
      int argc = ArgumentCount(opcode);
      // The result count is used as the index of the last argument's column: with results = 2 and
      // argc = 2 the arguments are in columns 1 and 2. A negative value means the walk left fewer
      // values than the function takes.
      int first = results + 1 - argc;  // column of the function's first argument
      if (first < 0) return 1;
      for (int k = 0; k < n; ++k) {
        re[k] = wc.At(first, k)[0];
        im[k] = wc.At(first, k)[1];
        if (argc > 1) {
          arg1[k] = re2[k] = wc.At(first + 1, k)[0];
          im2[k] = wc.At(first + 1, k)[1];
        }
        if (argc > 2) arg2[k] = wc.At(first + 2, k)[0];
      }
      if (opcode >= 71 && opcode <= 73) {
        Normalise(opcode, re, im, sampling, arg1, usesDb);
      } else {
        WaveformColumnSet set;
        set.n = n;
        set.re = re.data();
        set.im = im.data();
        set.arg1 = argc > 1 ? arg1.data() : nullptr;
        set.arg2 = argc > 2 ? arg2.data() : nullptr;
        set.re2 = re2.data();
        set.im2 = im2.data();
        // dt is the step of the axis the columns were sampled on and df that of the other one,
        // hence the swap for kind 1.
        set.dt = analysisKind == 1 ? s2 : s1;
        set.df = analysisKind == 1 ? s1 : s2;
        if (MessageId r = EvaluateWaveformFunction(opcode, set)) return r;
      }
      for (int k = 0; k < n; ++k) wc.At(first, k) = {re[k], im[k]};
      // The walked tokens give way to column references of the values left.
      std::vector<ExpressionToken> rest(copy.tokens.begin() + walked, copy.tokens.end());
      copy.tokens.clear();
      // Columns 0 to first now stand for everything walked so far. If 5 of 8 tokens were walked
      // and first is 1, two references and the 3 remaining tokens make up the next list.
      for (int c = 0; c <= first; ++c) {
        ExpressionToken t;
        t.opcode = kOpColumnRef;
        t.isLeaf = 1;
        t.index = c;
        copy.tokens.push_back(t);
      }
      copy.tokens.insert(copy.tokens.end(), rest.begin(), rest.end());
      // A single token can only be the reference to column 0, so its values are the curve and no
      // further replay is needed.
      if (copy.tokens.size() == 1) {
        for (int k = 0; k < n; ++k) curve.values[k] = wc.At(0, k);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

}  // namespace qv
