/*
 * Exercises the sparse solver from creation to solution, both through its public calls and by
 * reading the matrix's internal fields. A typical test gets elements by external row and column
 * number, adds values through the returned pointers, preorders, factors and solves, then compares
 * the solution with a dense reference or a hand-worked result. The first factorisation searches
 * for pivots and later ones reuse that order, so many tests clear, load and factor the same matrix
 * several times. Elements are added to, not assigned, so a clear has to come before each new load.
 * Vectors are indexed by external number, with slot 0 belonging to ground.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <memory>

#include "core/state_registry.h"
#include "solver/sparse_internal.h"
#include "tests/solver/dense_reference.h"
#include "tests/solver/mna_builder.h"

namespace qv {
namespace {

// Matrices come from SparseCreate and have to go back through SparseDestroy. Holding them in a
// unique_ptr also releases them when an ASSERT leaves a test early.
struct MatrixDeleter {
  void operator()(SparseMatrix* m) const { SparseDestroy(m); }
};
using MatrixPtr = std::unique_ptr<SparseMatrix, MatrixDeleter>;

// Uses EXPECT because the ASSERT macros need a function that returns void. A failed creation is
// recorded, and the caller then carries on with whatever pointer SparseCreate left, null if it
// wrote none.
MatrixPtr NewMatrix() {
  SparseMatrix* m = nullptr;
  EXPECT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
  return MatrixPtr(m);
}

class SparseMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // Floating-point exception flags are sticky, so one raised by an earlier test would still be
    // set when a later test inspects them.
    std::feclearexcept(FE_ALL_EXCEPT);
  }
};

// Largest magnitude among v[1] to v[n]; v needs n + 1 entries and v[0] is skipped. The result is 0
// for n = 0. A NaN is passed over, since the comparison inside std::max is false for it, so the
// per-unknown checks are what catch one.
double MaxAbs(const std::vector<double>& v, int n) {
  double m = 0.0;
  for (int i = 1; i <= n; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// ---- Real and complex LU against the dense reference ----

class RandomMnaTest : public SparseMatrixTest, public ::testing::WithParamInterface<test::MnaShape> {};

TEST_P(RandomMnaTest, SolveAgreesWithDenseReference) {
  const test::MnaShape& shape = GetParam();
  test::MnaSystem s = test::MakeMnaSystem(shape);
  MatrixPtr m = NewMatrix();
  test::StampSystem(m.get(), s);
  ASSERT_EQ(SparsePreorder(m.get()), 0);
  const int n = s.size();
  if (!shape.complex) {
    ASSERT_EQ(SparseFactorWithGmin(m.get(), 0.0), 0);
    // The -7.0 fill is a marker: it shows whether the solve wrote to slot 0, which no equation
    // owns.
    std::vector<double> x(n + 1, -7.0);
    SparseSolve(m.get(), s.rhs.data(), x.data());
    EXPECT_EQ(x[0], -7.0) << "solution[0] is left alone";
    std::vector<double> reference;
    ASSERT_TRUE(test::DenseSolve(test::DenseOf<double>(s), s.rhs, reference));
    double scale = MaxAbs(reference, n);
    // The tolerance is relative to the largest unknown, not to each one. With a largest reference
    // value of 100 every unknown may be off by 1e-10, so small unknowns are not held to digits
    // that cancellation has already cost them.
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], reference[i], 1e-12 * scale) << "unknown " << i;
  } else {
    ASSERT_EQ(SparseFactor(m.get()), 0);
    // Complex vectors interleave the parts: unknown i has its real part at 2i and its imaginary
    // part at 2i + 1. Pair 0 is the unused ground slot, hence 2(n + 1) doubles.
    std::vector<double> x(2 * (n + 1), 0.0);
    SparseSolve(m.get(), s.rhs.data(), x.data());
    std::vector<std::complex<double>> b(n + 1), reference;
    for (int i = 1; i <= n; ++i) b[i] = {s.rhs[2 * i], s.rhs[2 * i + 1]};
    ASSERT_TRUE(test::DenseSolve(test::DenseOf<std::complex<double>>(s), b, reference));
    double scale = 0.0;
    for (int i = 1; i <= n; ++i) scale = std::max(scale, std::abs(reference[i]));
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(x[2 * i], reference[i].real(), 1e-12 * scale) << "unknown " << i;
      EXPECT_NEAR(x[2 * i + 1], reference[i].imag(), 1e-12 * scale) << "unknown " << i;
    }
  }
  // Inexact is left out because ordinary rounding raises it. The dense reference has run by now
  // too, so a flag it raised would also fail this check.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

// Refactoring in the kept order with new values of the same pattern.
TEST_P(RandomMnaTest, RefactorInOrderAgreesAfterNewValues) {
  test::MnaShape shape = GetParam();
  test::MnaSystem first = test::MakeMnaSystem(shape);
  MatrixPtr m = NewMatrix();
  // One pointer per stamp, in stamp order, with the real part at [0] and the imaginary part at
  // [1]. Two stamps at the same position may share an element, which is why the reload below adds
  // instead of assigning.
  std::vector<double*> handles = test::StampSystem(m.get(), first);
  SparsePreorder(m.get());
  auto factor = [&] { return shape.complex ? SparseFactor(m.get()) : SparseFactorWithGmin(m.get(), 0.0); };
  ASSERT_EQ(factor(), 0);
  // Same pattern, other values: scale every stamp of the system by a per-stamp factor.
  test::MnaSystem second = first;
  for (std::size_t i = 0; i < second.stamps.size(); ++i) {
    // The factor stays between 0.63 and 1.37, so no stamp vanishes or changes sign: stamp 0 keeps
    // its value (sin 0 = 0) and stamp 1 is multiplied by about 1.31. Stamps with a real part of
    // exactly 1 or -1 are left alone; in MNA the branch row and column of a voltage source hold
    // such constants, whatever the source's value.
    double f = 1.0 + 0.37 * std::sin(static_cast<double>(i));
    if (std::fabs(second.stamps[i].real) != 1.0) {
      second.stamps[i].real *= f;
      second.stamps[i].imaginary *= f;
    }
  }
  // Symmetric pairs must stay symmetric for the pattern to stay an admittance network;
  // the dense reference uses the same stamps, so any values do.
  SparseClear(m.get());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    handles[i][0] += second.stamps[i].real;
    handles[i][1] += second.stamps[i].imaginary;
  }
  // Still zero after the clear and reload, so the next factor call works in the kept pivot order
  // and does not search for a new one.
  EXPECT_EQ(m->needsOrdering, 0);
  ASSERT_EQ(factor(), 0);
  EXPECT_EQ(m->needsOrdering, 0);
  // Only the two dense shapes at the end of the list reach 800. For them both kinds of column must
  // occur, otherwise the comparison below would leave one of the two refactoring paths untested.
  // The flags are one-based, so the range from begin() + 1 to begin() + size + 1 covers columns 1
  // to size.
  if (shape.extraEdges >= 800) {
    std::vector<int>& direct = shape.complex ? m->complexDirect : m->realDirect;
    EXPECT_GT(std::count(direct.begin() + 1, direct.begin() + m->size + 1, 1), 0) << "direct columns exist";
    EXPECT_GT(std::count(direct.begin() + 1, direct.begin() + m->size + 1, 0), 0) << "indirect columns exist";
  }
  const int n = second.size();
  if (!shape.complex) {
    std::vector<double> x(n + 1), reference;
    SparseSolve(m.get(), second.rhs.data(), x.data());
    ASSERT_TRUE(test::DenseSolve(test::DenseOf<double>(second), second.rhs, reference));
    double scale = MaxAbs(reference, n);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i], reference[i], 1e-12 * scale);
  } else {
    std::vector<double> x(2 * (n + 1));
    SparseSolve(m.get(), second.rhs.data(), x.data());
    std::vector<std::complex<double>> b(n + 1), reference;
    for (int i = 1; i <= n; ++i) b[i] = {second.rhs[2 * i], second.rhs[2 * i + 1]};
    ASSERT_TRUE(test::DenseSolve(test::DenseOf<std::complex<double>>(second), b, reference));
    double scale = 0.0;
    for (int i = 1; i <= n; ++i) scale = std::max(scale, std::abs(reference[i]));
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(x[2 * i], reference[i].real(), 1e-12 * scale);
      EXPECT_NEAR(x[2 * i + 1], reference[i].imag(), 1e-12 * scale);
    }
  }
}

// The compact copy factors and solves with the operations of the element lists, in their
// order: values and solutions agree bit for bit, through direct and indirect columns.
TEST_P(RandomMnaTest, CompactCopyFactorsAndSolvesAsTheElementListsDo) {
  const test::MnaShape& shape = GetParam();
  const test::MnaSystem s = test::MakeMnaSystem(shape);
  MatrixPtr m = NewMatrix();
  std::vector<double*> handles = test::StampSystem(m.get(), s);
  SparsePreorder(m.get());
  auto factor = [&] { return shape.complex ? SparseFactor(m.get()) : SparseFactorWithGmin(m.get(), 0.0); };
  ASSERT_EQ(factor(), 0);
  const int n = s.size(), width = shape.complex ? 2 : 1;
  struct Result {
    std::vector<double> values, solution;
  };
  // Reloads the same values on every call and refactors in the kept order, so two calls differ
  // only in the path the flag selects. It returns the solution together with the factors read from
  // the column lists.
  auto refactor = [&](bool onElements) {
    SparseClear(m.get());
    for (std::size_t i = 0; i < handles.size(); ++i) {
      const double f = 1.0 + 0.29 * std::cos(static_cast<double>(i));  // other values, same pattern
      handles[i][0] += s.stamps[i].real * f;
      handles[i][1] += s.stamps[i].imaginary * f;
    }
    // The flag is global and would carry over into later tests, so it is put back right after the
    // solve. The check in between is an EXPECT, which does not return early and so cannot skip the
    // reset.
    sparse_detail::g_factorOnElements = onElements;
    Result r;
    EXPECT_EQ(factor(), 0);
    r.solution.assign(width * (n + 1), 0.0);
    SparseSolve(m.get(), s.rhs.data(), r.solution.data());
    sparse_detail::g_factorOnElements = false;
    sparse_detail::AttachFillins(m.get());  // the detached fill-ins take their factors
    for (int c = 1; c <= n; ++c)
      for (const SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn) {
        r.values.push_back(e->real);
        r.values.push_back(e->imaginary);
      }
    return r;
  };
  const Result compact = refactor(false), elements = refactor(true);
  // The sizes must match before the memcmp, which reads as many bytes from the second vector as
  // the first one holds. Comparing bytes is stricter than ==: it tells 0.0 from -0.0, and
  // identical NaNs count as equal.
  ASSERT_EQ(compact.values.size(), elements.values.size());
  EXPECT_EQ(std::memcmp(compact.values.data(), elements.values.data(), compact.values.size() * sizeof(double)), 0)
      << "factors";
  EXPECT_EQ(std::memcmp(compact.solution.data(), elements.solution.data(), compact.solution.size() * sizeof(double)), 0)
      << "solution";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RandomMnaTest,
    ::testing::Values(test::MnaShape{1, 0, 0, 0, false, 1}, test::MnaShape{5, 2, 3, 0, false, 2},
                      test::MnaShape{30, 6, 20, 3, false, 3}, test::MnaShape{120, 15, 150, 8, false, 4},
                      test::MnaShape{400, 40, 300, 20, false, 5}, test::MnaShape{5, 2, 3, 0, true, 6},
                      test::MnaShape{60, 8, 40, 4, true, 7}, test::MnaShape{250, 25, 200, 10, true, 8},
                      // dense fill: columns refactored by direct addressing
                      test::MnaShape{150, 10, 2000, 5, false, 9}, test::MnaShape{80, 5, 800, 0, true, 10}),
    [](const auto& info) {
      // Test names must be unique within the suite and made of letters and digits. The Real or
      // Complex prefix keeps the two shapes with 5 nodes and 2 sources apart.
      const test::MnaShape& s = info.param;
      return std::string(s.complex ? "Complex" : "Real") + std::to_string(s.nodes) + "Nodes" +
             std::to_string(s.sources) + "Sources";
    });

// ---- Numbering, ground and clearing ----

TEST_F(SparseMatrixTest, NewExternalNumbersAddARowAndAColumn) {
  MatrixPtr m = NewMatrix();
  ASSERT_NE(SparseGetElement(m.get(), 5, 3), nullptr);
  // Internal numbers are given out in order of first appearance, the row before the column: 5
  // becomes 1 and 3 becomes 2. Each number enters both maps at once, so the matrix stays square
  // although only one element exists. The number 4, passed over, maps to -1.
  EXPECT_EQ(m->externalToInternalRow[5], 1);
  EXPECT_EQ(m->externalToInternalColumn[5], 1);
  EXPECT_EQ(m->externalToInternalRow[3], 2);
  EXPECT_EQ(m->externalToInternalColumn[3], 2);
  EXPECT_EQ(m->size, 2);
  EXPECT_EQ(m->externalToInternalRow[4], -1);
  EXPECT_EQ(SparseGetElement(m.get(), 5, 3), SparseGetElement(m.get(), 5, 3));
}

// A supply node's column grows in row order, with repeats and rows above its last one in
// between, and after a twin swap of the preordering: every pair has one element, found
// again where it was made, and every column list stays in ascending row order.
TEST_F(SparseMatrixTest, StampsInAnyOrderFindTheirElementsAndKeepTheColumnsSorted) {
  MatrixPtr m = NewMatrix();
  std::map<std::pair<int, int>, double*> made;
  // try_emplace keeps the first pointer seen for a pair, so a repeated stamp is compared with the
  // element made originally. The ASSERT leaves only this lambda, not the test.
  auto stamp = [&](int row, int column) {
    double* e = SparseGetElement(m.get(), row, column);
    ASSERT_NE(e, nullptr);
    auto [at, added] = made.try_emplace({row, column}, e);
    EXPECT_EQ(at->second, e) << row << "," << column;
  };
  const int supply = 1, branch = 2;
  stamp(supply, supply);
  stamp(supply, branch);  // a source from the supply to ground: twins (1, 2) and (2, 1)
  stamp(branch, supply);
  *made[{supply, branch}] = *made[{branch, supply}] = 1.0;
  for (int node = 3; node <= 60; ++node) {
    stamp(node, supply);
    stamp(node, supply);      // the same element again
    stamp(supply, node);
    stamp(node, node);
    if (node % 7 == 0) stamp(node - 4, supply);  // above the column's last row
    // Inserts between existing rows of a column: for node 5 the row is 2 + 5 % 3 = 4, which falls
    // between rows 1 and 5 already there. The row is at most 4, so it never meets the diagonal.
    if (node % 5 == 0) stamp(2 + node % 3, node);
  }
  ASSERT_EQ(SparsePreorder(m.get()), 0);
  ASSERT_EQ(m->internalToExternalColumn[1], branch);  // the columns' lists were exchanged
  for (int node = 61; node <= 70; ++node) {
    stamp(node, supply);
    stamp(node, branch);
    // Rows 31 to 40 are new to this column and arrive after rows 61 and up, so each has to be
    // linked in above the column's last row, now in a list that the preordering moved.
    stamp(node - 30, branch);
    stamp(node, node);
  }
  for (const auto& [pair, element] : made) EXPECT_EQ(SparseGetElement(m.get(), pair.first, pair.second), element);
  // Nothing has been factored, so there are no fill-ins, and the count equals the number of
  // distinct pairs unless a lookup made a duplicate.
  EXPECT_EQ(SparseElementCount(m.get()), static_cast<int>(made.size()));
  for (int c = 1; c <= m->size; ++c) {
    int last = 0;
    for (const SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn) {
      // Starting from 0 and requiring a strict increase rejects duplicate rows as well as
      // misplaced ones. The column check shows that the exchange also renumbered the elements it
      // moved.
      EXPECT_GT(e->row, last) << "column " << c;
      EXPECT_EQ(e->column, c);
      last = e->row;
    }
  }
}

TEST_F(SparseMatrixTest, AnEquationBelongsToTheMatrixOnceAnElementLiesInIt) {
  MatrixPtr m = NewMatrix();
  ASSERT_NE(SparseGetElement(m.get(), 5, 3), nullptr);
  for (int number : {3, 5}) EXPECT_TRUE(SparseHasEquation(m.get(), number)) << number;
  // The number 4 lies between used numbers, while 6 and 1000 lie beyond the largest one, so the
  // query must handle numbers the matrix has never seen.
  for (int number : {1, 4, 6, 1000}) EXPECT_FALSE(SparseHasEquation(m.get(), number)) << number;
}

TEST_F(SparseMatrixTest, GroundStampsLandInTheDiscardElementAndAreCleared) {
  MatrixPtr m = NewMatrix();
  double* a = SparseGetElement(m.get(), 0, 4);
  double* b = SparseGetElement(m.get(), 4, 0);
  EXPECT_EQ(a, &m->groundElement.real);
  EXPECT_EQ(a, b);
  *a += 3.0;
  *SparseGetElement(m.get(), 4, 4) += 2.0;
  ASSERT_EQ(SparseFactorWithGmin(m.get(), 0.0), 0);
  // The vectors reach index 4 because they go by external number, although 4 is the only equation.
  // The 3.0 stamped to ground takes no part: 2 * x4 = 8 gives 4.
  std::vector<double> rhs = {0, 0, 0, 0, 8.0}, x(5, 0.0);
  SparseSolve(m.get(), rhs.data(), x.data());
  EXPECT_DOUBLE_EQ(x[4], 4.0);
  SparseClear(m.get());
  EXPECT_EQ(m->groundElement.real, 0.0);
}

TEST_F(SparseMatrixTest, ClearZeroesImaginaryPartsOfAMatrixThatWasComplex) {
  MatrixPtr m = NewMatrix();
  double* v = SparseGetElement(m.get(), 1, 1);
  v[0] = 2.0;
  v[1] = 5.0;
  m->isComplex = 1;
  SparseClear(m.get());  // previousWasComplex becomes 1
  v[0] = 2.0;
  v[1] = 5.0;
  m->isComplex = 0;
  SparseClear(m.get());  // was complex before: both parts zeroed
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 0.0);
  // The clear before this one must also have reset previousWasComplex to 0; otherwise the next
  // clear would still zero the imaginary part.
  v[1] = 5.0;
  SparseClear(m.get());  // real now and before: imaginary untouched
  EXPECT_EQ(v[1], 5.0);
}

TEST_F(SparseMatrixTest, NegativeSizeIsRefused) {
  MessageId error = 0;
  EXPECT_EQ(SparseCreateMatrix(-1, 0, &error), nullptr);
  EXPECT_EQ(error, 101);
}

// ---- Pivot thresholds ----

// Row 1 holds a diagonal of 1e-17 beside a 1 in its column, row 2 only that 1: the tiny
// diagonal is the one diagonal candidate. A relative threshold above 1e-17 refuses it and
// the first pivot comes from row 2; a smaller one takes it. So the pivot row tells which
// thresholds the ordering used.
struct ThresholdCase {
  const char* name;
  // The first number is the relative threshold, the second the absolute one.
  SparseThresholds created;
  bool setLater;  // SparseSetThresholds(later) before the first factorisation
  SparseThresholds later;
  bool explicitOrdering;  // SparseOrderAndFactor with the matrix's own thresholds
  int firstPivotRow;
};

class PivotThresholdTest : public SparseMatrixTest, public ::testing::WithParamInterface<ThresholdCase> {};

// SparsePreorder is left out on purpose: the two off-diagonal ones are twins, and exchanging their
// columns would move the tiny value off the diagonal. With a relative threshold of 1e-3 the value
// 1e-17 is too small beside 1 and row 2 comes first; with 1e-20 it passes and row 1 does.
TEST_P(PivotThresholdTest, TheThresholdsGivenDecideThePivot) {
  const ThresholdCase& c = GetParam();
  SparseMatrix* created = nullptr;
  ASSERT_EQ(SparseCreate(&created, c.created, nullptr), 0);
  MatrixPtr m(created);
  *SparseGetElement(m.get(), 1, 1) += 1e-17;
  *SparseGetElement(m.get(), 1, 2) += 1.0;
  *SparseGetElement(m.get(), 2, 1) += 1.0;
  if (c.setLater) SparseSetThresholds(m.get(), c.later);
  ASSERT_EQ(c.explicitOrdering ? SparseOrderAndFactor(m.get(), 0.0, -1.0, true) : SparseFactorWithGmin(m.get(), 0.0), 0);
  EXPECT_EQ(m->internalToExternalRow[1], c.firstPivotRow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PivotThresholdTest,
    ::testing::Values(ThresholdCase{"RelativeRefusesTheTinyPivot", {1e-3, 0.0}, false, {}, false, 2},
                      ThresholdCase{"SmallerRelativeTakesIt", {1e-20, 0.0}, false, {}, false, 1},
                      ThresholdCase{"ZeroRelativeMeansTheDefault", {0.0, 0.0}, false, {}, false, 2},
                      ThresholdCase{"RelativeAboveOneMeansTheDefault", {2.0, 0.0}, false, {}, false, 2},
                      ThresholdCase{"ThresholdsSetLaterRefuse", {1e-20, 0.0}, true, {1e-3, 0.0}, false, 2},
                      ThresholdCase{"ThresholdsSetLaterTake", {1e-3, 0.0}, true, {1e-20, 0.0}, false, 1},
                      // 1e-17 lies below the absolute threshold, which the factor calls do
                      // not test and an explicit ordering does.
                      ThresholdCase{"FactorCallsTestNoAbsoluteThreshold", {1e-20, 1e-13}, false, {}, false, 1},
                      ThresholdCase{"ExplicitOrderingTestsTheAbsolute", {1e-20, 1e-13}, false, {}, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- MNA preorder ----

TEST_F(SparseMatrixTest, PreorderPutsAGroundedVoltageSourceOnTheDiagonal) {
  MatrixPtr m = NewMatrix();
  // Node 1 with 1 S to ground, source branch 2 from node 1 to ground.
  *SparseGetElement(m.get(), 1, 1) += 1.0;
  *SparseGetElement(m.get(), 1, 2) += 1.0;
  *SparseGetElement(m.get(), 2, 1) += 1.0;
  // The branch equation has no element on its own diagonal, so it offers no diagonal pivot until
  // the columns are exchanged.
  ASSERT_EQ(m->diagonal[2], nullptr);
  ASSERT_EQ(SparsePreorder(m.get()), 0);
  ASSERT_NE(m->diagonal[1], nullptr);
  ASSERT_NE(m->diagonal[2], nullptr);
  EXPECT_EQ(m->diagonal[1]->real, 1.0);
  EXPECT_EQ(m->diagonal[2]->real, 1.0);
  EXPECT_EQ(m->internalToExternalColumn[1], 2);
  EXPECT_EQ(m->internalToExternalColumn[2], 1);
  ASSERT_EQ(SparseFactorWithGmin(m.get(), 0.0), 0);
  // Row 2 gives x1 = 5, and row 1, x1 + x2 = 0, gives x2 = -5. The solution comes back under
  // external numbers, so the column exchange does not show in it.
  std::vector<double> rhs = {0, 0, 5.0}, x(3);
  SparseSolve(m.get(), rhs.data(), x.data());
  EXPECT_DOUBLE_EQ(x[1], 5.0);   // node voltage
  EXPECT_DOUBLE_EQ(x[2], -5.0);  // branch current
}

TEST_F(SparseMatrixTest, PreorderWaitsWithAColumnOfTwoTwinPairs) {
  MatrixPtr m = NewMatrix();
  // Column 3 (a branch) has twins with rows 1 and 2: no lone pair, a later pass swaps one.
  *SparseGetElement(m.get(), 1, 1) += 0.0;
  *SparseGetElement(m.get(), 2, 2) += 0.0;
  *SparseGetElement(m.get(), 1, 3) += 1.0;
  *SparseGetElement(m.get(), 3, 1) += 1.0;
  *SparseGetElement(m.get(), 2, 3) += -1.0;
  *SparseGetElement(m.get(), 3, 2) += -1.0;
  ASSERT_EQ(SparsePreorder(m.get()), 0);
  // Counts elements that exist, whatever their value. The stamps of 0.0 above create the diagonals
  // of rows 1 and 2, so only the third is missing at first; exchanging column 3 with either of its
  // twins fills it and keeps the others.
  int diagonals = 0;
  for (int i = 1; i <= 3; ++i) diagonals += m->diagonal[i] != nullptr;
  EXPECT_EQ(diagonals, 3);
}

// ---- Singular matrices and reordering ----

struct Entry {
  int row, column;
  double value;
};

struct SingularCase {
  const char* name;
  std::vector<Entry> entries;
};

class SingularMatrixTest : public SparseMatrixTest, public ::testing::WithParamInterface<SingularCase> {};

TEST_P(SingularMatrixTest, OrderingReportsMatrixIsSingular) {
  MatrixPtr m = NewMatrix();
  for (const Entry& e : GetParam().entries) *SparseGetElement(m.get(), e.row, e.column) += e.value;
  SparsePreorder(m.get());
  EXPECT_EQ(SparseFactorWithGmin(m.get(), 0.0), kMsgMatrixSingular);
  EXPECT_EQ(SparseError(m.get()), kMsgMatrixSingular);
  // A failed ordering leaves no usable order, so the request for one stays set. A refactor that
  // fails in a kept order leaves this at 0 instead.
  EXPECT_EQ(m->needsOrdering, 1);
  EXPECT_EQ(m->factored, 0);
}

// Stamps of 0.0 still create elements, so the zero rows and columns are present in the structure
// and fail by value. In the last case row 3 is the sum of rows 1 and 2. The entries are small
// integers, so elimination is exact and the last pivot comes out as a true zero, not as rounding
// residue.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingularMatrixTest,
    ::testing::Values(SingularCase{"AllZero", {{1, 1, 0.0}}},
                      SingularCase{"ZeroRow", {{1, 1, 1.0}, {1, 2, 1.0}, {2, 1, 0.0}, {2, 2, 0.0}}},
                      SingularCase{"ZeroColumn", {{1, 1, 1.0}, {2, 1, 1.0}, {1, 2, 0.0}, {2, 2, 0.0}}},
                      SingularCase{"EqualRows", {{1, 1, 1.0}, {1, 2, 2.0}, {2, 1, 1.0}, {2, 2, 2.0}}},
                      SingularCase{"DependentThreeByThree",
                                   {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0},
                                    {3, 1, 1.0}, {3, 2, 2.0}, {3, 3, 1.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The matrix must be declared before the pointers, since members are initialised in declaration
// order and each pointer comes from it. The pointers stay in use across factorisations and after
// the matrix grows.
struct TwoByTwo {
  MatrixPtr m = NewMatrix();
  double* a11 = SparseGetElement(m.get(), 1, 1);
  double* a12 = SparseGetElement(m.get(), 1, 2);
  double* a21 = SparseGetElement(m.get(), 2, 1);
  double* a22 = SparseGetElement(m.get(), 2, 2);
  void Load(double v11, double v12, double v21, double v22) {
    SparseClear(m.get());
    *a11 += v11; *a12 += v12; *a21 += v21; *a22 += v22;
  }
  std::vector<double> Solve(double b1, double b2) {
    std::vector<double> rhs = {0, b1, b2}, x(3);
    SparseSolve(m.get(), rhs.data(), x.data());
    return x;
  }
};

// A pivot search that weighs a tiny diagonal under a huge entry of its column overflows
// computing the ratio; that is no fault of the solution: the ordering succeeds and leaves
// no flag raised.
TEST_F(SparseMatrixTest, FlagsRaisedByThePivotSearchAreDropped) {
  MatrixPtr m = NewMatrix();
  *SparseGetElement(m.get(), 1, 1) += 1e-300;  // ratio 1e10 / 1e-300 overflows
  *SparseGetElement(m.get(), 2, 1) += 1e10;
  *SparseGetElement(m.get(), 1, 2) += 1.0;
  *SparseGetElement(m.get(), 2, 2) += 1.0;
  SparsePreorder(m.get());
  // Clears whatever building and preordering raised, so the check after the factorisation sees
  // only what that call leaves behind. The ratio would be 1e310, above the largest double of about
  // 1.8e308.
  std::feclearexcept(FE_ALL_EXCEPT);
  ASSERT_EQ(SparseFactorWithGmin(m.get(), 0.0), 0);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
  // 1e-300 x1 + x2 = 1 and 1e10 x1 + x2 = 2.
  std::vector<double> rhs = {0.0, 1.0, 2.0}, x(3);
  SparseSolve(m.get(), rhs.data(), x.data());
  // Subtracting the two equations gives (1e10 - 1e-300) x1 = 1, so x1 is about 1e-10 and the
  // tolerance of 1e-25 is about 1e-15 of it.
  EXPECT_NEAR(x[1], 1.0 / (1e10 - 1e-300), 1e-25);
  EXPECT_NEAR(x[2], 1.0 - 1e-300 * x[1], 1e-12);
}

TEST_F(SparseMatrixTest, ZeroPivotInRefactorKeepsOrderAndReorderingRecovers) {
  TwoByTwo t;
  t.Load(2, 1, 1, 1);
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  t.Load(0, 1, 1, 1);  // the first pivot of the kept order is now exactly zero
  EXPECT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), kMsgMatrixSingular);
  EXPECT_EQ(t.m->needsOrdering, 0) << "the order is kept after a refactor failure";
  t.m->needsOrdering = 1;  // what the transient driver does before a restart
  // Values are loaded afresh before every factor call, even though they are the same as in the
  // failed attempt, because factoring works on the loaded values.
  t.Load(0, 1, 1, 1);
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  std::vector<double> x = t.Solve(3, 5);  // x2 = 3, x1 = 5 - 3
  EXPECT_DOUBLE_EQ(x[1], 2.0);
  EXPECT_DOUBLE_EQ(x[2], 3.0);
}

// In a kept order a pivot fails when it is exactly zero, not when it is merely small. Here 1e-200
// beside 1 passes, while the default relative threshold of an ordering already refuses 1e-17
// beside 1.
TEST_F(SparseMatrixTest, TinyPivotIsAcceptedInARefactor) {
  TwoByTwo t;
  t.Load(2, 1, 1, 1);
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  t.Load(1e-200, 1, 1, 1);
  EXPECT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
}

TEST_F(SparseMatrixTest, FailedOrderingOrdersAgainNextTime) {
  TwoByTwo t;
  t.Load(1, 2, 1, 2);
  EXPECT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), kMsgMatrixSingular);
  // needsOrdering is not set by hand here, unlike after a failed refactor: the failed ordering
  // itself makes the next call search again. The new rows give 1 + 2 * 2 = 5 and 3 + 4 * 2 = 11.
  t.Load(1, 2, 3, 4);
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  std::vector<double> x = t.Solve(5, 11);  // x = (1, 2)
  EXPECT_NEAR(x[1], 1.0, 1e-15);
  EXPECT_NEAR(x[2], 2.0, 1e-15);
}

TEST_F(SparseMatrixTest, GminGoesOntoEveryDiagonalElement) {
  TwoByTwo t;
  t.Load(1, 0, 0, 1);
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  EXPECT_DOUBLE_EQ(t.Solve(1, 1)[1], 1.0);
  t.Load(1, 0, 0, 1);
  // This second call is a refactor, so gmin has to be added on that path too. Each diagonal
  // becomes 1 + 1 = 2, which halves both unknowns.
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 1.0), 0);
  const std::vector<double> x = t.Solve(1, 1);
  EXPECT_DOUBLE_EQ(x[1], 0.5);
  EXPECT_DOUBLE_EQ(x[2], 0.5);
}

TEST_F(SparseMatrixTest, NewElementAfterOrderingForcesAReorder) {
  TwoByTwo t;
  t.Load(2, 1, 1, 1);
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  EXPECT_EQ(t.m->needsOrdering, 0);
  double* a33 = SparseGetElement(t.m.get(), 3, 3);
  EXPECT_EQ(t.m->needsOrdering, 1);
  EXPECT_EQ(t.m->factored, 0) << "the old factors do not fit the larger matrix";
  std::vector<double> before = {0, 1, 1, 1}, untouched(4, 7.0);
  SparseSolve(t.m.get(), before.data(), untouched.data());  // refused, no crash
  EXPECT_EQ(untouched[3], 7.0);
  t.Load(2, 1, 1, 1);
  *a33 += 4.0;
  ASSERT_EQ(SparseFactorWithGmin(t.m.get(), 0.0), 0);
  // The expected solution is (1, 1, 2): 2 + 1 = 3, 1 + 1 = 2 and 4 * 2 = 8. The four old pointers
  // still reach their elements after the third equation was added.
  std::vector<double> rhs = {0, 3, 2, 8}, x(4);
  SparseSolve(t.m.get(), rhs.data(), x.data());
  EXPECT_DOUBLE_EQ(x[3], 2.0);
  EXPECT_NEAR(x[1], 1.0, 1e-15);
  EXPECT_NEAR(x[2], 1.0, 1e-15);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A yes for 2 equations must not answer for 4, and the no for 4 must not outlive the element that
// brings in 3 and 4. Zero equations are present trivially. The test has no fixture, so it resets
// the shared state itself.
TEST(SparseEquationsTest, AllEquationsPresentIsAskedAgainWhenTheMatrixGrows) {
  ResetAllState();
  MatrixPtr m = NewMatrix();
  SparseGetElement(m.get(), 1, 1);
  SparseGetElement(m.get(), 2, 1);
  EXPECT_TRUE(SparseHasEquations(m.get(), 2));
  EXPECT_FALSE(SparseHasEquations(m.get(), 4));
  SparseGetElement(m.get(), 4, 3);  // equations 3 and 4 enter together
  EXPECT_TRUE(SparseHasEquations(m.get(), 4));
  EXPECT_FALSE(SparseHasEquations(m.get(), 5));
  EXPECT_TRUE(SparseHasEquations(m.get(), 0));
}

}  // namespace
}  // namespace qv
