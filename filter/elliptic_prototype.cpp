#include "filter/elliptic_prototype.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "filter/prototype_table.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSeriesEnd = 1e-50;
constexpr int kMaxBairstowIterations = 10000;
constexpr double kMinSteepness = 1.001;
constexpr int kMaxSeriesTerms = 100000;

}  // namespace

double EllipticIntegralK(double k) {
  // k_1 = k; k_(j+1) = (1 - sqrt(1 - k_j^2)) / (1 + sqrt(1 - k_j^2)) until a term is not
  // above 1e-50; K = pi/2 * prod (1 + k_j) over k_2 .. the last term. A modulus of 1
  // never ends the sequence, so the loop is bounded.
  double product = 1;
  double kj = k;
  for (int i = 0; i < 200; ++i) {
    const double root = std::sqrt(std::max(0.0, 1 - kj * kj));
    kj = (1 - root) / (1 + root);
    product *= 1 + kj;
    if (kj <= kSeriesEnd) break;
  }
  return kPi / 2 * product;
}

std::vector<double> PolynomialFromRoots(const std::vector<double>& roots) {
  if (roots.empty()) return {1.0};
  std::vector<double> c{roots[0], 1.0};
  for (std::size_t d = 1; d < roots.size(); ++d) {
    const double r = roots[d];
    std::vector<double> next(c.size() + 1);
    next[0] = r * c[0];
    for (std::size_t j = 1; j < c.size(); ++j) next[j] = r * c[j] + c[j - 1];
    next[c.size()] = 1.0;
    c = std::move(next);
  }
  return c;
}

MessageId BairstowFactors(std::vector<double> t, BairstowResult& result) {
  result = BairstowResult{};
  int n = static_cast<int>(t.size()) - 1;
  if (n < 1 || t[0] == 0) return kMsgOk;
  for (int k = 1; k <= n; ++k) t[k] /= t[0];
  t[0] = 1;
  std::vector<double> b(n + 1), c(n + 1);
  while (n >= 3) {
    double r = 0, s = 0;
    for (int iteration = 1;; ++iteration) {
      if (iteration > kMaxBairstowIterations) {
        ReportValueMessage(kMsgFilterOrderTooHigh, 0.0);
        return kMsgAlreadyReported;
      }
      b[0] = 1;
      b[1] = t[1] - r;
      for (int k = 2; k <= n; ++k) b[k] = t[k] - r * b[k - 1] - s * b[k - 2];
      c[0] = 1;
      c[1] = b[1] - r;
      for (int k = 2; k <= n - 1; ++k) c[k] = b[k] - r * c[k - 1] - s * c[k - 2];
      double den = c[n - 2] * c[n - 2] + (b[n - 1] - c[n - 1]) * c[n - 3];
      if (den == 0) den = 0.001;
      const double dr = (b[n - 1] * c[n - 2] - c[n - 3] * b[n]) / den;
      const double ds = (b[n] * c[n - 2] - (c[n - 1] - b[n - 1]) * b[n - 1]) / den;
      r += dr;
      s += ds;
      // Converged when the step is at the rounding of the factor's own size: an absolute
      // 1e-15 alone is below one unit in the last place once r or s exceeds a few, and the
      // iteration then steps back and forth by one unit for ever.
      if (std::fabs(ds) + std::fabs(dr) <= 1e-15 * std::max(1.0, std::fabs(r) + std::fabs(s))) break;
    }
    result.r.push_back(r);
    result.s.push_back(s);
    t[1] -= r;
    for (int k = 2; k <= n - 2; ++k) t[k] = t[k] - r * t[k - 1] - s * t[k - 2];
    n -= 2;
  }
  if (n == 2) {
    result.r.push_back(t[1]);
    result.s.push_back(t[2]);
  } else if (n == 1) {
    result.realRoot = -t[1];
  }
  return kMsgOk;
}

int EllipticOrder(double rippleDb, double f1, double attenuationDb, double f2) {
  const double root = std::sqrt((std::pow(10.0, attenuationDb / 10) - 1) / (std::pow(10.0, rippleDb / 10) - 1));
  const double l2 = root * root;
  const double q1 = (1 + 1 / (2 * l2)) / (16 * l2);
  const double qd = q1 + 2 * std::pow(q1, 5) + 15 * std::pow(q1, 9);
  const double sigma = std::sqrt(f2 / f1);
  const double q0 = (sigma - 1) / (2 * (sigma + 1));
  const double qs = q0 + 2 * std::pow(q0, 5) + 15 * std::pow(q0, 9);
  return static_cast<int>(std::ceil((std::log(qs) / kPi) * (std::log(qd) / kPi)));
}

MessageId EllipticPrototype(double steepness, double rippleDb, int n) {
  if (n < 1) return kMsgOk;
  if (steepness == 0) steepness = 1;
  // A steepness of 1 puts the stopband on the passband edge: K(1) is infinite and the
  // nome 1, so no series below would end. The smallest steepness the design takes is
  // the smallest one the Mode 2 field accepts.
  if (steepness <= 1) steepness = kMinSteepness;
  PrototypeTable& table = Prototype();
  const double k = 1 / steepness;
  const double kPrime = std::sqrt(1 - k * k);
  const double bigK = EllipticIntegralK(k), bigKPrime = EllipticIntegralK(kPrime);
  const double q = std::exp(-kPi * bigKPrime / bigK);
  const int m = n / 2;
  const int odd = n % 2;
  const int e = odd ? 0 : 1;

  std::vector<double> z(m + 1), dn(m + 1);
  for (int i = 1; i <= m; ++i) {
    const double v = ((2 * i - e) * bigK / n) * (1 / bigK) * kPi / 2;
    double sum = 0;
    for (int j = 0; j < kMaxSeriesTerms; ++j) {
      const double qj = std::pow(q, j + 0.5);
      sum += qj * std::sin((2 * j + 1) * v) / (1 - std::pow(q, 2 * j + 1));
      if (qj <= kSeriesEnd) break;
    }
    const double sn = (1 / bigK) * sum * steepness * 2 * kPi;
    z[i] = steepness / sn;
    dn[i] = std::sqrt(1 - 1 / (z[i] * z[i]));
  }
  const double epsilon = std::sqrt(std::pow(10.0, rippleDb / 10) - 1);

  // (x + 1)^odd prod (x + dn_i)^2, then the square of its even part times epsilon.
  std::vector<double> roots1;
  if (odd) roots1.push_back(1.0);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i <= m; ++i) roots1.push_back(dn[i]);
  const std::vector<double> p1 = PolynomialFromRoots(roots1);
  std::vector<double> x(2 * m + 1, 0.0);
  for (int j = 0; j <= 2 * m; j += 2) x[j] = epsilon * p1[j];
  std::vector<double> y(2 * n + 1, 0.0);
  for (int kk = 0; kk <= 4 * m; kk += 2) {
    double total = 0;
    for (int j = std::max(0, kk - 2 * m); j <= std::min(kk, 2 * m); ++j)
      if (j % 2 == 0) total += x[j] * x[kk - j];
    y[kk] = total;
  }
  if (odd) y[2 * n] = 0;
  // (y - 1)^odd prod (y - dn_i^2)^2.
  std::vector<double> roots2;
  if (odd) roots2.push_back(-1.0);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i <= m; ++i) roots2.push_back(-dn[i] * dn[i]);
  const std::vector<double> p2 = PolynomialFromRoots(roots2);
  std::vector<double> t(n + 1);
  const double sign = odd ? -1.0 : 1.0;
  for (int j = 0; j <= n; ++j) t[n - j] = sign * p2[j] + y[2 * j];

  BairstowResult factors;
  if (MessageId r = BairstowFactors(t, factors)) return r;
  for (int i = 1; i <= m && i <= static_cast<int>(factors.r.size()); ++i) {
    const double r = factors.r[i - 1], s = factors.s[i - 1];
    const double g = s + r + 1;
    const double qt = (r / 2 + 1) / g;
    const double w0 = std::pow(g, -0.25);
    const double quality = 1 / std::sqrt(2 * (1 - qt / (w0 * w0)));
    const int slot = m - i + 1;
    if (quality != 0) {
      table.poleRe[slot] = w0 / (2 * quality);
      table.poleIm[slot] = w0 * std::sqrt(1 - 0.25 / (quality * quality));
    }
    table.zeroSq[slot] = z[i] * z[i];
  }
  if (odd) table.poleRe[m + 1] = std::sqrt(1 / (factors.realRoot - 1));
  return kMsgOk;
}

}  // namespace qv
