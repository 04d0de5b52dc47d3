#include "solver/integration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "solver/parallel_loads.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

IntegrationHooks g_integrationHooks;

constexpr double kTrapezoidalErrorFactor[2] = {0.5, 0.08333333333};
constexpr double kGearErrorFactor[6] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
constexpr int kMaxGearOrder = 6;

// The history holds four slots per state; orders that would read beyond them are
// limited here to what the slots hold.
int HistoryOrder(int order) { return std::min(order, kHistorySlots - 1); }

}  // namespace

IntegrationHooks& IntegrationHookTable() { return g_integrationHooks; }

void ComputeIntegrationCoefficients() {
  SolverState& s = Solver();
  double h = s.g_timeStep;
  double* a = s.g_integrationCoefficients;
  int order = s.g_integrationOrder;
  if (s.g_integrationMethod == 1) {
    if (order == 1) {
      a[0] = 1.0 / h;
      a[1] = -1.0 / h;
    } else if (order == 2) {
      a[0] = 2.0 / h;
      a[1] = 1.0;
    }
  } else if (s.g_integrationMethod == 0 && order >= 1 && order <= kMaxGearOrder) {
    // Coefficients of the backward differentiation formula for the variable steps:
    // sum_i a_i = 0 and sum_i a_i (s_i/h)^j = -1/h (j = 1) or 0 (j > 1).
    double matrix[kMaxGearOrder + 1][kMaxGearOrder + 1] = {};
    for (int i = 0; i < 7; ++i) a[i] = 0.0;
    a[1] = -1.0 / h;
    for (int i = 0; i <= order; ++i) matrix[0][i] = 1.0;
    double sum = 0.0;
    for (int i = 1; i <= order; ++i) {
      sum += s.g_timeStepHistory[i - 1];
      double power = 1.0;
      for (int j = 1; j <= order; ++j) {
        power *= sum / h;
        matrix[j][i] = power;
      }
    }
    for (int i = 1; i <= order; ++i)
      for (int j = i + 1; j <= order; ++j) {
        matrix[j][i] /= matrix[i][i];
        for (int k = i + 1; k <= order; ++k) matrix[j][k] -= matrix[j][i] * matrix[i][k];
      }
    for (int i = 1; i <= order; ++i)
      for (int j = i + 1; j <= order; ++j) a[j] -= matrix[j][i] * a[i];
    a[order] /= matrix[order][order];
    for (int i = order - 1; i >= 0; --i) {
      for (int j = i + 1; j <= order; ++j) a[i] -= matrix[i][j] * a[j];
      a[i] /= matrix[i][i];
    }
  }
  s.g_integrationA0 = a[0];
  s.g_integrationA1 = a[1];
}

IntegrationRule CurrentIntegrationRule() {
  const SolverState& s = Solver();
  IntegrationRule rule;
  rule.a = s.g_integrationCoefficients;
  rule.order = s.g_integrationOrder;
  if (s.g_integrationMethod == 1) {
    rule.trapezoidal = true;
    rule.known = rule.order == 1 || rule.order == 2;
  } else if (s.g_integrationMethod == 0 && rule.order >= 1 && rule.order <= kMaxGearOrder) {
    rule.known = true;
    rule.order = HistoryOrder(rule.order);
  }
  return rule;
}

void IntegrateState(int state) {
  const IntegrationRule rule = CurrentIntegrationRule();
  if (!rule.known) return;
  SolverState& s = Solver();
  rule.Integrate(&s.g_chargeHistory[state], &s.g_currentHistory[state]);
}

namespace {
bool KnownMethod() { return CurrentIntegrationRule().known; }
}  // namespace

void IntegrateCharge(double* geq, double* ceq, double capacitance, int state) {
  if (!KnownMethod()) return;
  IntegrateState(state);
  const SolverState& s = Solver();
  *geq = s.g_integrationCoefficients[0] * capacitance;
  *ceq = s.g_currentHistory[state] - s.g_integrationCoefficients[0] * s.g_chargeHistory[state];
}

void IntegrateChargeConductance(double* geq, int state, double capacitance) {
  if (!KnownMethod()) return;
  IntegrateState(state);
  *geq = Solver().g_integrationCoefficients[0] * capacitance;
}

void JunctionCharge(const double* values, int limitIndex, int coefficientIndex, int state, double vd,
                    double pb, double m, double tt, double cd, double czero, double gd,
                    double* capacitance, bool accumulate) {
  double qt = 0.0, ct = 0.0;
  if (tt > 0.0) {
    qt = tt * cd;
    ct = tt * gd;
  }
  double q, c;
  if (czero > 0.0 && vd < values[limitIndex]) {
    double arg = 1.0 - vd / pb;
    if (arg <= 0.0) arg = 1e-100;
    double sarg = m == 0.0 ? 1.0 : m == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-m * std::log(arg));
    double inverse = m == 1.0 ? 1e50 : 1.0 / (1.0 - m);
    c = czero * sarg + ct;
    q = czero * pb * (1.0 - arg * sarg) * inverse + qt;
  } else if (czero > 0.0) {
    const double* k = values + coefficientIndex;
    c = czero * (k[0] + k[1] * vd) + ct;
    q = czero * (k[2] + k[0] * vd + k[1] * vd * vd / 2.0) + qt;
  } else {
    q = qt;
    c = ct;
  }
  double& slot = Solver().g_chargeHistory[state];
  if (accumulate) {
    slot += q;
    *capacitance += c;
  } else {
    slot = q;
    *capacitance = c;
  }
}

void ShiftStateHistory() {
  SolverState& s = Solver();
  static_assert(kHistorySlots == 4);
  for (std::vector<double>* h : {&s.g_chargeHistory, &s.g_currentHistory}) {
    double* p = h->data();
    // Each state's slots 0..2 are read before any is written: one pass of plain moves.
    for (const double* end = p + h->size() / kHistorySlots * kHistorySlots; p != end; p += kHistorySlots) {
      const double q0 = p[0], q1 = p[1], q2 = p[2];
      p[1] = q0;
      p[2] = q1;
      p[3] = q2;
    }
  }
}

void SpreadStateHistory() {
  SolverState& s = Solver();
  for (std::vector<double>* h : {&s.g_chargeHistory, &s.g_currentHistory}) {
    std::vector<double>& v = *h;
    for (std::size_t base = 0; base + kHistorySlots <= v.size(); base += kHistorySlots)
      v[base + 2] = v[base + 3] = v[base + 1];
  }
}

void ClearStateHistory() {
  SolverState& s = Solver();
  std::fill(s.g_chargeHistory.begin(), s.g_chargeHistory.end(), 0.0);
  std::fill(s.g_currentHistory.begin(), s.g_currentHistory.end(), 0.0);
}

double TruncationErrorStep(int state, double bound) { return TruncationErrorStep(state, bound, Options().TRTOL); }

double TruncationErrorStep(int state, double bound, double trtol) {
  return TruncationErrorBound(state, state + kHistorySlots, bound, trtol);
}

namespace {

// What the truncation-error estimate of one step shares among its states.
struct TruncationShared {
  double h, abstol, reltol, chgtol, trtol, factor;
  // Pass p of the divided differences divides difference k by span[p][k].
  double span[kHistorySlots][kHistorySlots];
};

// Two states' values side by side: the ratios of two states are computed lane by lane with
// the same IEEE operations as one state's (no operation mixes lanes), so to the bit the
// same, and the divisions of both go together.
using Pair = double __attribute__((vector_size(16)));
using PairBits = std::uint64_t __attribute__((vector_size(16)));
// Four states side by side, the same way (one AVX register where the processor has AVX2,
// two pairs otherwise).
using Quad = double __attribute__((vector_size(32)));
using QuadBits = std::uint64_t __attribute__((vector_size(32)));

// The helpers of four lanes are always inlined into the loops that use them, so no call
// ever passes a 32-byte vector (whose passing differs with and without AVX; the build
// silences GCC's note on it for this file).
template <class T>
[[gnu::always_inline]] inline T Splat(double x) {
  if constexpr (std::is_same_v<T, double>) return x;
  else if constexpr (std::is_same_v<T, Pair>) return T{x, x};
  else return T{x, x, x, x};
}
inline double Abs(double x) { return std::fabs(x); }
inline Pair Abs(Pair x) {
  constexpr std::uint64_t kMagnitude = ~std::uint64_t{0} >> 1;
  return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(x) & PairBits{kMagnitude, kMagnitude});
}
[[gnu::always_inline]] inline Quad Abs(Quad x) {
  constexpr std::uint64_t kMagnitude = ~std::uint64_t{0} >> 1;
  return reinterpret_cast<Quad>(reinterpret_cast<QuadBits>(x) & QuadBits{kMagnitude, kMagnitude, kMagnitude, kMagnitude});
}
// std::max's rule: the first unless it is less than the second.
inline double Larger(double a, double b) { return std::max(a, b); }
inline Pair Larger(Pair a, Pair b) { return a < b ? b : a; }
[[gnu::always_inline]] inline Quad Larger(Quad a, Quad b) { return a < b ? b : a; }

// The ratio trtol tol / max(abstol, factor |divided difference|) of a state (or of two):
// q holds its charges q0..q(order+1), i0 and i1 its latest currents.
template <int kOrder, class T>
[[gnu::always_inline]] inline T TruncationRatio(const TruncationShared& t, const T* q, T i0, T i1) {
  const T voltTol = Splat<T>(t.abstol) + Splat<T>(t.reltol) * Larger(Abs(i0), Abs(i1));
  const T chargeTol = Splat<T>(t.reltol) * Larger(Larger(Abs(q[0]), Abs(q[1])), Splat<T>(t.chgtol)) / Splat<T>(t.h);
  const T tol = Larger(voltTol, chargeTol);
  T diff[kOrder + 2];
  for (int k = 0; k <= kOrder + 1; ++k) diff[k] = q[k];
  for (int p = 0; p <= kOrder; ++p)
    for (int k = 0; k <= kOrder - p; ++k) diff[k] = (diff[k] - diff[k + 1]) / Splat<T>(t.span[p][k]);
  return Splat<T>(t.trtol) * tol / Larger(Splat<T>(t.abstol), Splat<T>(t.factor) * Abs(diff[0]));
}

// The slots of the states an estimate walks: runs of `run` states, each state 4 slots after
// the one before and each run `jump` slots after the start of the one before.
struct StateSlots {
  int slot, run, jump;
  int inRun = 0;
  // The walk from state `index` on.
  StateSlots From(int index) const {
    StateSlots at = *this;
    at.slot += index / run * jump + index % run * kHistorySlots;
    at.inRun = index % run;
    return at;
  }
  int Next() {
    const int s = slot;
    if (++inRun == run) {
      inRun = 0;
      slot += jump - (run - 1) * kHistorySlots;
    } else {
      slot += kHistorySlots;
    }
    return s;
  }
};

// The smallest ratio of `count` states, at a fixed order (straight-line differences), four
// and then two at a time across the runs. NaN and negative ratios are left to the caller's
// `bound` (see TruncationErrorBound). The smallest of a set and the least of the bounds do
// not depend on the order the states are taken in, so the grouping changes no bit.
template <int kOrder>
[[gnu::always_inline]] inline double SmallestRatioOf(const TruncationShared& t, const double* charges,
                                                     const double* currents, int count, StateSlots slots,
                                                     double* bound) {
  double smallest = std::numeric_limits<double>::infinity();
  auto consider = [&](double ratio) {
    if (ratio >= 0.0) {
      if (ratio < smallest) smallest = ratio;
    } else if (kOrder == 1) {
      *bound = std::min(*bound, ratio * ratio);
    }
  };
  int n = 0;
  for (; n + 3 < count; n += 4) {
    int slot[4];
    for (int j = 0; j < 4; ++j) slot[j] = slots.Next();
    Quad q[kOrder + 2];
    for (int k = 0; k <= kOrder + 1; ++k)
      q[k] = Quad{charges[slot[0] + k], charges[slot[1] + k], charges[slot[2] + k], charges[slot[3] + k]};
    const Quad i0{currents[slot[0]], currents[slot[1]], currents[slot[2]], currents[slot[3]]};
    const Quad i1{currents[slot[0] + 1], currents[slot[1] + 1], currents[slot[2] + 1], currents[slot[3] + 1]};
    const Quad ratio = TruncationRatio<kOrder>(t, q, i0, i1);
    for (int j = 0; j < 4; ++j) consider(ratio[j]);
  }
  for (; n + 1 < count; n += 2) {
    const int first = slots.Next(), second = slots.Next();
    const double* qa = charges + first;
    const double* qb = charges + second;
    const double* ia = currents + first;
    const double* ib = currents + second;
    Pair q[kOrder + 2];
    for (int k = 0; k <= kOrder + 1; ++k) q[k] = Pair{qa[k], qb[k]};
    const Pair ratio = TruncationRatio<kOrder>(t, q, Pair{ia[0], ib[0]}, Pair{ia[1], ib[1]});
    consider(ratio[0]);
    consider(ratio[1]);
  }
  if (n < count) {
    const int state = slots.Next();
    const double* i = currents + state;
    consider(TruncationRatio<kOrder>(t, charges + state, i[0], i[1]));
  }
  return smallest;
}

// The same made for processors with AVX2 (four divisions at once where two would go
// without; the same IEEE operations on every lane, and no contraction into fused
// multiply-adds, which this target does not enable), and for the others.
template <int kOrder>
[[gnu::target("avx2")]] double SmallestRatioAvx2(const TruncationShared& t, const double* charges,
                                                 const double* currents, int count, StateSlots slots, double* bound) {
  return SmallestRatioOf<kOrder>(t, charges, currents, count, slots, bound);
}
template <int kOrder>
double SmallestRatio(const TruncationShared& t, const double* charges, const double* currents, int count,
                     StateSlots slots, double* bound) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return SmallestRatioAvx2<kOrder>(t, charges, currents, count, slots, bound);
  return SmallestRatioOf<kOrder>(t, charges, currents, count, slots, bound);
}

}  // namespace

namespace {

// What every state of one error estimate shares: the order and the step sums.
int PrepareTruncation(TruncationShared* t, double trtol) {
  const SolverState& s = Solver();
  const SolverOptions& o = Options();
  const double* tsh = s.g_timeStepHistory;
  // The differences read q0..q(order+1): at most order 2 with four history slots.
  const int order = std::min(HistoryOrder(std::max(1, s.g_integrationOrder)), kHistorySlots - 2);
  t->h = s.g_timeStep;
  t->abstol = o.ABSTOL;
  t->reltol = o.RELTOL;
  t->chgtol = o.CHGTOL;
  t->trtol = trtol;
  t->factor = s.g_integrationMethod == 1 ? kTrapezoidalErrorFactor[order - 1] : kGearErrorFactor[order - 1];
  for (int k = 0; k <= order; ++k) t->span[0][k] = tsh[k];
  for (int p = 1; p <= order; ++p)
    for (int k = 0; k <= order - p; ++k) t->span[p][k] = t->span[p - 1][k + 1] + tsh[k];
  return order;
}

// Estimates of at least this many states run on the load threads (a state's ratio costs
// about as much as a tenth of a level-1 evaluation), when the device passes keep them
// awake: the estimate alone is too short to pay for their waiting.
constexpr int kMinParallelStates = 8192;
// States of one part of a parallel estimate (even: the pairs are those of one thread).
constexpr int kStatesPerPart = 2048;

double SmallestRatioOfOrder(const TruncationShared& t, int order, int count, StateSlots slots, double* bound) {
  const double* charges = Solver().g_chargeHistory.data();
  const double* currents = Solver().g_currentHistory.data();
  auto smallestOf = [&](int first, int n, double* partBound) {
    const StateSlots from = slots.From(first);
    return order == 2 ? SmallestRatio<2>(t, charges, currents, n, from, partBound)
                      : SmallestRatio<1>(t, charges, currents, n, from, partBound);
  };
  const int threads = count >= kMinParallelStates && LoadWorkersAwake() ? LoadThreadCount() : 1;
  if (threads <= 1) return smallestOf(0, count, bound);
  // Parts of whole pairs on the threads, each with its own smallest ratio and bound. The
  // smallest of a set and the least of the bounds do not depend on the order they are
  // taken in (no NaN reaches either), so the result is that of one thread to the bit.
  const int parts = (count + kStatesPerPart - 1) / kStatesPerPart;
  std::vector<double> smallest(static_cast<std::size_t>(parts)), bounds(static_cast<std::size_t>(parts));
  auto body = [&](int part) {
    const int first = part * kStatesPerPart;
    bounds[static_cast<std::size_t>(part)] = std::numeric_limits<double>::infinity();
    smallest[static_cast<std::size_t>(part)] =
        smallestOf(first, std::min(kStatesPerPart, count - first), &bounds[static_cast<std::size_t>(part)]);
  };
  ParallelForEach(threads, parts, 1, body);
  double result = std::numeric_limits<double>::infinity();
  for (int part = 0; part < parts; ++part) {
    result = std::min(result, smallest[static_cast<std::size_t>(part)]);
    *bound = std::min(*bound, bounds[static_cast<std::size_t>(part)]);
  }
  return result;
}

// The step each state allows is its ratio squared (order 1) or the ratio's root squared
// (order 2): both rise with a ratio of 0 or more, so the smallest ratio gives the
// smallest step, to the bit. A NaN ratio allows any step (it loses every comparison), as
// does a negative one at order 2 (its root is NaN); a negative one at order 1 is squared
// into the bound.
double StepOfRatio(int order, double smallest, double bound) {
  const double del = order == 2 ? std::sqrt(smallest) : smallest;
  return std::min(bound, del * del);
}

}  // namespace

double TruncationErrorBound(int firstSlot, int endSlot, double bound, double trtol) {
  if (endSlot <= firstSlot) return bound;
  TruncationShared t{};
  const int order = PrepareTruncation(&t, trtol);
  const int count = (endSlot - firstSlot + kHistorySlots - 1) / kHistorySlots;
  const double smallest = SmallestRatioOfOrder(t, order, count, StateSlots{firstSlot, count, 0}, &bound);
  return StepOfRatio(order, smallest, bound);
}

double TruncationErrorBlocks(int firstSlot, int blockStates, int blockStride, int blocks, double bound,
                             double trtol) {
  if (blocks <= 0 || blockStates <= 0) return bound;
  TruncationShared t{};
  const int order = PrepareTruncation(&t, trtol);
  // The smallest ratio over all blocks gives the smallest of their steps (see StepOfRatio);
  // the states are taken in pairs across the blocks.
  const double smallest = SmallestRatioOfOrder(t, order, blocks * blockStates,
                                               StateSlots{firstSlot, blockStates, blockStride * kHistorySlots}, &bound);
  return StepOfRatio(order, smallest, bound);
}

void QuadraticExtrapolationWeights(double h, double h1, double h2, double (&weights)[3]) {
  weights[0] = (h + h1) * (h + h1 + h2) / (h1 * (h1 + h2));
  weights[1] = -h * (h + h1 + h2) / (h1 * h2);
  weights[2] = h * (h + h1) / ((h1 + h2) * h2);
}

double ComputeTruncationTimeStep(bool limitGrowth, bool capAtMaximum) {
  const SolverState& s = Solver();
  StateLayout layout = ComputeStateLayout();
  double bound = 1e20;
  auto state = [](int slotBase, int index) { return slotBase + kHistorySlots * index; };
  bound = TruncationErrorBound(0, s.g_simpleStateSlots, bound, Options().TRTOL);
  auto firstThree = [&](int base, DeviceKind kind) {
    const int statesPer = StatesPerInstance(kind);
    bound = TruncationErrorBlocks(base, std::min(3, statesPer), statesPer, DeviceCount(kind), bound, Options().TRTOL);
  };
  firstThree(layout.bjtBase, DeviceKind::Bjt);
  firstThree(layout.mosfetBase, DeviceKind::Mosfet);
  const int bsim4States = StatesPerInstance(DeviceKind::Bsim4Mosfet);
  int n = 0;
  for (DeviceInstance* d : Devices(DeviceKind::Bsim4Mosfet)) {
    unsigned tested = 0x7u | (g_integrationHooks.bsim4TestedStates ? g_integrationHooks.bsim4TestedStates(d) : 0u);
    for (int k = 0; k < bsim4States; ++k)
      if ((tested >> k & 1u) && k != 4 && k != 8)
        bound = TruncationErrorStep(state(layout.bsim4Base, n * bsim4States + k), bound);
    ++n;
  }
  const int ekvStates = DeviceCount(DeviceKind::EkvMosfet) * StatesPerInstance(DeviceKind::EkvMosfet);
  bound = TruncationErrorBound(layout.ekvBase, state(layout.ekvBase, ekvStates), bound, Options().TRTOL);
  const int igbtStates = StatesPerInstance(DeviceKind::Igbt);
  for (int g = 0; g < DeviceCount(DeviceKind::Igbt); ++g)
    for (int k = 0; k < igbtStates; ++k)
      bound = TruncationErrorStep(state(layout.igbtBase, g * igbtStates + k), bound,
                                  k == 4 ? 1.0 : Options().TRTOL);
  double step = std::sqrt(bound);
  if (capAtMaximum) step = std::min(step, s.g_maxTimeStep);
  if (limitGrowth) step = std::min(step, 2.0 * s.g_timeStep);
  return step;
}

void AcceptMosfetHistory() {
  if (g_integrationHooks.acceptMosfetHistory) g_integrationHooks.acceptMosfetHistory();
  AcceptBsim4History();
  AcceptEkvHistory();
  if (g_integrationHooks.acceptIgbtHistory) g_integrationHooks.acceptIgbtHistory();
}

void AcceptBsim4History() {
  if (g_integrationHooks.acceptBsim4History) g_integrationHooks.acceptBsim4History();
}

void AcceptEkvHistory() {
  if (g_integrationHooks.acceptEkvHistory) g_integrationHooks.acceptEkvHistory();
}

}  // namespace qv
