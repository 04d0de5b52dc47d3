#include "models/lossy_line_rc_modes.h"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace qv {
namespace {

using Complex = std::complex<double>;

// The ray of the h2 and h3 rule: e^(i a u) decays as e^(-a r sin phi) along it, e^(-u^2 s)
// as e^(-r^2 s cos 2 phi). At pi / 8 the integrands stay analytic in a strip of pi / 8
// on either side of the rule's variable, which the trapezoidal rule's accuracy rests on.
constexpr double kRayAngle = std::numbers::pi / 8.0;
// e^(-x) x^2 at x = 34 is below 1e-12: the damped responses end there on the ray, and
// g1's e^(-u^2 s) at the smallest age at u^2 s = 34.
constexpr double kCutExponent = 34.0;
// Modes beyond this many are not worth their cost against the exact coefficients.
constexpr std::size_t kMostModes = 2000;

// The trapezoidal rule of step h in x for an integral over u in (0, top] with
// u = knee e^(x - e^-x): above the knee u grows as e^x (a logarithmic grid), below it u
// falls to 0 doubly exponentially, so the integrand, flat there, leaves no tail. Calls
// node(u, du) for every point.
template <typename Node>
void TrapezoidalRule(double h, double knee, double top, Node node) {
  for (double x = -3.5; ; x += h) {
    const double u = knee * std::exp(x - std::exp(-x));
    if (u > top) return;
    node(u, h * u * (1.0 + std::exp(-x)));
  }
}

RcModes ModesOfRule(double h, double c, double k, double smallestAge, double horizon) {
  RcModes m;
  m.smallestAge = smallestAge;
  m.horizon = horizon;
  const double rootC = std::sqrt(c), a = std::sqrt(k), lowest = std::sqrt(0.25 / horizon);
  TrapezoidalRule(h, lowest, std::sqrt(kCutExponent / smallestAge), [&](double u, double du) {
    m.sigma1.push_back(u * u);
    m.w1.push_back(2.0 * rootC / std::numbers::pi * du);
  });
  const Complex ray = std::polar(1.0, kRayAngle);
  const double damping = a * std::sin(kRayAngle);
  TrapezoidalRule(h, std::min(lowest, 0.5 / a), kCutExponent / damping, [&](double r, double dr) {
    const double weight = dr / std::numbers::pi;
    const Complex u = r * ray, wave = std::exp(Complex(0.0, a) * u);
    m.sigma.push_back(u * u);
    // h2 = Im of the ray's integral: Re of -i times it.
    m.w2.push_back(Complex(0.0, -2.0) * weight * u * wave * ray);
    m.w3.push_back(-2.0 * rootC * weight * u * u * wave * ray);
  });
  return m;
}

// The estimate of RcModes::errorEstimate between two rules (trapezoids on a logarithmic
// grid of ages from the smallest to the horizon).
double LargestDifference(const RcModes& x, const RcModes& y, double c, double k) {
  std::vector<double> ages;
  for (double s = x.smallestAge; s < x.horizon; s *= 1.08) ages.push_back(s);
  ages.push_back(x.horizon);
  double largest = 0.0;
  for (double s : ages) {
    const double g1 = std::sqrt(c / (std::numbers::pi * s));
    largest = std::max(largest, std::fabs(ModeSum(x.w1, x.sigma1, s) - ModeSum(y.w1, y.sigma1, s)) / g1);
  }
  const double conductance = std::sqrt(c / k);
  for (auto weights : {&RcModes::w2, &RcModes::w3}) {
    const double scale = weights == &RcModes::w2 ? 1.0 : conductance;
    double sum = 0.0, previous = 0.0;
    for (std::size_t i = 0; i < ages.size(); ++i) {
      const double d = std::fabs(ComplexModeSum(x.*weights, x.sigma, ages[i]) -
                                 ComplexModeSum(y.*weights, y.sigma, ages[i]));
      if (i > 0) sum += (ages[i] - ages[i - 1]) * (d + previous) / 2.0;
      previous = d;
    }
    largest = std::max(largest, sum / scale);
  }
  return largest;
}

}  // namespace

bool BuildRcModes(RcModes& out, double c, double k, double smallestAge, double horizon, double tolerance) {
  if (!(c > 0.0) || !(k > 0.0) || !(smallestAge > 0.0) || !(horizon > smallestAge) || !std::isfinite(horizon) ||
      !std::isfinite(c) || !std::isfinite(k))
    return false;
  for (double h : {0.5, 0.35, 0.25, 0.18, 0.125, 0.09, 0.0625}) {
    RcModes rule = ModesOfRule(h, c, k, smallestAge, horizon);
    if (rule.sigma1.size() + 4 * rule.sigma.size() > 4 * kMostModes) return false;
    const double error = LargestDifference(rule, ModesOfRule(h / 2.0, c, k, smallestAge, horizon), c, k);
    if (error <= tolerance) {
      rule.errorEstimate = error;
      out = std::move(rule);
      return true;
    }
  }
  return false;
}

namespace {

// e^(-z) for Re z >= 0, without its sine and cosine where it is below every tolerance.
Complex DecayOf(Complex z) {
  if (z.real() > 40.0) return 0.0;
  const double magnitude = std::exp(-z.real());
  return {magnitude * std::cos(z.imag()), -magnitude * std::sin(z.imag())};
}

}  // namespace

void ComputeComplexPieceFactors(const std::vector<Complex>& sigma, double d, ComplexPieceFactors& out) {
  const std::size_t n = sigma.size();
  out.e.resize(n);
  out.a.resize(n);
  out.b.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    const Complex z = sigma[j] * d;
    out.e[j] = DecayOf(z);
    const double size = std::norm(z);
    if (size < 0.25) {
      // (1 - e^-z) / z and (1 - (1 - e^-z) / z) / z lose their digits for a small z: their
      // series, sum (-z)^m / (m + 1)! and sum (-z)^m / (m + 2)!, by Horner's rule to the
      // term below the last digit.
      static constexpr double kInverseFactorials[] = {1.0,           1.0,           1.0 / 2,        1.0 / 6,
                                                      1.0 / 24,      1.0 / 120,     1.0 / 720,      1.0 / 5040,
                                                      1.0 / 40320,   1.0 / 362880,  1.0 / 3628800,  1.0 / 39916800,
                                                      1.0 / 479001600, 1.0 / 6227020800.0, 1.0 / 87178291200.0,
                                                      1.0 / 1307674368000.0, 1.0 / 20922789888000.0,
                                                      1.0 / 355687428096000.0};
      const int terms = size < 1e-8 ? 4 : size < 1e-4 ? 8 : 15;
      const Complex minusZ = -z;
      Complex sumA = kInverseFactorials[terms + 1], sumB = kInverseFactorials[terms + 2];
      for (int m = terms - 1; m >= 0; --m) {
        sumA = sumA * minusZ + kInverseFactorials[m + 1];
        sumB = sumB * minusZ + kInverseFactorials[m + 2];
      }
      out.a[j] = d * sumA;
      out.b[j] = d * sumB;
    } else {
      const Complex inverse = std::conj(sigma[j]) / std::norm(sigma[j]), a = (1.0 - out.e[j]) * inverse;
      out.a[j] = a;
      out.b[j] = (1.0 - a / d) * inverse;
    }
  }
}

double WeightedComplexSum(const std::vector<Complex>& weights, const Complex* state) {
  double sum = 0.0;
  for (std::size_t j = 0; j < weights.size(); ++j)
    sum += weights[j].real() * state[j].real() - weights[j].imag() * state[j].imag();
  return sum;
}

double ComplexModeSum(const std::vector<Complex>& weights, const std::vector<Complex>& sigma, double s) {
  double sum = 0.0;
  for (std::size_t j = 0; j < weights.size(); ++j) sum += (weights[j] * DecayOf(sigma[j] * s)).real();
  return sum;
}

void CarryComplexWeights(const std::vector<Complex>& weights, const std::vector<Complex>& sigma, double age,
                         std::vector<Complex>& out) {
  out.resize(weights.size());
  for (std::size_t j = 0; j < weights.size(); ++j) out[j] = weights[j] * DecayOf(sigma[j] * age);
}

}  // namespace qv
