#pragma once
// Random MNA-shaped systems for the sparse-matrix tests: conductances between nodes and
// to ground, voltage sources whose branch rows have a zero diagonal, optionally complex
// admittances. Every stamp goes both into the sparse matrix and into a dense copy.
#include <complex>
#include <random>
#include <vector>

#include "solver/sparse_matrix.h"
#include "tests/solver/dense_reference.h"

namespace qv::test {

struct MnaStamp {
  int row, column;
  double real, imaginary;
};

struct MnaSystem {
  int nodes = 0;
  int sources = 0;
  std::vector<MnaStamp> stamps;
  std::vector<double> rhs;  // real system: rhs[row]; complex: pairs
  int size() const { return nodes + sources; }
};

struct MnaShape {
  int nodes;
  int sources;
  int extraEdges;     // random conductances beyond a spanning tree
  int weakNodes;      // nodes whose only tie to ground is a tiny conductance
  bool complex;
  unsigned seed;
};

inline MnaSystem MakeMnaSystem(const MnaShape& shape) {
  std::mt19937 random(shape.seed);
  std::uniform_real_distribution<double> conductance(1e-2, 1e2);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  MnaSystem s;
  s.nodes = shape.nodes;
  s.sources = shape.sources;
  const int n = shape.nodes;
  auto admittance = [&](int a, int b, double g, double c) {
    s.stamps.push_back({a, a, g, c});
    s.stamps.push_back({b, b, g, c});
    s.stamps.push_back({a, b, -g, -c});
    s.stamps.push_back({b, a, -g, -c});
  };
  auto susceptance = [&]() { return shape.complex ? conductance(random) * 0.5 : 0.0; };
  for (int i = 2; i <= n; ++i) {
    std::uniform_int_distribution<int> pick(1, i - 1);
    admittance(i, pick(random), conductance(random), susceptance());
  }
  std::uniform_int_distribution<int> anyNode(1, n);
  for (int e = 0; e < shape.extraEdges; ++e) {
    int a = anyNode(random), b = anyNode(random);
    if (a != b) admittance(a, b, conductance(random), susceptance());
  }
  for (int i = 1; i <= n; ++i) {
    bool weak = i <= shape.weakNodes;
    admittance(i, 0, weak ? 1e-12 : conductance(random) * 1e-2, weak ? 0.0 : susceptance());
  }
  int width = shape.complex ? 2 : 1;
  s.rhs.assign(static_cast<std::size_t>(width) * (s.size() + 1), 0.0);
  for (int k = 1; k <= shape.sources; ++k) {
    int branch = n + k;
    // Sources tie the weak nodes first (node k to ground), then random node pairs.
    int plus = k <= shape.weakNodes ? k : anyNode(random);
    int minus = k <= shape.weakNodes ? 0 : anyNode(random);
    if (plus == minus) minus = 0;
    s.stamps.push_back({branch, plus, 1.0, 0.0});
    s.stamps.push_back({branch, minus, -1.0, 0.0});
    s.stamps.push_back({plus, branch, 1.0, 0.0});
    s.stamps.push_back({minus, branch, -1.0, 0.0});
    s.rhs[width * branch] = unit(random) * 10.0;
  }
  for (int i = 1; i <= n; ++i)
    if (random() % 3 == 0) s.rhs[width * i] = unit(random) * 1e-3;
  if (shape.complex)
    for (int i = 1; i <= s.size(); ++i) s.rhs[2 * i + 1] = s.rhs[2 * i] * 0.5;
  return s;
}

// Stamps the system into the matrix (SparseGetElement per stamp, like a set-up pass);
// returns the value pointers in stamp order.
inline std::vector<double*> StampSystem(SparseMatrix* m, const MnaSystem& s) {
  std::vector<double*> handles;
  for (const MnaStamp& st : s.stamps) {
    double* value = SparseGetElement(m, st.row, st.column);
    handles.push_back(value);
    value[0] += st.real;
    value[1] += st.imaginary;
  }
  return handles;
}

template <class T>
DenseMatrix<T> DenseOf(const MnaSystem& s) {
  DenseMatrix<T> d(s.size());
  for (const MnaStamp& st : s.stamps) {
    if (st.row == 0 || st.column == 0) continue;
    if constexpr (std::is_same_v<T, double>) d.at(st.row, st.column) += st.real;
    else d.at(st.row, st.column) += T(st.real, st.imaginary);
  }
  return d;
}

}  // namespace qv::test
