#pragma once
// Dense reference solve for the sparse-matrix tests: Gaussian elimination with partial
// pivoting in long double, independent of the sparse code.
#include <cmath>
#include <complex>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv::test {

template <class T>
struct DenseMatrix {
  explicit DenseMatrix(int n) : size(n), values(static_cast<std::size_t>(n) * n, T{}) {}
  T& at(int row, int column) { return values[static_cast<std::size_t>(row - 1) * size + (column - 1)]; }
  int size;
  std::vector<T> values;
};

// Solves a x = b (1-based rows and columns, b and x indexed 1..n); false when singular.
template <class T>
bool DenseSolve(DenseMatrix<T> a, std::vector<T> b, std::vector<T>& x) {
  using Wide = std::conditional_t<std::is_same_v<T, double>, long double, std::complex<long double>>;
  const int n = a.size;
  std::vector<Wide> m(static_cast<std::size_t>(n) * n), rhs(n);
  for (int i = 0; i < n * n; ++i) m[i] = static_cast<Wide>(a.values[i]);
  for (int i = 0; i < n; ++i) rhs[i] = static_cast<Wide>(b[i + 1]);
  for (int k = 0; k < n; ++k) {
    int best = k;
    for (int i = k + 1; i < n; ++i)
      if (std::abs(m[i * n + k]) > std::abs(m[best * n + k])) best = i;
    if (std::abs(m[best * n + k]) == 0) return false;
    if (best != k) {
      for (int j = 0; j < n; ++j) std::swap(m[k * n + j], m[best * n + j]);
      std::swap(rhs[k], rhs[best]);
    }
    for (int i = k + 1; i < n; ++i) {
      Wide f = m[i * n + k] / m[k * n + k];
      if (f == Wide{}) continue;
      for (int j = k; j < n; ++j) m[i * n + j] -= f * m[k * n + j];
      rhs[i] -= f * rhs[k];
    }
  }
  x.assign(n + 1, T{});
  for (int i = n - 1; i >= 0; --i) {
    Wide s = rhs[i];
    for (int j = i + 1; j < n; ++j) s -= m[i * n + j] * static_cast<Wide>(x[j + 1]);
    x[i + 1] = static_cast<T>(s / m[i * n + i]);
  }
  return true;
}

}  // namespace qv::test
