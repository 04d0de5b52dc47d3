// Lossy transmission lines: constants per special case, the operating-point and
// transient stamps, the convolution terms over the accepted-time history and the AC
// two-port.
#include "models/lossy_lines.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <new>
#include <numbers>
#include <tuple>
#include <vector>

#include "core/report_message.h"
#include "devices/model_records.h"
#include "models/lossy_line_math.h"
#include "models/lossy_line_modes.h"
#include "models/lossy_line_rc_modes.h"
#include "models/device_point_routines.h"
#include "models/passive_devices.h"
#include "solver/ac_stamping.h"
#include "solver/event_list.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"

namespace qv {

// The convolution coefficients of one set of line constants at one time: lines with the
// same constants (the sections of a long line) share them.
struct CoefficientSet {
  int lineCase = 0;
  double td = 0, alpha = 0, beta = 0, cByR = 0, k = 0;
  double time = -1;
  std::vector<double> h1, h2, h3;
  LineCoefficients coefficients{};
  // RLC lines by recursive convolution (lossy_line_modes.h): used when the rule of the
  // set's modes converged for this run's length; otherwise the coefficients above.
  bool modesTried = false, modal = false;
  RlcModes modes;
  // The history indices up to which the lines' mode states have absorbed the history
  // (from age 0, and from the delay back).
  int cursor = 0, delayedCursor = 0;
  // At the present time point: the pieces from each cursor on, the present piece (from
  // the last accepted point to now) and the delayed one (from the last point before
  // now - TD to it).
  std::vector<PieceFactors> pieces, delayedPieces;
  PieceFactors present, delayedPartial;
  int delayedLast = 0;
  // RC lines by recursive convolution (lossy_line_rc_modes.h): the history up to the
  // cursor in the modes, the newer pieces by their closed-form coefficients (nearH*, one
  // a piece from the cursor on); at the present time each mode's weight carried from the
  // cursor to now (farW*) and the step responses of h2 and h3 at the cursor's age.
  RcModes rcModes;
  std::vector<double> nearH1, nearH2, nearH3, farW1;
  std::vector<std::complex<double>> farW2, farW3;
  double g2AtCursor = 0, g3AtCursor = 0;
};

// What one line keeps for a run.
struct LossyLineState {
  int lineCase = 0;
  double r = 0, l = 0, g = 0, c = 0, length = 0;
  double td = 0, z0 = 0, y0 = 0, alpha = 0, beta = 0, attenuation = 1;
  double cByR = 0, k = 0;           // RC: C/R and LEN^2 R C
  double k1 = 0, k2 = 0, k3 = 0;    // the integral constants
  double coshTerm = 0, rSinh = 0, gSinh = 0;  // RG
  double maxSafeStep = 0;           // RLC
  int coefficientSet = -1;          // its entry of the shared coefficient sets
  double inputTime = -1;            // the time its input terms were computed for
  int delayedIndex = 0;
  double q[3] = {0, 0, 0};
  bool delayPassed = false;
  std::vector<double> v1, i1, v2, i2;  // at every accepted time
  // The port values of the point compaction dropped last (the one accepted before the
  // last history point), while g_droppedTime is set.
  double dropped[4] = {0, 0, 0, 0};
  // RLC lines by recursive convolution: each mode's convolution with v1 and v2 up to the
  // set's cursor, and with v1, i1, v2 and i2 up to its delayed cursor (mode-major per
  // history); a scratch copy for the present time point.
  std::vector<double> modes, delayedModes, scratch;
  // RC lines by recursive convolution: h1's modes against the slopes of v1 and v2, and
  // the h2 and h3 modes against v1, i1, v2 and i2, each up to the set's cursor.
  std::vector<double> rcSlopeModes;
  std::vector<std::complex<double>> rcLevelModes;
};

namespace {

constexpr MessageId kAlreadyReported = 15055;

// The accepted times of the present run, shared by every line, and the coefficient sets.
std::vector<double> g_times;
// The time of the point compaction dropped at the last accepted point (-1 when none):
// the latest three accepted points are then that point and the history's last two.
double g_droppedTime = -1;
std::vector<CoefficientSet> g_sets;

int CoefficientSetOf(const LossyLineState& st) {
  for (std::size_t i = 0; i < g_sets.size(); ++i) {
    const CoefficientSet& c = g_sets[i];
    if (c.lineCase == st.lineCase && c.td == st.td && c.alpha == st.alpha && c.beta == st.beta && c.cByR == st.cByR &&
        c.k == st.k)
      return static_cast<int>(i);
  }
  CoefficientSet set;
  set.lineCase = st.lineCase;
  set.td = st.td;
  set.alpha = st.alpha;
  set.beta = st.beta;
  set.cByR = st.cByR;
  set.k = st.k;
  g_sets.push_back(std::move(set));
  return static_cast<int>(g_sets.size()) - 1;
}

double SafeExp(double x) { return std::exp(std::clamp(x, -350.0, 350.0)); }

MessageId Report(const LossyLine* line, MessageId id) {
  ReportMessage("NE", line->header.part, id);
  return kAlreadyReported;
}

// The first line of each lossy model: the head of the chain of its lines (nextOfModel),
// which the compiler links after the component loop. An entry lives while its lines do.
std::map<const ModelInstance*, DeviceInstance*> g_firstLines;

// A missing length is the model's fault: a model of the circuit's model table is named,
// a line's private model by the part of the model's first line.
MessageId ReportLengthMissing(const LossyLine* line) {
  const ModelInstance* model = line->header.model;
  if (model && model->row >= 0 && model->scopedName && !model->scopedName->empty()) {
    ReportMessage("ME", "Model:", model->scopedName->c_str(), kMsgLossyLineLength);
    return kAlreadyReported;
  }
  const auto first = model ? g_firstLines.find(model) : g_firstLines.end();
  if (first != g_firstLines.end() && first->second) line = reinterpret_cast<const LossyLine*>(first->second);
  return Report(line, kMsgLossyLineLength);
}

// A per-length value: the part's own when its VALUE gave it (a run's model update
// restores the model's values), else the model's.
double Param(const LossyLine* line, int index) {
  constexpr int kSlots[5] = {kLineLen, kLineR, kLineL, kLineG, kLineC};
  for (int i = 0; i < 5; ++i)
    if (kSlots[i] == index && line->values[i].given) return line->values[i].value;
  const double v = ModelValue(line->header.model, index, 0.0);
  return std::isfinite(v) ? v : 0.0;
}

void ComputeRgTerms(LossyLineState& st) {
  const double x = std::min(std::sqrt(st.r * st.g) * st.length, 700.0);
  const double ep = std::min(SafeExp(x), 1e31), em = std::min(SafeExp(-x), 1e31);
  st.coshTerm = (ep + em) / 2.0;
  st.rSinh = st.g > 1e-10 ? (ep - em) / 2.0 * std::sqrt(st.r / st.g) : st.length * st.r;
  st.gSinh = st.r > 1e-10 ? (ep - em) / 2.0 * std::sqrt(st.g / st.r) : st.length * st.g;
}

// The model checks and the line constants of one line.
MessageId SetUpConstants(LossyLine* line, LossyLineState& st) {
  st.r = Param(line, kLineR);
  st.l = Param(line, kLineL);
  st.g = Param(line, kLineG);
  st.c = Param(line, kLineC);
  st.length = Param(line, kLineLen);
  if (st.length == 0.0) return ReportLengthMissing(line);
  st.lineCase = LossyLineCaseOf(st.r, st.l, st.g, st.c);
  const int given = (st.r != 0) + (st.l != 0) + (st.g != 0) + (st.c != 0);
  if (given < 2) return Report(line, kMsgLossyLineTooFewValues);
  if (st.lineCase == 0 || st.lineCase == kLineCaseRl) return Report(line, kMsgLossyLineUnsupported);
  switch (st.lineCase) {
    case kLineCaseRlc:
    case kLineCaseLc: {
      st.z0 = std::sqrt(st.l / st.c);
      st.y0 = 1.0 / st.z0;
      st.td = std::sqrt(st.l * st.c) * st.length;
      st.alpha = st.beta = st.lineCase == kLineCaseRlc ? st.r / (2.0 * st.l) : 0.0;
      st.attenuation = SafeExp(-st.beta * st.td);
      if (st.lineCase == kLineCaseRlc && st.alpha > 0.0) {
        st.k1 = -1.0;
        st.k2 = 1.0 - st.attenuation;
        st.k3 = -st.attenuation;
      }
      if (st.lineCase == kLineCaseRlc) {
        // The largest step over which the h2 response is straight enough.
        const SolverOptions& o = Options();
        double big = 10.0 * st.td, small = st.td, mid = (big + small) / 2.0;
        for (int i = 0; i < 50 && !StraightLineCheck(big, RlcH2(big, st.td, st.alpha, st.beta), mid,
                                                      RlcH2(mid, st.td, st.alpha, st.beta), small,
                                                      RlcH2(small, st.td, st.alpha, st.beta), o.RELTOL, o.ABSTOL);
             ++i) {
          big = mid;
          mid = (big + small) / 2.0;
        }
        st.maxSafeStep = big - st.td;
      }
      break;
    }
    case kLineCaseRc:
      st.cByR = st.c / st.r;
      st.k = st.length * st.length * st.r * st.c;
      st.k1 = 0.0;
      st.k2 = 1.0;
      st.k3 = 0.0;
      break;
    case kLineCaseRg:
      ComputeRgTerms(st);
      break;
    default:
      break;
  }
  return 0;
}

bool Dc() { return Solver().g_dcSolution != 0; }

// The matrix elements in the order the load stamps them.
MessageId SetUpElements(const LossyLine* l, int lineCase) {
  const int p1 = l->plus1, n1 = l->minus1, p2 = l->plus2, n2 = l->minus2, b1 = l->branch1, b2 = l->branch2;
  std::vector<std::pair<int, int>> e;
  auto lc = [&] {
    e.insert(e.end(), {{b1, p1}, {b1, n1}, {b1, b1}, {p1, b1}, {n1, b1}, {b2, p2}, {b2, n2}, {b2, b2}, {p2, b2}, {n2, b2}});
  };
  if (lineCase == kLineCaseRg) {
    e = {{b1, p1}, {b1, n1}, {b1, p2}, {b1, n2}, {b1, b2}, {b2, b2}, {b2, p2},
         {b2, n2}, {b2, b1}, {p1, b1}, {n1, b1}, {p2, b2}, {n2, b2}};
  } else if (Dc()) {
    e = {{p1, b1}, {n1, b1}, {p2, b2}, {n2, b2}, {b1, b1}, {b1, b2}, {b2, p1}, {b2, p2}, {b2, b1}};
  } else if (lineCase == kLineCaseLc) {
    lc();
  } else if (lineCase == kLineCaseRlc) {
    e = {{b1, p1}, {b1, n1}, {b2, p2}, {b2, n2}};
    lc();
  } else {
    e = {{b1, b1}, {p1, b1}, {n1, b1}, {b2, b2}, {p2, b2}, {n2, b2}, {b1, p1}, {b1, n1},
         {b2, p2}, {b2, n2}, {b1, b2}, {b2, b1}, {b1, p2}, {b1, n2}, {b2, p1}, {b2, n1}};
  }
  for (const auto& [row, column] : e)
    if (MessageId r = MatrixElement(row, column)) return r;
  return 0;
}

void StampRg(const LossyLineState& st) {
  const double gmin = Options().GMIN;
  for (double v : {1.0, -1.0, -st.coshTerm, st.coshTerm, (1.0 + gmin) * st.rSinh, st.coshTerm,
                   -(1.0 + gmin) * st.gSinh, (1.0 + gmin) * st.gSinh, 1.0, 1.0, -1.0, 1.0, -1.0})
    StampNext(v);
}

// A history value at the delayed time g_time - TD.
double Delayed(const LossyLineState& st, const std::vector<double>& x) {
  const int i = st.delayedIndex;
  if (i > 0) return st.q[0] * x[i - 1] + st.q[1] * x[i] + st.q[2] * x[i + 1];
  return st.q[0] * x[0] + st.q[1] * x[1];
}

// The accuracy asked of the modes: the integral of each response's error over the run,
// a bound on the convolution's error per unit of the input's swing (for h1 per Y0).
constexpr double kModeTolerance = 1e-9;

// The last index of the accepted history more than the delay before t (the exact
// coefficients' auxiliary index), scanning back over the points of one delay.
int IndexBeforeDelay(double T, double t, int n) {
  if (T == 0.0) return n;
  if (!(t - T > 0.0)) return 0;
  for (int i = n; i >= 0; --i) {
    const double age = t - g_times[static_cast<std::size_t>(i)];
    if (age == T) return std::max(i - 1, 0);
    if (age > T) return i;
  }
  return 0;
}

// The recursive form's factors of a set at the present time; false when the run has
// gone past the horizon of its modes or its history no longer follows its cursors
// (the set then takes the exact coefficients for the rest of the run).
bool PrepareModes(CoefficientSet& set, double t, int n) {
  if (!set.modesTried) {
    set.modesTried = true;
    const double horizon = 2.0 * std::max(Solver().g_stopTime, t);
    set.modal = BuildRlcModes(set.modes, set.td, set.beta, horizon, kModeTolerance);
  }
  if (!set.modal || t > set.modes.horizon || set.cursor > n) return set.modal = false;
  const std::vector<double>& sigma = set.modes.sigma;
  set.pieces.resize(static_cast<std::size_t>(n - set.cursor));
  for (int i = set.cursor + 1; i <= n; ++i)
    ComputePieceFactors(sigma, g_times[static_cast<std::size_t>(i)] - g_times[static_cast<std::size_t>(i) - 1],
                        set.pieces[static_cast<std::size_t>(i - set.cursor - 1)]);
  ComputePieceFactors(sigma, t - g_times[static_cast<std::size_t>(n)], set.present);
  LineCoefficients& c = set.coefficients;
  c.h1First = 0.0;
  for (std::size_t j = 0; j < sigma.size(); ++j) c.h1First += set.modes.w1[j] * set.present.b[j];
  c.h2First = c.h3First = 0.0;
  c.auxiliaryIndex = IndexBeforeDelay(set.td, t, n);
  if (t > set.td) {
    const double target = t - set.td;
    int last = n;
    while (last > 0 && g_times[static_cast<std::size_t>(last)] > target) --last;
    if (last < set.delayedCursor) return set.modal = false;
    set.delayedLast = last;
    set.delayedPieces.resize(static_cast<std::size_t>(last - set.delayedCursor));
    for (int i = set.delayedCursor + 1; i <= last; ++i)
      ComputePieceFactors(sigma, g_times[static_cast<std::size_t>(i)] - g_times[static_cast<std::size_t>(i) - 1],
                          set.delayedPieces[static_cast<std::size_t>(i - set.delayedCursor - 1)]);
    ComputePieceFactors(sigma, target - g_times[static_cast<std::size_t>(last)], set.delayedPartial);
  }
  return true;
}

// The smallest age an RC set's modes represent, per horizon: history younger than that
// is convolved with the closed forms. Smaller ages cost modes (about 12 per factor of 10),
// larger ones history points in the closed-form window.
constexpr double kRcSmallestAge = 1e-7;

// An RC set's factors at the present time: the closed-form coefficients of the pieces
// from the cursor on and of the present piece, and the modes' weights carried from the
// cursor to now. False as for PrepareModes.
bool PrepareRcModes(CoefficientSet& set, double t, int n) {
  RcModes& m = set.rcModes;
  if (!set.modesTried) {
    set.modesTried = true;
    // The modes of the set's constants and the same horizon serve every run of a sweep.
    const double horizon = 2.0 * std::max(Solver().g_stopTime, t);
    set.modal = (m.horizon == horizon && !m.sigma1.empty()) ||
                BuildRcModes(m, set.cByR, set.k, horizon * kRcSmallestAge, horizon, kModeTolerance);
  }
  if (!set.modal || t > m.horizon || set.cursor > n) return set.modal = false;
  const double cursorTime = g_times[static_cast<std::size_t>(set.cursor)], age = t - cursorTime;
  if (set.cursor > 0 && !(age >= m.smallestAge)) return set.modal = false;
  auto F = [&](double x) { return RcTwiceIntegratedResponses(set.cByR, set.k, x); };
  const std::size_t near = static_cast<std::size_t>(n - set.cursor);
  set.nearH1.resize(near);
  set.nearH2.resize(near);
  set.nearH3.resize(near);
  RcResponses below = F(age);
  for (int i = set.cursor + 1; i <= n; ++i) {
    double d = g_times[static_cast<std::size_t>(i)] - g_times[static_cast<std::size_t>(i) - 1];
    if (d == 0.0) d = 1e-12;
    const RcResponses here = F(t - g_times[static_cast<std::size_t>(i)]);
    const std::size_t at = static_cast<std::size_t>(i - set.cursor - 1);
    set.nearH1[at] = (below.f1 - here.f1) / d;
    set.nearH2[at] = (below.f2 - here.f2) / d;
    set.nearH3[at] = (below.f3 - here.f3) / d;
    below = here;
  }
  double delta = t - g_times[static_cast<std::size_t>(n)];
  if (delta == 0.0) delta = 1e-12;
  const RcResponses first = F(delta);
  LineCoefficients& c = set.coefficients;
  c.h1First = first.f1 / delta;
  c.h2First = first.f2 / delta;
  c.h3First = first.f3 / delta;
  c.auxiliaryIndex = 0;
  set.farW1.resize(m.sigma1.size());
  for (std::size_t j = 0; j < m.sigma1.size(); ++j) set.farW1[j] = m.w1[j] * std::exp(-m.sigma1[j] * age);
  CarryComplexWeights(m.w2, m.sigma, age, set.farW2);
  CarryComplexWeights(m.w3, m.sigma, age, set.farW3);
  // The modes hold the impulse responses against the history's levels; its slopes, which
  // the closed forms take, differ from that by the step responses at the cursor's age
  // times the history's value there.
  set.g2AtCursor = set.g3AtCursor = 0.0;
  if (set.cursor > 0) {
    const double arg = set.k / (4.0 * age);
    set.g2AtCursor = std::erfc(std::sqrt(arg));
    set.g3AtCursor = std::sqrt(set.cByR / (std::numbers::pi * age)) * std::exp(-arg);
  }
  return true;
}

// The coefficients of a set at the present time (once per time point for all its lines).
MessageId PrepareCoefficients(CoefficientSet& set, double t) {
  if (set.time == t) return 0;
  const int n = static_cast<int>(g_times.size()) - 1;
  if (set.lineCase == kLineCaseRlc && (set.modal || !set.modesTried) && PrepareModes(set, t, n)) {
    set.time = t;
    return 0;
  }
  if (set.lineCase == kLineCaseRc && (set.modal || !set.modesTried) && PrepareRcModes(set, t, n)) {
    set.time = t;
    return 0;
  }
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (set.h1.size() < size + 1) {
    try {
      const std::size_t capacity = std::max<std::size_t>(2 * size, 11);
      set.h1.assign(capacity, 0.0);
      set.h2.assign(capacity, 0.0);
      set.h3.assign(capacity, 0.0);
    } catch (const std::bad_alloc&) {
      return kMsgOutOfMemory;
    }
  }
  LineCoefficients& c = set.coefficients;
  c.h1 = set.h1.data();
  c.h2 = set.h2.data();
  c.h3 = set.h3.data();
  c.capacity = static_cast<std::int32_t>(set.h1.size()) - 1;
  set.time = t;
  if (set.lineCase == kLineCaseRc) return RcCoefficients(c, set.cByR, set.k, t, g_times.data(), n);
  if (set.lineCase == kLineCaseRlc) return RlcCoefficients(c, set.td, set.alpha, set.beta, t, g_times.data(), n);
  return 0;
}

// Coefficients and the delayed point at the present time.
MessageId PrepareTimePoint(LossyLine* line, LossyLineState& st) {
  const double t = Solver().g_time;
  const int n = static_cast<int>(g_times.size()) - 1;
  if (n < 0) return 0;
  if (st.coefficientSet < 0) st.coefficientSet = CoefficientSetOf(st);
  if (MessageId r = PrepareCoefficients(g_sets[static_cast<std::size_t>(st.coefficientSet)], t)) return r;
  if (st.lineCase != kLineCaseRlc && st.lineCase != kLineCaseLc) return 0;
  st.delayPassed = t > st.td;
  if (!st.delayPassed) return 0;
  const double at = t - st.td;
  int i = n;
  while (i >= 0 && !(g_times[static_cast<std::size_t>(i)] < at)) --i;
  if (i == n) --i;
  if (i < 0 || n < 1) return Report(line, kMsgLossyLineNoDelayedPoint);
  st.delayedIndex = i;
  st.q[2] = 0.0;
  if (i > 0)
    QuadraticInterpolationCoefficients(&st.q[0], &st.q[1], &st.q[2], at, g_times[i - 1], g_times[i], g_times[i + 1]);
  else
    LinearInterpolationCoefficients(&st.q[0], &st.q[1], at, g_times[0], g_times[1]);
  return 0;
}

const LineCoefficients& CoefficientsOf(const LossyLineState& st) {
  static const LineCoefficients kNone{};
  return st.coefficientSet >= 0 ? g_sets[static_cast<std::size_t>(st.coefficientSet)].coefficients : kNone;
}

// One convolution sum of a history against coefficients, from a top index down to 1.
struct ConvolutionTerm {
  const double* h;
  const std::vector<double>* x;
  double initial;
  double sum = 0.0;
};

// The sums of several terms from index `last` down to `first`, side by side. Each sum
// adds its products in the order a lone sum would (so every result is the same to the
// bit); the sums do not depend on one another, so the processor overlaps their additions
// where one sum alone would wait for each before the next. The line's history is long
// (every accepted point) and these sums are the whole per-step cost of a line.
template <std::size_t N>
void ConvolveTogether(std::array<ConvolutionTerm, N>& terms, int last, int first) {
  const double* h[N];
  const double* x[N];
  double initial[N], sum[N];
  for (std::size_t k = 0; k < N; ++k) {
    h[k] = terms[k].h;
    x[k] = terms[k].x->data();
    initial[k] = terms[k].initial;
    sum[k] = terms[k].sum;
  }
  for (int i = last; i >= first; --i) {
#pragma GCC unroll 8
    for (std::size_t k = 0; k < N; ++k) {
      const double hk = h[k][i];
      if (hk != 0.0) sum[k] += hk * (x[k][i] - initial[k]);
    }
  }
  for (std::size_t k = 0; k < N; ++k) terms[k].sum = sum[k];
}

// A line's mode states sized for its set's modes (zero at the start of a run).
void EnsureModeStates(LossyLineState& st, std::size_t modes) {
  if (st.modes.size() != 2 * modes) st.modes.assign(2 * modes, 0.0);
  if (st.delayedModes.size() != 4 * modes) st.delayedModes.assign(4 * modes, 0.0);
  st.scratch.resize(modes);
}

// The h1 convolution (per Y0) of one port voltage at the present time, without the
// present value's own share (h1First times it, stamped in the matrix): the mode states
// carried from the cursor over the history to the last accepted point, then over the
// present piece.
double ModalFromStart(const CoefficientSet& set, LossyLineState& st, int port, const std::vector<double>& x,
                      double x0) {
  const std::size_t modes = set.modes.sigma.size();
  double* s = st.scratch.data();
  std::copy_n(st.modes.data() + static_cast<std::size_t>(port) * modes, modes, s);
  const int n = static_cast<int>(g_times.size()) - 1;
  for (int i = set.cursor + 1; i <= n; ++i)
    AdvanceModes(s, set.pieces[static_cast<std::size_t>(i - set.cursor - 1)], x[static_cast<std::size_t>(i) - 1],
                 x[static_cast<std::size_t>(i)], x0);
  const PieceFactors& p = set.present;
  const double level = x[static_cast<std::size_t>(n)] - x0;
  double sum = 0.0;
  for (std::size_t j = 0; j < modes; ++j) sum += set.modes.w1[j] * (p.e[j] * s[j] + level * (p.a[j] - p.b[j]));
  return sum;
}

// The h2 or h3 convolution of one history (0 v1, 1 i1, 2 v2, 3 i2) at the present time:
// its mode states carried to the point one delay back, whose value is the delayed one.
double ModalDelayed(const CoefficientSet& set, LossyLineState& st, int history, const std::vector<double>& x,
                    double x0, double delayed, const std::vector<double>& weights) {
  const std::size_t modes = set.modes.sigma.size();
  double* s = st.scratch.data();
  std::copy_n(st.delayedModes.data() + static_cast<std::size_t>(history) * modes, modes, s);
  for (int i = set.delayedCursor + 1; i <= set.delayedLast; ++i)
    AdvanceModes(s, set.delayedPieces[static_cast<std::size_t>(i - set.delayedCursor - 1)],
                 x[static_cast<std::size_t>(i) - 1], x[static_cast<std::size_t>(i)], x0);
  AdvanceModes(s, set.delayedPartial, x[static_cast<std::size_t>(set.delayedLast)], delayed, x0);
  return WeightedModeSum(weights, s);
}

// The input terms of an RLC line by recursive convolution: the same terms as the exact
// coefficients give, each convolution a sum over the set's modes.
void ModalRlcInputTerms(LossyLine* line, LossyLineState& st, const CoefficientSet& set, double v1d, double i1d,
                        double v2d, double i2d) {
  EnsureModeStates(st, set.modes.sigma.size());
  const double v10 = line->v1Initial, v20 = line->v2Initial, i10 = line->i1Initial, i20 = line->i2Initial;
  const double h1First = set.coefficients.h1First;
  double in1 = -st.y0 * (v10 * st.k1 + ModalFromStart(set, st, 0, st.v1, v10) - v10 * h1First);
  double in2 = -st.y0 * (v20 * st.k1 + ModalFromStart(set, st, 1, st.v2, v20) - v20 * h1First);
  in1 += i20 * st.k2 + st.y0 * v20 * st.k3;
  in2 += i10 * st.k2 + st.y0 * v10 * st.k3;
  if (st.delayPassed) {
    const RlcModes& m = set.modes;
    in1 += ModalDelayed(set, st, 3, st.i2, i20, i2d, m.w2) + st.y0 * ModalDelayed(set, st, 2, st.v2, v20, v2d, m.w3);
    in2 += ModalDelayed(set, st, 1, st.i1, i10, i1d, m.w2) + st.y0 * ModalDelayed(set, st, 0, st.v1, v10, v1d, m.w3);
  }
  line->input1 = in1 + st.attenuation * (st.y0 * v2d + i2d);
  line->input2 = in2 + st.attenuation * (st.y0 * v1d + i1d);
}

// A line's RC mode states sized for its set's modes (zero at the start of a run).
void EnsureRcModeStates(LossyLineState& st, const RcModes& m) {
  if (st.rcSlopeModes.size() != 2 * m.sigma1.size()) st.rcSlopeModes.assign(2 * m.sigma1.size(), 0.0);
  if (st.rcLevelModes.size() != 4 * m.sigma.size()) st.rcLevelModes.assign(4 * m.sigma.size(), 0.0);
}

// The input terms of an RC line by recursive convolution: the same terms as the exact
// coefficients give. Each convolution of a history is the modes' share up to the cursor
// plus the closed-form pieces from there, less the present value's own share (stamped).
void ModalRcInputTerms(LossyLine* line, LossyLineState& st, const CoefficientSet& set) {
  const RcModes& m = set.rcModes;
  EnsureRcModeStates(st, m);
  const int n = static_cast<int>(g_times.size()) - 1;
  const std::size_t cursor = static_cast<std::size_t>(set.cursor), n1 = m.sigma1.size(), nc = m.sigma.size();
  const LineCoefficients& c = set.coefficients;
  // response 1, 2 or 3 of history x (0 v1, 1 i1, 2 v2, 3 i2).
  auto rest = [&](int response, int history, const std::vector<double>& x, double x0) {
    double sum = 0.0;
    const std::vector<double>* near = &set.nearH1;
    double first = c.h1First;
    if (response == 1) {
      const double* s = st.rcSlopeModes.data() + (history / 2) * n1;
      for (std::size_t j = 0; j < n1; ++j) sum += set.farW1[j] * s[j];
    } else {
      const bool h2 = response == 2;
      sum = WeightedComplexSum(h2 ? set.farW2 : set.farW3, st.rcLevelModes.data() + history * nc) +
            (h2 ? set.g2AtCursor : set.g3AtCursor) * (x[cursor] - x0);
      near = h2 ? &set.nearH2 : &set.nearH3;
      first = h2 ? c.h2First : c.h3First;
    }
    for (int i = set.cursor + 1; i <= n; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      sum += (x[at] - x[at - 1]) * (*near)[at - cursor - 1];
    }
    return sum - first * x[static_cast<std::size_t>(n)];
  };
  const double v10 = line->v1Initial, v20 = line->v2Initial, i10 = line->i1Initial, i20 = line->i2Initial;
  line->input1 = -rest(1, 0, st.v1, v10) + i20 + rest(2, 3, st.i2, i20) + rest(3, 2, st.v2, v20);
  line->input2 = -rest(1, 2, st.v2, v20) + i10 + rest(2, 1, st.i1, i10) + rest(3, 0, st.v1, v10);
}

void InputTerms(LossyLine* line, LossyLineState& st) {
  const int n = static_cast<int>(g_times.size()) - 1;
  const LineCoefficients& c = CoefficientsOf(st);
  const double v10 = line->v1Initial, v20 = line->v2Initial, i10 = line->i1Initial, i20 = line->i2Initial;
  double in1 = 0.0, in2 = 0.0;
  if (st.lineCase == kLineCaseRc && g_sets[static_cast<std::size_t>(st.coefficientSet)].modal) {
    ModalRcInputTerms(line, st, g_sets[static_cast<std::size_t>(st.coefficientSet)]);
    return;
  }
  if (st.lineCase == kLineCaseRc) {
    std::array<ConvolutionTerm, 6> t{{{c.h1, &st.v1, v10},
                                      {c.h2, &st.i2, i20},
                                      {c.h3, &st.v2, v20},
                                      {c.h1, &st.v2, v20},
                                      {c.h2, &st.i1, i10},
                                      {c.h3, &st.v1, v10}}};
    ConvolveTogether(t, n, 1);
    in1 = -(v10 * st.k1 + t[0].sum - v10 * c.h1First) + (i20 * st.k2 + t[1].sum - i20 * c.h2First) +
          (v20 * st.k3 + t[2].sum - v20 * c.h3First);
    in2 = -(v20 * st.k1 + t[3].sum - v20 * c.h1First) + (i10 * st.k2 + t[4].sum - i10 * c.h2First) +
          (v10 * st.k3 + t[5].sum - v10 * c.h3First);
  }
  double v1d = v10, i1d = i10, v2d = v20, i2d = i20;
  if ((st.lineCase == kLineCaseRlc || st.lineCase == kLineCaseLc) && st.delayPassed) {
    v1d = Delayed(st, st.v1);
    i1d = Delayed(st, st.i1);
    v2d = Delayed(st, st.v2);
    i2d = Delayed(st, st.i2);
  }
  if (st.lineCase == kLineCaseRlc && g_sets[static_cast<std::size_t>(st.coefficientSet)].modal) {
    ModalRlcInputTerms(line, st, g_sets[static_cast<std::size_t>(st.coefficientSet)], v1d, i1d, v2d, i2d);
    return;
  }
  if (st.lineCase == kLineCaseRlc) {
    // The h1 sums run over the whole history, the h2 and h3 sums up to the point one
    // delay back: above it the first two alone, below it all six.
    const int a = st.delayPassed ? std::min(c.auxiliaryIndex, n) : 0;
    std::array<ConvolutionTerm, 2> whole{{{c.h1, &st.v1, v10}, {c.h1, &st.v2, v20}}};
    ConvolveTogether(whole, n, a + 1);
    std::array<ConvolutionTerm, 6> delayed{{whole[0],
                                            whole[1],
                                            {c.h2, &st.i2, i20},
                                            {c.h3, &st.v2, v20},
                                            {c.h2, &st.i1, i10},
                                            {c.h3, &st.v1, v10}}};
    if (st.delayPassed) ConvolveTogether(delayed, a, 1);  // before the delay a is 0: whole is complete
    in1 = -st.y0 * (v10 * st.k1 + delayed[0].sum - v10 * c.h1First);
    in2 = -st.y0 * (v20 * st.k1 + delayed[1].sum - v20 * c.h1First);
    in1 += i20 * st.k2 + st.y0 * v20 * st.k3;
    in2 += i10 * st.k2 + st.y0 * v10 * st.k3;
    if (st.delayPassed) {
      in1 += c.h2First * (i2d - i20) + delayed[2].sum + st.y0 * (c.h3First * (v2d - v20) + delayed[3].sum);
      in2 += c.h2First * (i1d - i10) + delayed[4].sum + st.y0 * (c.h3First * (v1d - v10) + delayed[5].sum);
    }
  }
  if (st.lineCase == kLineCaseRlc || st.lineCase == kLineCaseLc) {
    in1 += st.attenuation * (st.y0 * v2d + i2d);
    in2 += st.attenuation * (st.y0 * v1d + i1d);
  }
  line->input1 = in1;
  line->input2 = in2;
}

void StampPort(double y0) {
  for (double v : {y0, -y0, -1.0, 1.0, -1.0}) StampNext(v);
}

}  // namespace

int LossyLineCaseOf(double r, double l, double g, double c) {
  const bool R = r != 0, L = l != 0, G = g != 0, C = c != 0;
  if (!G) {
    if (!R) return L && C ? kLineCaseLc : 0;
    if (C && L) return kLineCaseRlc;
    if (C) return kLineCaseRc;
    if (L) return kLineCaseRl;
    return 0;
  }
  if (R && !C && !L) return kLineCaseRg;
  return 0;
}

namespace {

// A corner of the wave leaving one port end (attenuation (V + Z0 I) at the last three
// accepted points): the slope changed by more than 1.0 (relative and absolute) and the
// wave moved by more than its noise level. The three are the points as accepted, not the
// compacted history: a slope across a compacted stretch is an average, and set against
// each new step it would find a corner at every point.
bool WaveCorner(const LossyLineState& st, int port, std::size_t n) {
  const std::vector<double>& v = port == 0 ? st.v1 : st.v2;
  const std::vector<double>& i = port == 0 ? st.i1 : st.i2;
  const bool dropped = g_droppedTime >= 0;
  const double t1 = dropped ? g_droppedTime : g_times[n - 3], t2 = g_times[n - 2], t3 = g_times[n - 1];
  const double w[3] = {
      st.attenuation * (dropped ? st.dropped[2 * port] + st.z0 * st.dropped[2 * port + 1] : v[n - 3] + st.z0 * i[n - 3]),
      st.attenuation * (v[n - 2] + st.z0 * i[n - 2]), st.attenuation * (v[n - 1] + st.z0 * i[n - 1])};
  if (t2 == t1 || t3 == t2) return false;
  const double slopeOld = (w[1] - w[0]) / (t2 - t1), slopeNew = (w[2] - w[1]) / (t3 - t2);
  const double spread = std::max({w[0], w[1], w[2]}) - std::min({w[0], w[1], w[2]});
  const SolverOptions& o = Options();
  return std::fabs(slopeNew - slopeOld) >= 1.0 * std::max(std::fabs(slopeNew), std::fabs(slopeOld)) + 1.0 &&
         spread >= std::fabs(50.0 * (o.RELTOL * (w[0] + w[1] + w[2]) / 3.0 + o.ABSTOL));
}

// A breakpoint one delay after the point before the present one, where a corner of a
// wave leaving a port end arrives at the other end.
MessageId ScheduleCornerArrivals() {
  const SolverState& s = Solver();
  const std::size_t n = g_times.size();
  if (n < 3) return 0;
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    const LossyLineState& st = *line->state;
    if ((st.lineCase != kLineCaseRlc && st.lineCase != kLineCaseLc) || st.v1.size() != n) continue;
    if (!WaveCorner(st, 0, n) && !WaveCorner(st, 1, n)) continue;
    const double when = g_times[n - 2] + st.td;
    const double ratio = std::fabs(s.g_time - when) / std::max(std::fabs(s.g_time), std::fabs(when));
    if (ratio <= Options().RELTOL * 1e-6 || !(when > s.g_time)) continue;
    const double tick = std::trunc(when / s.g_digitalTick);
    if (!(tick <= 4294967295.0)) continue;
    if (MessageId r = ScheduleEvent(static_cast<std::uint32_t>(tick), 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
  }
  return 0;
}

// With TRYTOCOMPACT: when every history of every line runs straight through the last
// three accepted points, the middle one is dropped (the convolution over a straight piece
// needs only its ends), so smooth stretches cost one history point.
void CompactHistories() {
  const SolverOptions& o = Options();
  const std::size_t n = g_times.size();
  g_droppedTime = -1;
  if (!o.TRYTOCOMPACT || n < 3) return;
  const double t1 = g_times[n - 3], t2 = g_times[n - 2], t3 = g_times[n - 1];
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    const LossyLineState& st = *line->state;
    for (const std::vector<double>* x : {&st.v1, &st.i1, &st.v2, &st.i2})
      if (x->size() != n || !StraightLineCheck(t1, (*x)[n - 3], t2, (*x)[n - 2], t3, (*x)[n - 1], o.RELTOL, o.ABSTOL))
        return;
  }
  g_droppedTime = t2;
  g_times.erase(g_times.end() - 2);
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    LossyLineState& st = *line->state;
    std::vector<double>* histories[4] = {&st.v1, &st.i1, &st.v2, &st.i2};
    for (int k = 0; k < 4; ++k) {
      st.dropped[k] = (*histories[k])[n - 2];
      histories[k]->erase(histories[k]->end() - 2);
    }
  }
}

// An RC set's mode states take in the history up to the third point from the end, but
// no newer than its modes' smallest age before the last accepted time: h1's modes the
// slopes of the port voltages, the h2 and h3 modes the levels of every history.
void AdvanceRcModeCursor(CoefficientSet& set, int index, int upTo) {
  const RcModes& m = set.rcModes;
  while (upTo > set.cursor && g_times.back() - g_times[static_cast<std::size_t>(upTo)] < m.smallestAge) --upTo;
  if (upTo <= set.cursor) return;
  std::vector<LossyLineState*> lines;
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine))
    if (line->state && line->state->coefficientSet == index) {
      EnsureRcModeStates(*line->state, m);
      lines.push_back(line->state);
    }
  const std::size_t n1 = m.sigma1.size(), nc = m.sigma.size();
  PieceFactors real;
  ComplexPieceFactors complex;
  for (int i = set.cursor + 1; i <= upTo; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    double d = g_times[at] - g_times[at - 1];
    if (d == 0.0) d = 1e-12;
    ComputePieceFactors(m.sigma1, d, real);
    ComputeComplexPieceFactors(m.sigma, d, complex);
    for (LossyLineState* st : lines) {
      const std::vector<double>* histories[4] = {&st->v1, &st->i1, &st->v2, &st->i2};
      for (std::size_t h = 0; h < 4; ++h) {
        const std::vector<double>& x = *histories[h];
        AdvanceModes(st->rcLevelModes.data() + h * nc, complex, x[at - 1], x[at], x.front());
        if (h % 2 == 1) continue;
        const double slope = (x[at] - x[at - 1]) / d;
        double* s = st->rcSlopeModes.data() + (h / 2) * n1;
        for (std::size_t j = 0; j < n1; ++j) s[j] = real.e[j] * s[j] + slope * real.a[j];
      }
    }
  }
  set.cursor = upTo;
}

// The mode states of every line take in the history up to the third point from the
// end (compaction drops the second from the end, and the last may be replaced), and the
// delayed states up to the last point one delay before the last accepted time.
void AdvanceModeCursors() {
  const int size = static_cast<int>(g_times.size());
  const int upTo = size - 3;
  if (upTo < 1) return;
  PieceFactors f;
  for (std::size_t k = 0; k < g_sets.size(); ++k) {
    CoefficientSet& set = g_sets[k];
    if (!set.modal) continue;
    if (set.lineCase == kLineCaseRc) {
      AdvanceRcModeCursor(set, static_cast<int>(k), upTo);
      continue;
    }
    int delayedUpTo = upTo;
    while (delayedUpTo > 0 && g_times[static_cast<std::size_t>(delayedUpTo)] > g_times.back() - set.td) --delayedUpTo;
    std::vector<LossyLineState*> lines;
    for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine))
      if (line->state && line->state->coefficientSet == static_cast<int>(k)) {
        EnsureModeStates(*line->state, set.modes.sigma.size());
        lines.push_back(line->state);
      }
    const std::size_t modes = set.modes.sigma.size();
    auto advance = [&](int from, int to, bool delayed) {
      for (int i = from + 1; i <= to; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        ComputePieceFactors(set.modes.sigma, g_times[at] - g_times[at - 1], f);
        for (std::size_t l = 0; l < lines.size(); ++l) {
          LossyLineState& st = *lines[l];
          if (!delayed) {
            AdvanceModes(st.modes.data(), f, st.v1[at - 1], st.v1[at], st.v1.front());
            AdvanceModes(st.modes.data() + modes, f, st.v2[at - 1], st.v2[at], st.v2.front());
          } else {
            const std::vector<double>* histories[4] = {&st.v1, &st.i1, &st.v2, &st.i2};
            for (std::size_t h = 0; h < 4; ++h)
              AdvanceModes(st.delayedModes.data() + h * modes, f, (*histories[h])[at - 1], (*histories[h])[at],
                           histories[h]->front());
          }
        }
      }
    };
    if (upTo > set.cursor) {
      advance(set.cursor, upTo, false);
      set.cursor = upTo;
    }
    if (delayedUpTo > set.delayedCursor) {
      advance(set.delayedCursor, delayedUpTo, true);
      set.delayedCursor = delayedUpTo;
    }
  }
}

// The second divided difference of a history through three points (0 when two times meet).
double SecondDifference(double ta, double xa, double tb, double xb, double tc, double xc) {
  if (tb == ta || tc == tb || tc == ta) return 0.0;
  return ((xc - xb) / (tc - tb) - (xb - xa) / (tb - ta)) / (tc - ta);
}

// The estimate of a delay that has passed with no accepted point more than the delay
// back but the first: far above any tolerance, so that the step is halved.
constexpr double kNoDelayedHistoryEstimate = 14184.0;

// The truncation error of a line's convolution at the present time t: the curvature of
// its histories, which the convolution takes as straight between accepted points, weighed
// by the responses over the delayed interval (RLC) and over the present one.
double LossyLineLte(const LossyLine* line, const LossyLineState& st, double t) {
  if (st.lineCase != kLineCaseRlc && st.lineCase != kLineCaseRc) return 0.0;
  const int n = static_cast<int>(g_times.size()) - 1;
  if (n < 1 || st.v1.size() != g_times.size()) return 0.0;
  const std::vector<double>& x = Solver().g_solution;
  const double now[4] = {x[line->plus1] - x[line->minus1], x[line->branch1], x[line->plus2] - x[line->minus2],
                         x[line->branch2]};
  const std::vector<double>* histories[4] = {&st.v1, &st.i1, &st.v2, &st.i2};
  const std::vector<double>& tt = g_times;
  double estimate = 0.0;
  if (st.lineCase == kLineCaseRlc && t > st.td) {
    const int a = CoefficientsOf(st).auxiliaryIndex;
    if (a < 1) return kNoDelayedHistoryEstimate;
    const double ta = tt[a];
    const double lo = std::max(st.td, tt[n] - ta), hi = t - ta, d = t - st.td - ta;
    const double h2lo = RlcH2(lo, st.td, st.alpha, st.beta), h2hi = RlcH2(hi, st.td, st.alpha, st.beta);
    const double h3lo = RlcH3dashIntegral(lo, st.td, st.beta), h3hi = RlcH3dashIntegral(hi, st.td, st.beta);
    const double b = d / 2.0 * IntegrateLinearTwice(lo, hi, lo, h2lo, h2hi, lo, hi) -
                     IntegrateLinearThrice(lo, hi, lo, lo, h2lo, h2hi, lo, hi);
    const double c = d / 2.0 * IntegrateLinear(lo, hi, h3lo, h3hi, lo, hi) -
                     IntegrateLinearTwice(lo, hi, lo, h3lo, h3hi, lo, hi);
    double dd[4];
    for (int k = 0; k < 4; ++k) {
      const std::vector<double>& h = *histories[k];
      const double tNext = a == n ? t : tt[a + 1], xNext = a == n ? now[k] : h[a + 1];
      dd[k] = std::fabs(SecondDifference(tt[a - 1], h[a - 1], ta, h[a], tNext, xNext));
    }
    estimate = st.y0 * std::fabs(c) * (dd[0] + dd[2]) + std::fabs(b) * (dd[1] + dd[3]);
  }
  // The present interval: a port voltage's curvature times the integral of the response
  // against the straight line's error u (step - u), which is step F(step) / 3 for F the
  // twice-integrated response over a step where the response is flat.
  const double step = t - tt[n];
  const double f = st.lineCase == kLineCaseRlc ? st.y0 * RlcH1dashTwiceIntegral(step, st.beta)
                                               : std::sqrt(4.0 * st.cByR * step / std::numbers::pi);
  const double w = step * std::fabs(f) / 3.0;
  for (int k : {0, 2}) {
    const std::vector<double>& h = *histories[k];
    estimate += w * std::fabs(SecondDifference(tt[n - 1], h[n - 1], tt[n], h[n], t, now[k]));
  }
  return estimate;
}

// The step after a converged point: at most each delay and RLC safe step, and halved
// (once) when the error of some RLC or RC line reaches its tolerance.
double LossyLineTimeStep(double step) {
  if (DeviceCount(DeviceKind::LossyLine) == 0 || g_times.empty()) return step;
  const SolverOptions& o = Options();
  const double t = Solver().g_time;
  bool halve = false;
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    const LossyLineState& st = *line->state;
    if (st.lineCase == kLineCaseRlc || st.lineCase == kLineCaseLc) step = std::min(step, st.td);
    if (st.lineCase == kLineCaseRlc && st.maxSafeStep > 0.0) step = std::min(step, st.maxSafeStep);
    if (halve || (st.lineCase != kLineCaseRlc && st.lineCase != kLineCaseRc)) continue;
    const double tolerance = o.TRTOL * (o.RELTOL * (std::fabs(line->input1) + std::fabs(line->input2)) + o.ABSTOL);
    halve = LossyLineLte(line, st, t) >= tolerance;
  }
  return halve ? step / 2.0 : step;
}

}  // namespace

int NumberLossyLineBranches(DeviceInstance* d, int last) {
  auto* line = reinterpret_cast<LossyLine*>(d);
  line->branch1 = last + 1;
  line->branch2 = last + 2;
  return last + 2;
}

DeviceInstance** FirstLossyLineOf(const ModelInstance& model) { return &g_firstLines[&model]; }

void DestroyLossyLine(DeviceInstance* d) {
  auto* line = reinterpret_cast<LossyLine*>(d);
  if (d->model) g_firstLines.erase(d->model);
  delete line->state;
  line->state = nullptr;
  std::vector<double>().swap(g_times);
  std::vector<CoefficientSet>().swap(g_sets);
  g_droppedTime = -1;
}

int LossyLineHistorySize() { return static_cast<int>(g_times.size()); }

MessageId SetUpLossyLines() {
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) {
      line->state = new (std::nothrow) LossyLineState;
      if (!line->state) return kMsgOutOfMemory;
    }
    LossyLineState& st = *line->state;
    if (MessageId r = SetUpConstants(line, st)) return r;
    if (MessageId r = SetUpElements(line, st.lineCase)) return r;
  }
  return 0;
}

MessageId LoadLossyLines() {
  SolverState& s = Solver();
  const bool dc = Dc();
  if (dc) {
    // Every operating point starts a new run.
    g_times.clear();
    g_droppedTime = -1;
    for (CoefficientSet& set : g_sets) {
      set.time = -1;
      set.cursor = set.delayedCursor = 0;
      set.modesTried = set.modal = false;
    }
  }
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    LossyLineState& st = *line->state;
    if (st.lineCase == kLineCaseRg) {
      StampRg(st);
      line->input1 = line->input2 = 0.0;
    } else if (dc) {
      const double series = s.g_devicesSetUp ? -st.r * st.length : 0.001;
      for (double v : {1.0, -1.0, 1.0, -1.0, 1.0, 1.0, 1.0, -1.0, series}) StampNext(v);
      line->input1 = line->input2 = 0.0;
      st.inputTime = -1;
    } else {
      // The responses decay to values below the smallest double far from their peaks;
      // such an underflow means zero here and is no fault of the run.
      const bool underflowBefore = std::fetestexcept(FE_UNDERFLOW) != 0;
      // Histories and coefficients are those of the accepted points: the input terms of a
      // time point are computed on its first pass and kept for its later ones.
      const bool newPoint = s.g_devicesSetUp && st.inputTime != s.g_time;
      if (newPoint)
        if (MessageId r = PrepareTimePoint(line, st)) return r;
      if (st.lineCase == kLineCaseRc) {
        const LineCoefficients& c = CoefficientsOf(st);
        for (double v : {-1.0, 1.0, -1.0, -1.0, 1.0, -1.0, c.h1First, -c.h1First, c.h1First, -c.h1First, -c.h2First,
                         -c.h2First, -c.h3First, c.h3First, -c.h3First, c.h3First})
          StampNext(v);
      } else {
        if (st.lineCase == kLineCaseRlc) {
          const double d = st.y0 * CoefficientsOf(st).h1First;
          for (double v : {d, -d, d, -d}) StampNext(v);
        }
        StampPort(st.y0);
        StampPort(st.y0);
      }
      if (newPoint && !g_times.empty()) {
        InputTerms(line, st);
        st.inputTime = s.g_time;
      }
      if (!underflowBefore) std::feclearexcept(FE_UNDERFLOW);
    }
    s.g_rhsVector[line->branch1] += line->input1;
    s.g_rhsVector[line->branch2] += line->input2;
    DeviceInstance& h = line->header;
    if (!h.flagsA && !h.flagsB) continue;
    const std::vector<double>& x = s.g_solution;
    h.deviceCurrent.real = x[line->branch1];
    line->port2Current = x[line->branch2];
    if (h.flagsB) {
      const double p = (x[line->plus2] - x[line->minus2]) * x[line->branch2] +
                       (x[line->plus1] - x[line->minus1]) * x[line->branch1];
      h.powers->storedPower.real = p;
      s.g_storedTotal.real += p;
    }
  }
  return 0;
}

MessageId UpdateLossyLineHistory() {
  if (DeviceCount(DeviceKind::LossyLine) == 0) return 0;
  const SolverState& s = Solver();
  const bool replace = !g_times.empty() && g_times.back() >= s.g_time;
  try {
    if (replace) g_times.back() = s.g_time;
    else g_times.push_back(s.g_time);
    const bool first = g_times.size() == 1;
    for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
      if (!line->state) continue;
      LossyLineState& st = *line->state;
      const std::vector<double>& x = s.g_solution;
      const double v1 = x[line->plus1] - x[line->minus1], v2 = x[line->plus2] - x[line->minus2];
      const double i1 = x[line->branch1], i2 = x[line->branch2];
      if (first) {
        st.v1.clear();
        st.i1.clear();
        st.v2.clear();
        st.i2.clear();
        line->v1Initial = v1;
        line->v2Initial = v2;
        line->i1Initial = i1;
        line->i2Initial = i2;
        st.modes.clear();
        st.delayedModes.clear();
        st.rcSlopeModes.clear();
        st.rcLevelModes.clear();
      }
      if (replace && !st.v1.empty()) {
        st.v1.back() = v1;
        st.i1.back() = i1;
        st.v2.back() = v2;
        st.i2.back() = i2;
      } else {
        st.v1.push_back(v1);
        st.i1.push_back(i1);
        st.v2.push_back(v2);
        st.i2.push_back(i2);
      }
      st.inputTime = -1;
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  if (MessageId r = ScheduleCornerArrivals()) return r;
  CompactHistories();
  // The modes of long decayed pieces underflow to zero, which is no fault of the run.
  const bool underflowBefore = std::fetestexcept(FE_UNDERFLOW) != 0;
  AdvanceModeCursors();
  if (!underflowBefore) std::feclearexcept(FE_UNDERFLOW);
  return 0;
}

void InstallLossyLines() {
  RegisterDeviceKind(DeviceKind::LossyLine, sizeof(LossyLine), DestroyLossyLine);
  RegisterBranchNumbering(DeviceKind::LossyLine, NumberLossyLineBranches);
  RegisterSetUpRoutine(SetUpStep::LossyLines, SetUpLossyLines);
  RegisterLoadRoutine(LoadStep::LossyLines, LoadLossyLines);
  RegisterAcLoadRoutine(AcLoadStep::LossyLines, LoadAcLossyLines);
  RegisterAcceptPointRoutine(UpdateLossyLineHistory);
  TransientHooks().limitTruncationStep = LossyLineTimeStep;
}

double LossyLineStepLimit() {
  double limit = std::numeric_limits<double>::max();
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    const LossyLineState& st = *line->state;
    if (st.lineCase == kLineCaseRlc || st.lineCase == kLineCaseLc) limit = std::min(limit, st.td);
    if (st.lineCase == kLineCaseRlc && st.maxSafeStep > 0.0) limit = std::min(limit, st.maxSafeStep);
  }
  return limit;
}

MessageId LoadAcLossyLines(int powerPass) {
  const SolverState& s = Solver();
  const double w = s.g_omega;
  for (LossyLine* line : Devices<LossyLine>(DeviceKind::LossyLine)) {
    if (!line->state) continue;
    const LossyLineState& st = *line->state;
    DeviceInstance& h = line->header;
    const int p1 = line->plus1, n1 = line->minus1, p2 = line->plus2, n2 = line->minus2;
    const int b1 = line->branch1, b2 = line->branch2;
    if (powerPass) {
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{};
      AcTwoPortPower(p1, &h.powers->acStoredPower, n1, b2, b1, p2, n2);
      const std::vector<double>& x = s.g_acSolution;
      h.acDeviceCurrent = {x[2 * b1], x[2 * b1 + 1]};
      line->acPort2Current = {x[2 * b2], x[2 * b2 + 1]};
      continue;
    }
    MessageId r = 0;
    auto both = [&](std::complex<double> v, int row, int column) {
      if (!r) r = StampAcReal(v.real(), row, column);
      if (!r) r = StampAcImaginary(v.imag(), row, column);
    };
    if (st.lineCase == kLineCaseRg) {
      const double gmin = Options().GMIN;
      const std::pair<int, int> at[] = {{b1, p1}, {b1, n1}, {b1, p2}, {b1, n2}, {b1, b2}, {b2, b2}, {b2, p2}, {b2, n2}, {b2, b1}};
      const double v[] = {1.0, -1.0, -st.coshTerm, st.coshTerm, (1.0 + gmin) * st.rSinh, st.coshTerm,
                          -(1.0 + gmin) * st.gSinh, (1.0 + gmin) * st.gSinh, 1.0};
      for (int i = 0; i < 9 && !r; ++i) r = StampAcReal(v[i], at[i].first, at[i].second);
    } else {
      using C = std::complex<double>;
      C lambda, y0;
      const C jw(0.0, w);
      if (st.lineCase == kLineCaseRlc) {
        lambda = std::sqrt((st.r + jw * st.l) * jw * st.c);
        y0 = std::sqrt(jw * st.c / (st.r + jw * st.l));
      } else if (st.lineCase == kLineCaseRc) {
        lambda = C(1.0, 1.0) * std::sqrt(w * st.r * st.c / 2.0);
        y0 = C(1.0, 1.0) * std::sqrt(w * st.c / (2.0 * st.r));
      } else {
        lambda = C(0.0, w * std::sqrt(st.l * st.c));
        y0 = st.y0;
      }
      const C arg = -lambda * st.length;
      const C e = std::exp(C(std::clamp(arg.real(), -350.0, 350.0), arg.imag())), f = y0 * e;
      both(y0, b1, p1);
      both(-y0, b1, n1);
      if (!r) r = StampAcReal(-1.0, b1, b1);
      both(-f, b1, p2);
      both(f, b1, n2);
      both(-e, b1, b2);
      both(y0, b2, p2);
      both(-y0, b2, n2);
      if (!r) r = StampAcReal(-1.0, b2, b2);
      both(-f, b2, p1);
      both(f, b2, n1);
      both(-e, b2, b1);
    }
    for (const auto& [row, column, value] :
         {std::tuple{p1, b1, 1.0}, std::tuple{n1, b1, -1.0}, std::tuple{p2, b2, 1.0}, std::tuple{n2, b2, -1.0}})
      if (!r) r = StampAcReal(value, row, column);
    if (r) return r;
  }
  return 0;
}

}  // namespace qv
