#include "models/lossy_line_modes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

// Gauss-Legendre nodes and weights of m points on [-1, 1] (Newton on the Legendre
// polynomial from the usual cosine guesses).
void GaussLegendre(int m, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(m), 0.0);
  w.assign(static_cast<std::size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) {
    double z = std::cos(std::numbers::pi * (i + 0.75) / (m + 0.5)), derivative = 1.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0, p1 = 0.0;
      for (int k = 1; k <= m; ++k) {
        const double p2 = p1;
        p1 = p0;
        p0 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p2) / k;
      }
      derivative = m * (z * p0 - p1) / (z * z - 1.0);
      const double step = p0 / derivative;
      z -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * derivative * derivative);
  }
}

// The modes of one rule: `nodes` Gauss points on each panel. Panels halve in width
// (ratio 1/sqrt 2) from pi/2 down to the angle below which e^(-sigma s) stays above
// e^(-1/2) for every age up to the horizon, and one panel covers the rest down to 0.
RlcModes ModesOfRule(int nodes, double T, double beta, double horizon) {
  std::vector<double> gx, gw;
  GaussLegendre(nodes, gx, gw);
  const double top = std::numbers::pi / 2.0;
  const double smallest = std::min(top, std::sqrt(0.25 / (beta * horizon)));
  std::vector<std::pair<double, double>> panels;
  for (double hi = top; hi > smallest;) {
    const double lo = std::max(hi / std::numbers::sqrt2, smallest);
    panels.emplace_back(lo, hi);
    hi = lo;
  }
  panels.emplace_back(0.0, smallest);
  RlcModes m;
  m.horizon = horizon;
  const double scale = 4.0 * beta / std::numbers::pi;
  for (const auto& [lo, hi] : panels) {
    const double half = (hi - lo) / 2.0, mid = (hi + lo) / 2.0;
    for (std::size_t k = 0; k < gx.size(); ++k) {
      const double theta = mid + half * gx[k], weight = scale * half * gw[k];
      const double s = std::sin(theta), c = std::cos(theta);
      const double sigma = 2.0 * beta * s * s;
      const double decay = std::exp(-sigma * T), phase = T * beta * 2.0 * s * c;
      m.sigma.push_back(sigma);
      m.w1.push_back(-weight * s * s);
      m.w2.push_back(weight * s * c * decay * std::sin(phase));
      m.w3.push_back(-weight * s * s * decay * std::cos(phase));
    }
  }
  return m;
}

// The integral over ages 0 to the horizon of |a - b| for each response, largest of the
// three (trapezoids on a grid fine near 0, where the responses change over 1 / beta,
// and logarithmic beyond).
double LargestDifference(const RlcModes& a, const RlcModes& b, double beta) {
  std::vector<double> ages{0.0};
  const double first = 1e-3 / beta;
  for (double s = first; s < a.horizon; s *= 1.08) ages.push_back(s);
  ages.push_back(a.horizon);
  double largest = 0.0;
  for (auto weights : {&RlcModes::w1, &RlcModes::w2, &RlcModes::w3}) {
    double sum = 0.0, previous = 0.0;
    for (std::size_t i = 0; i < ages.size(); ++i) {
      const double d = std::fabs(ModeSum(a.*weights, a.sigma, ages[i]) - ModeSum(b.*weights, b.sigma, ages[i]));
      if (i > 0) sum += (ages[i] - ages[i - 1]) * (d + previous) / 2.0;
      previous = d;
    }
    largest = std::max(largest, sum);
  }
  return largest;
}

}  // namespace

bool BuildRlcModes(RlcModes& out, double T, double beta, double horizon, double tolerance) {
  // Each factor of 2 of beta times the horizon adds two panels; beyond 1e12 (a line whose
  // losses act in a trillionth of the run) the exact coefficients serve at less cost.
  if (!(beta > 0.0) || !(horizon > 0.0) || !(beta * horizon <= 1e12) || !(T >= 0.0) || !std::isfinite(T * beta))
    return false;
  for (int nodes : {4, 6, 8, 12, 16, 24}) {
    RlcModes rule = ModesOfRule(nodes, T, beta, horizon);
    const double error = LargestDifference(rule, ModesOfRule(2 * nodes, T, beta, horizon), beta);
    if (error <= tolerance) {
      rule.errorEstimate = error;
      out = std::move(rule);
      return true;
    }
  }
  return false;
}

void ComputePieceFactors(const std::vector<double>& sigma, double d, PieceFactors& out) {
  const std::size_t n = sigma.size();
  out.e.resize(n);
  out.a.resize(n);
  out.b.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double z = sigma[j] * d, oneMinusE = -std::expm1(-z);
    out.e[j] = 1.0 - oneMinusE;
    out.a[j] = z == 0.0 ? d : oneMinusE / sigma[j];
    // (1 - (1 - e) / z) / sigma loses its digits for a small z: the series there.
    out.b[j] = z < 1e-3 ? d * (0.5 - z / 6.0 + z * z / 24.0 - z * z * z / 120.0) : (1.0 - oneMinusE / z) / sigma[j];
  }
}

double WeightedModeSum(const std::vector<double>& weights, const double* state) {
  double sum = 0.0;
  for (std::size_t j = 0; j < weights.size(); ++j) sum += weights[j] * state[j];
  return sum;
}

double ModeSum(const std::vector<double>& weights, const std::vector<double>& sigma, double s) {
  double sum = 0.0;
  for (std::size_t j = 0; j < weights.size(); ++j) sum += weights[j] * std::exp(-sigma[j] * s);
  return sum;
}

}  // namespace qv
