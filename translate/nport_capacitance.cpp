/*
 * Estimates a capacitance matrix from one admittance point in two stages: NetworkCapacitance forms
 * the symmetric matrix, then KeepPositiveEigenvalues changes it in place. Both use the same
 * row-major layout.
 */
#include "translate/nport_capacitance.h"

#include <cmath>
#include <cstddef>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::size_t At(int i, int j, int n) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + j; }

}  // namespace

// The input must be symmetric, because each rotation is worked out from the upper entry alone. For
// [[0,1],[1,0]] the eigenvalues are -1 and 1; dropping -1 leaves 0.5 in every entry.
void KeepPositiveEigenvalues(std::vector<double>& m, int n) {
  // Cyclic Jacobi rotations: a = V D V^T, then a = V max(D, 0) V^T.
  std::vector<double> a = m, v(m.size(), 0.0);
  for (int i = 0; i < n; ++i) v[At(i, i, n)] = 1.0;
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0.0, scale = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) (i == j ? scale : off) += a[At(i, j, n)] * a[At(i, j, n)];
    // Stops once the off-diagonal squares are negligible beside the diagonal ones; the second test
    // ends it for a zero matrix.
    if (off <= 1e-30 * scale || off == 0.0) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double apq = a[At(p, q, n)];
        // A zero entry needs no rotation and would divide by zero below.
        if (apq == 0.0) continue;
        const double theta = (a[At(q, q, n)] - a[At(p, p, n)]) / (2.0 * apq);
        // Picks the smaller of the two possible rotations, at most 45 degrees, which keeps the
        // sweeps converging.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = a[At(k, p, n)], akq = a[At(k, q, n)];
          a[At(k, p, n)] = c * akp - s * akq;
          a[At(k, q, n)] = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = a[At(p, k, n)], aqk = a[At(q, k, n)];
          a[At(p, k, n)] = c * apk - s * aqk;
          a[At(q, k, n)] = s * apk + c * aqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = v[At(k, p, n)], vkq = v[At(k, q, n)];
          v[At(k, p, n)] = c * vkp - s * vkq;
          v[At(k, q, n)] = s * vkp + c * vkq;
        }
      }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += v[At(i, k, n)] * std::fmax(a[At(k, k, n)], 0.0) * v[At(j, k, n)];
      m[At(i, j, n)] = sum;
    }
}

std::vector<double> NetworkCapacitance(const TouchstonePoint& top, int n) {
  std::vector<double> c(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
  // Written as a negated comparison so that a NaN frequency is refused too.
  if (!(top.frequency > 0.0) || top.matrix.size() < c.size()) return c;
  const double w = 2.0 * kPi * top.frequency;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) c[At(i, j, n)] = 0.5 * (top.matrix[At(i, j, n)].im + top.matrix[At(j, i, n)].im) / w;
  KeepPositiveEigenvalues(c, n);
  for (double& x : c)
    if (!std::isfinite(x)) x = 0.0;
  return c;
}

}  // namespace qv
