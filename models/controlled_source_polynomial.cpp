// The polynomial of the SPICE E, F, G and H sources: the term order of POLY, its value and
// partial derivatives, the control values of each Newton mode and the output test.
#include <algorithm>
#include <array>
#include <cmath>

#include "models/controlled_sources.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

constexpr double kSmallestMagnitude = 1e-30;
constexpr double kLargestMagnitude = 1e30;

// Exponents of the term being evaluated, indexed from 1 by control (no allocation per pass).
std::array<int, kPolyMaxDimensions + 1> g_polyExponents;

double ClampPolyResult(double v) {
  if (v == 0.0) return 0.0;
  const double magnitude = std::clamp(std::fabs(v), kSmallestMagnitude, kLargestMagnitude);
  return v < 0.0 ? -magnitude : magnitude;
}

double Difference(const std::vector<double>& x, int plus, int minus) { return x[plus] - x[minus]; }

}  // namespace

double PolyPower(double x, int n) {
  switch (n) {
    case 0: return 1.0;
    case 1: return x;
    case 2: return x * x;
    case 3: return x * x * x;
    case 4: return x * x * x * x;
    default: return x == 0.0 ? 0.0 : std::pow(x, n);
  }
}

void NextPolyExponents(int controls, int* e) {
  if (controls == 1) {
    ++e[1];
    return;
  }
  int k = controls;
  while (k >= 1 && e[k] == 0) --k;
  if (k == 0) {
    ++e[1];
    return;
  }
  if (k < controls) {
    --e[k];
    ++e[k + 1];
    return;
  }
  bool leadingZero = true;
  for (int i = 1; i < controls; ++i)
    if (e[i] != 0) leadingZero = false;
  if (leadingZero) {
    // The last term of a degree: the first term of the next degree.
    e[1] = e[controls] + 1;
    e[controls] = 0;
    return;
  }
  // Gather the trailing exponents into the first non-zero place from the right, then move
  // one unit from the exponent before it.
  int sum = 1;
  int j = controls;
  while (e[j - 1] == 0) {
    sum += e[j];
    e[j] = 0;
    --j;
  }
  e[j] += sum;
  --e[j - 1];
}

double PolyEvaluate(const PolySource& source, int j) {
  const int controls = source.controlCount;
  if (controls < 1 || controls > kPolyMaxDimensions || !source.controls || !source.coefficients) return 0.0;
  const PolyControl* c = source.controls;
  const double* a = source.coefficients;
  int* e = g_polyExponents.data();
  std::fill(e, e + controls + 1, 0);
  double result = j == 0 ? a[1] : 0.0;
  for (int i = 2; i <= source.coefficientCount; ++i) {
    NextPolyExponents(controls, e);
    if (a[i] == 0.0) continue;
    if (j == 0) {
      double term = a[i];
      for (int d = 1; d <= controls; ++d) term *= PolyPower(c[d].value, e[d]);
      result += term;
      continue;
    }
    if (e[j] == 0) continue;
    double term = a[i] * e[j] * PolyPower(c[j].value, e[j] - 1);
    for (int d = 1; d <= controls; ++d)
      if (d != j) term *= PolyPower(c[d].value, e[d]);
    result += term;
  }
  return ClampPolyResult(result);
}

double PolyControlValue(int plus, int minus, double initialValue, bool* changed) {
  const SolverState& s = Solver();
  const double present = Difference(s.g_solution, plus, minus);
  *changed = false;
  switch (s.g_initMode) {
    case kInitJunction:
      *changed = true;
      return initialValue;
    case kInitSmallSignal:
      *changed = true;
      return present;
    case kInitFirstTimePoint:
      *changed = true;
      return Difference(s.g_acceptedSolution, plus, minus);
    case kInitPredict: {
      const double predicted = (1.0 + s.g_predictorFactor) * Difference(s.g_acceptedSolution, plus, minus) -
                               s.g_predictorFactor * Difference(s.g_priorAcceptedSolution, plus, minus);
      const double step = predicted - present;
      if (std::fabs(predicted) <= 1.0 || std::fabs(step) <= 0.1) return predicted;
      // A large predicted move goes only part of the way from the solution.
      *changed = true;
      const double limit = std::max(0.1 * std::fabs(present), 0.1);
      return present + std::clamp(step, -limit, limit);
    }
    default:
      return present;
  }
}

int TestPolyCurrentConvergence(double previous, double present) {
  const SolverOptions& o = Options();
  if (std::fabs(previous) < o.VNTOL && std::fabs(present) < o.VNTOL) return 0;
  if (std::fabs(present - previous) <= o.ABSTOL + o.RELTOL * std::max(std::fabs(present), std::fabs(previous)))
    return 0;
  ++Solver().g_nonConvergedCount;
  return 1;
}

}  // namespace qv
