/*
 * Factors each test matrix twice, with the literal pivot scan switched on and then off, and
 * requires the same permutations, fill-in counts and solutions. The generators return a list of
 * entries and hand the matrix size back through a pointer; Order turns such a list into a sparse
 * matrix, preorders it, factors it and solves it. The indexed run is also held against a dense
 * solve of the same entries, so two searches that agree on a wrong answer still fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/state_registry.h"
#include "solver/sparse_internal.h"
#include "tests/solver/dense_reference.h"
#include "tests/solver/mna_builder.h"

namespace qv {
namespace {

// The pivot searches find their candidates through an index; the reference scans the
// product array position by position as the ordering rule describes it. Both must pick
// the same pivot at every step: same permutation, same fill-ins, same factors.
struct OrderEntry {
  // Positions count from 1, and a 0 marks ground. Entries that share a position add up, in the
  // sparse matrix as in the dense one.
  int row, column;
  double value;
};

struct Ordered {
  std::vector<int> rows, columns;
  int fillins = 0;
  MessageId result = 0;
  std::vector<double> solution;
};

// The scan switch is a global, so it is put back to false right after factoring; left on, it would
// turn a later indexed run into a second scan.
Ordered Order(const std::vector<OrderEntry>& entries, int size, bool literal) {
  sparse_detail::g_literalPivotScan = literal;
  SparseMatrix* m = nullptr;
  SparseCreate(&m, SparseThresholds{}, nullptr);
  for (const OrderEntry& e : entries) *SparseGetElement(m, e.row, e.column) += e.value;
  SparsePreorder(m);
  Ordered o;
  o.result = SparseFactorWithGmin(m, 0.0);
  sparse_detail::g_literalPivotScan = false;
  // Copied with slot 0, so that the vectors keep the matrix's own numbering 1..size, and before
  // SparseDestroy ends the matrix.
  o.rows.assign(m->internalToExternalRow.begin(), m->internalToExternalRow.begin() + m->size + 1);
  o.columns.assign(m->internalToExternalColumn.begin(), m->internalToExternalColumn.begin() + m->size + 1);
  o.fillins = m->fillinCount;
  // A failed factorisation leaves the solution empty. Two failing runs would therefore compare
  // equal, which is why the test also asserts a result of 0.
  if (o.result == 0) {
    std::vector<double> rhs(size + 1);
    // The dense check in the test builds this same right-hand side; the two must change together.
    for (int i = 1; i <= size; ++i) rhs[i] = std::sin(i);
    o.solution.assign(size + 1, 0.0);
    SparseSolve(m, rhs.data(), o.solution.data());
  }
  SparseDestroy(m);
  return o;
}

struct OrderingCase {
  const char* name;
  std::vector<OrderEntry> (*make)(int* size);
};

std::vector<OrderEntry> OrderEntriesFromMna(const test::MnaShape& shape, int* size) {
  test::MnaSystem s = test::MakeMnaSystem(shape);
  *size = s.size();
  std::vector<OrderEntry> entries;
  for (const auto& st : s.stamps) entries.push_back({st.row, st.column, st.real});
  return entries;
}

std::vector<OrderEntry> Mesh(int side, int* size) {
  std::vector<OrderEntry> e;
  // Numbers the grid row by row from 1: with side 3, row 1 and column 2 give 1 * 3 + 2 + 1 = 6.
  auto id = [side](int r, int c) { return r * side + c + 1; };
  // Adds a conductance v between nodes a and b; b = 0 is ground and leaves just the diagonal term
  // of a.
  auto g = [&e](int a, int b, double v) {
    e.push_back({a, a, v});
    if (b) e.insert(e.end(), {{b, b, v}, {a, b, -v}, {b, a, -v}});
  };
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      if (c + 1 < side) g(id(r, c), id(r, c + 1), 1.0);
      if (r + 1 < side) g(id(r, c), id(r + 1, c), 1.0);
      // The small path to ground keeps the matrix regular: without it each row would sum to zero
      // and the mesh would be singular.
      g(id(r, c), 0, 1e-3);
    }
  *size = side * side;
  return e;
}

// Zero diagonals that no preorder can fix (off-diagonal entries other than 1): the
// diagonal searches fail and the whole-matrix search picks the pivots.
std::vector<OrderEntry> ZeroDiagonals(int* size) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(0.5, 3.0);
  const int n = 40;
  std::vector<OrderEntry> e;
  for (int i = 1; i <= n; ++i) {
    if (i % 7 == 0) e.push_back({i, i, value(random)});
    // The neighbour wraps round, so row 40 pairs with column 1 and the off-diagonals form a closed
    // ring.
    int j = i % n + 1;
    e.push_back({i, j, value(random)});
    e.push_back({j, i, value(random) * 2.0});
    // May hit a position already filled: i = 20 gives 140 % 40 + 1 = 21, its ring neighbour, and
    // the two values add up.
    if (i % 5 == 0) e.push_back({i, (i * 7) % n + 1, value(random)});
  }
  *size = n;
  return e;
}

// No diagonal ever: a scaled cyclic permutation with a few extra entries above it.
std::vector<OrderEntry> Permutation(int* size) {
  const int n = 50;
  std::vector<OrderEntry> e;
  for (int i = 1; i <= n; ++i) {
    e.push_back({i, i % n + 1, 2.0 + 0.01 * i});
    if (i % 9 == 0 && i + 2 <= n) e.push_back({i, i + 2, 0.5});
  }
  *size = n;
  return e;
}

// A tridiagonal chain: positions of product 1 with symmetric partners.
std::vector<OrderEntry> Chain(int* size) {
  const int n = 300;
  std::vector<OrderEntry> e;
  for (int i = 1; i <= n; ++i) {
    // Just the two end rows have a single neighbour, hence product 1; eliminating an end makes its
    // neighbour the next end. The diagonal exceeds the off-diagonal sum of 2, so it stays a usable
    // pivot.
    e.push_back({i, i, 2.0 + 0.001 * i});
    if (i < n) e.insert(e.end(), {{i, i + 1, -1.0}, {i + 1, i, -1.0}});
  }
  *size = n;
  return e;
}

// Small diagonals next to large off-diagonals: the relative threshold rejects candidates.
std::vector<OrderEntry> WeakDiagonals(int* size) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const int n = 60;
  std::vector<OrderEntry> e;
  for (int i = 1; i <= n; ++i) {
    // Every fourth diagonal is at most 1e-7 in size against off-diagonals of up to 1; the others
    // lie between 3 and 5.
    e.push_back({i, i, i % 4 == 0 ? 1e-7 * value(random) : 4.0 + value(random)});
    for (int k = 0; k < 3; ++k) {
      int j = static_cast<int>(random() % n) + 1;
      if (j != i) e.push_back({i, j, value(random)});
    }
  }
  *size = n;
  return e;
}

class OrderingReferenceTest : public ::testing::TestWithParam<OrderingCase> {
 protected:
  void SetUp() override { ResetAllState(); }
};

TEST_P(OrderingReferenceTest, IndexedSearchPicksTheSamePivotsAsTheScan) {
  int size = 0;
  std::vector<OrderEntry> entries = GetParam().make(&size);
  Ordered literal = Order(entries, size, true);
  Ordered indexed = Order(entries, size, false);
  EXPECT_EQ(indexed.result, literal.result);
  EXPECT_EQ(indexed.rows, literal.rows);
  EXPECT_EQ(indexed.columns, literal.columns);
  EXPECT_EQ(indexed.fillins, literal.fillins);
  // Compared without a tolerance: the same pivots mean the same operations in the same order, so a
  // difference in the last bit already counts as a failure.
  EXPECT_EQ(indexed.solution, literal.solution) << "identical pivots give identical factors";
  // And the factors solve the system, off-diagonal pivots included.
  ASSERT_EQ(indexed.result, 0);
  test::DenseMatrix<double> dense(size);
  // Ground entries are left out because the dense system holds the unknowns 1..size alone.
  for (const OrderEntry& e : entries)
    if (e.row && e.column) dense.at(e.row, e.column) += e.value;
  std::vector<double> rhs(size + 1), reference;
  for (int i = 1; i <= size; ++i) rhs[i] = std::sin(i);
  ASSERT_TRUE(test::DenseSolve(dense, rhs, reference));
  // The tolerance follows the largest component of the reference, so a component near zero is not
  // held to its own tiny size.
  double scale = 0.0;
  for (int i = 1; i <= size; ++i) scale = std::max(scale, std::fabs(reference[i]));
  for (int i = 1; i <= size; ++i) EXPECT_NEAR(indexed.solution[i], reference[i], 1e-11 * scale) << i;
}

// The lambdas capture nothing and so convert to the plain function pointer in OrderingCase. The
// names become test name suffixes: they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Matrices, OrderingReferenceTest,
    ::testing::Values(
        OrderingCase{"Mna30", [](int* n) { return OrderEntriesFromMna({30, 6, 20, 3, false, 3}, n); }},
        OrderingCase{"Mna200", [](int* n) { return OrderEntriesFromMna({200, 20, 150, 10, false, 21}, n); }},
        OrderingCase{"Mna400", [](int* n) { return OrderEntriesFromMna({400, 40, 600, 0, false, 22}, n); }},
        OrderingCase{"Mesh12", [](int* n) { return Mesh(12, n); }},
        OrderingCase{"Mesh30", [](int* n) { return Mesh(30, n); }},
        OrderingCase{"Mesh50", [](int* n) { return Mesh(50, n); }},
        OrderingCase{"ZeroDiagonals", ZeroDiagonals}, OrderingCase{"Permutation", Permutation},
        OrderingCase{"Chain", Chain},
        OrderingCase{"WeakDiagonals", WeakDiagonals}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
