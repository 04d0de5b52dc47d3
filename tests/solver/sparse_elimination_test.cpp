#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/state_registry.h"
#include "solver/sparse_internal.h"
#include "solver/sparse_memory.h"
#include "tests/solver/mna_builder.h"

namespace qv {
namespace {

// The first factorisation eliminates while it orders. Whatever order it picks, its factors
// must be those of plain right-looking elimination in that order: pivot replaced by its
// reciprocal, U scaled by it, S -= L x U skipped (real only) when either factor is 1e-100
// or less. A dense elimination in the chosen order is the reference, compared bit for bit.

using Complex = std::complex<double>;

struct Stamp {
  int row, column;
  Complex value;
};

// A stamp of -0 is stored as it stands (added to the cleared +0 it would become +0), so
// the ordering meets negative zeros, which a subtraction of a zero product could turn to +0.
bool IsNegativeZero(double v) { return v == 0.0 && std::signbit(v); }

double Stamped(double present, double stamp) { return IsNegativeZero(stamp) ? stamp : present + stamp; }

// Bit for bit: -0 and +0 differ, as do NaNs of different payloads.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The reciprocal as the matrix computes it (ratio form, so the bits agree).
Complex Reciprocal(Complex v, bool complex) {
  if (!complex) return 1.0 / v.real();
  double re = v.real(), im = v.imag(), r, i;
  if ((re >= im && re > -im) || (re < im && re <= -im)) {
    double t = im / re;
    r = 1.0 / (re + t * im);
    i = -t * r;
  } else {
    double t = re / im;
    i = -1.0 / (im + t * re);
    r = -t * i;
  }
  return {r, i};
}

// Dense right-looking elimination of the stamps in the matrix's internal numbering. It
// keeps the structure too: an entry exists once stamped or once an existing L and an
// existing U meet in it, and only existing pairs update, as in the sparse matrix.
struct DenseFactors {
  std::vector<Complex> values;
  std::vector<char> present;
  DenseFactors(const SparseMatrix* m, const std::vector<Stamp>& stamps, bool complex);
};

DenseFactors::DenseFactors(const SparseMatrix* m, const std::vector<Stamp>& stamps, bool complex) {
  const int n = m->size;
  values.assign(static_cast<std::size_t>(n + 1) * (n + 1), Complex(0.0, 0.0));
  present.assign(values.size(), 0);
  auto index = [n](int r, int c) { return static_cast<std::size_t>(r) * (n + 1) + c; };
  auto at = [&](int r, int c) -> Complex& { return values[index(r, c)]; };
  for (const Stamp& s : stamps)
    if (s.row && s.column) {
      const int r = m->externalToInternalRow[s.row], c = m->externalToInternalColumn[s.column];
      Complex& v = at(r, c);
      v = {Stamped(v.real(), s.value.real()), complex ? Stamped(v.imag(), s.value.imag()) : 0.0};
      present[index(r, c)] = 1;
    }
  for (int k = 1; k <= n; ++k) {
    const Complex p = Reciprocal(at(k, k), complex);
    at(k, k) = p;
    for (int j = k + 1; j <= n; ++j) {
      if (!present[index(k, j)]) continue;
      Complex& u = at(k, j);
      if (complex) u = {u.real() * p.real() - u.imag() * p.imag(), u.real() * p.imag() + u.imag() * p.real()};
      else u = {u.real() * p.real(), 0.0};
      for (int i = k + 1; i <= n; ++i) {
        if (!present[index(i, k)]) continue;
        present[index(i, j)] = 1;
        const Complex l = at(i, k);
        Complex& s = at(i, j);
        if (complex) {
          s = {s.real() - (l.real() * u.real() - l.imag() * u.imag()),
               s.imag() - (l.real() * u.imag() + l.imag() * u.real())};
        } else if (std::fabs(l.real()) > 1e-100 && std::fabs(u.real()) > 1e-100) {
          s = {s.real() - l.real() * u.real(), 0.0};
        }
      }
    }
  }
}

// Fill-ins of the last ordering that have no element (they live in the compact copy).
long long DetachedFillins(const SparseMatrix* m) {
  if (!m->compact.fillinsDetached) return 0;
  long long count = 0;
  for (const SparseElement* e : m->compact.elements) count += e == nullptr;
  return count;
}

// Every list sorted and complete (but for the detached fill-ins), every element numbered
// by the lists it is in, the diagonal pointers right: what the refactorisation and the
// element handles rely on.
void ExpectConsistentLists(const SparseMatrix* m) {
  long long inColumns = 0, inRows = 0;
  for (int c = 1; c <= m->size; ++c) {
    int last = 0;
    for (const SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn, ++inColumns) {
      ASSERT_EQ(e->column, c);
      ASSERT_GT(e->row, last) << "column " << c << " is sorted";
      last = e->row;
      if (e->row == c) {
        EXPECT_EQ(m->diagonal[c], e);
      }
    }
  }
  for (int r = 1; r <= m->size; ++r) {
    int last = 0;
    for (const SparseElement* e = m->firstInRow[r]; e; e = e->nextInRow, ++inRows) {
      ASSERT_EQ(e->row, r);
      ASSERT_GT(e->column, last) << "row " << r << " is sorted";
      last = e->column;
    }
    if (m->diagonal[r]) {
      EXPECT_EQ(m->diagonal[r]->row, r);
    }
  }
  EXPECT_EQ(inColumns, m->elementCount - DetachedFillins(m));
  EXPECT_EQ(inRows, m->elementCount - DetachedFillins(m));
}

struct EliminationCase {
  const char* name;
  std::vector<Stamp> (*make)(bool* complex);
  friend void PrintTo(const EliminationCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<Stamp> FromMna(const test::MnaShape& shape, bool* complex) {
  *complex = shape.complex;
  test::MnaSystem s = test::MakeMnaSystem(shape);
  std::vector<Stamp> stamps;
  for (const auto& st : s.stamps) stamps.push_back({st.row, st.column, {st.real, st.imaginary}});
  return stamps;
}

// Random entries of which a third are 1e-120 (the skips of the real elimination decide)
// or, with negativeZeros, -0.
std::vector<Stamp> TinyEntries(unsigned seed, bool negativeZeros = false) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const int n = 150;
  std::vector<Stamp> stamps;
  for (int i = 1; i <= n; ++i) {
    stamps.push_back({i, i, {5.0 + value(random), 0.1 * value(random)}});
    for (int k = 0; k < 4; ++k) {
      int j = static_cast<int>(random() % n) + 1;
      const bool odd = random() % 3 == 0;
      double re = (odd && !negativeZeros ? 1e-120 : 1.0) * value(random), im = value(random);
      if (odd && negativeZeros) re = im = -0.0;
      if (j != i) stamps.push_back({i, j, {re, im}});
    }
  }
  return stamps;
}

class EliminationTest : public ::testing::TestWithParam<EliminationCase> {
 protected:
  void SetUp() override {
    ResetAllState();
    std::feclearexcept(FE_ALL_EXCEPT);
  }
};

TEST_P(EliminationTest, OrderingFactorsAreThoseOfDenseEliminationInTheChosenOrder) {
  bool complex = false;
  std::vector<Stamp> stamps = GetParam().make(&complex);
  SparseMatrix* m = nullptr;
  ASSERT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
  for (const Stamp& s : stamps) {
    double* value = SparseGetElement(m, s.row, s.column);
    value[0] = Stamped(value[0], s.value.real());
    if (complex) value[1] = Stamped(value[1], s.value.imag());
  }
  SparsePreorder(m);
  ASSERT_EQ(complex ? SparseFactor(m) : SparseFactorWithGmin(m, 0.0), 0);
  EXPECT_GT(m->fillinCount, 0) << "the case must create fill-ins";
  // A real matrix's fill-ins off the diagonal stay without elements until the lists must
  // be whole; then they take their factors from the compact copy.
  EXPECT_EQ(DetachedFillins(m) > 0, !complex);
  ExpectConsistentLists(m);
  sparse_detail::AttachFillins(m);
  EXPECT_EQ(DetachedFillins(m), 0);
  ExpectConsistentLists(m);
  const DenseFactors dense(m, stamps, complex);
  const int n = m->size;
  long long elements = 0;
  for (int c = 1; c <= n; ++c)
    for (const SparseElement* e = m->firstInColumn[c]; e; e = e->nextInColumn, ++elements) {
      const std::size_t at = static_cast<std::size_t>(e->row) * (n + 1) + c;
      ASSERT_TRUE(dense.present[at]) << "element (" << e->row << ", " << c << ") that the elimination never made";
      ASSERT_TRUE(SameBits(e->real, dense.values[at].real()))
          << "(" << e->row << ", " << c << "): " << e->real << " vs " << dense.values[at].real();
      if (complex) {
        ASSERT_TRUE(SameBits(e->imaginary, dense.values[at].imag()))
            << "(" << e->row << ", " << c << "): " << e->imaginary << " vs " << dense.values[at].imag();
      }
    }
  long long made = 0;
  for (char p : dense.present) made += p;
  EXPECT_EQ(elements, made) << "every entry the elimination makes is an element (fill-ins included)";
  SparseDestroy(m);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, EliminationTest,
    ::testing::Values(
        EliminationCase{"Mna200", [](bool* c) { return FromMna({200, 20, 150, 10, false, 21}, c); }},
        EliminationCase{"Mna400", [](bool* c) { return FromMna({400, 40, 600, 0, false, 22}, c); }},
        EliminationCase{"Mna300Complex", [](bool* c) { return FromMna({300, 30, 400, 5, true, 7}, c); }},
        EliminationCase{"TinyEntries", [](bool* c) { *c = false; return TinyEntries(101); }},
        EliminationCase{"TinyEntriesComplex", [](bool* c) { *c = true; return TinyEntries(102); }},
        EliminationCase{"NegativeZeros", [](bool* c) { *c = false; return TinyEntries(103, true); }},
        EliminationCase{"NegativeZerosComplex", [](bool* c) { *c = true; return TinyEntries(104, true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A position asked for after the ordering that holds a fill-in without an element is that
// fill-in, as it would be had it an element: no new element, no new ordering, and it reads
// its factor (from the dense elimination) or, after a clear, 0. The next load and
// factorisation keep the order.
struct FillinLookupCase {
  const char* name;
  bool cleared;
  unsigned seed;
};

class FillinLookupTest : public ::testing::TestWithParam<FillinLookupCase> {};

TEST_P(FillinLookupTest, AFillinAskedForIsFoundWithTheValueItStandsFor) {
  ResetAllState();
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::vector<Stamp> stamps = TinyEntries(GetParam().seed);
  SparseMatrix* m = nullptr;
  ASSERT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
  std::vector<double*> handles;
  for (const Stamp& s : stamps) {
    handles.push_back(SparseGetElement(m, s.row, s.column));
    *handles.back() += s.value.real();
  }
  SparsePreorder(m);
  ASSERT_EQ(SparseFactorWithGmin(m, 0.0), 0);
  const DenseFactors dense(m, stamps, false);
  const int n = m->size;
  std::vector<std::pair<int, int>> detached;  // internal (row, column)
  const SparseMatrix::CompactFactor& c = m->compact;
  for (int k = 1; k <= n; ++k)
    for (int p = c.columnStart[k]; p < c.columnStart[k + 1]; ++p)
      if (!c.elements[p]) detached.push_back({c.rows[p], k});
  ASSERT_GT(detached.size(), 10u);
  if (GetParam().cleared) SparseClear(m);
  const int elements = m->elementCount, fillins = m->fillinCount;
  for (auto [row, column] : detached) {
    const double* value =
        SparseGetElement(m, m->internalToExternalRow[row], m->internalToExternalColumn[column]);
    ASSERT_NE(value, nullptr);
    const std::size_t at = static_cast<std::size_t>(row) * (n + 1) + column;
    const double expected = GetParam().cleared ? 0.0 : dense.values[at].real();
    ASSERT_TRUE(SameBits(*value, expected)) << "(" << row << ", " << column << "): " << *value << " vs " << expected;
  }
  EXPECT_EQ(m->elementCount, elements);
  EXPECT_EQ(m->fillinCount, fillins);
  EXPECT_EQ(m->needsOrdering, 0);
  ExpectConsistentLists(m);
  SparseClear(m);
  for (std::size_t i = 0; i < stamps.size(); ++i) *handles[i] += stamps[i].value.real();
  ASSERT_EQ(SparseFactorWithGmin(m, 0.0), 0);
  EXPECT_EQ(m->fillinCount, fillins) << "no new ordering";
  SparseDestroy(m);
}

INSTANTIATE_TEST_SUITE_P(States, FillinLookupTest,
                         ::testing::Values(FillinLookupCase{"Factored", false, 105},
                                           FillinLookupCase{"Cleared", true, 106}),
                         [](const auto& info) { return std::string(info.param.name); });

// An ordering that stops at a singular step leaves every element in sorted lists under the
// numbering reached so far, and the next factorisation orders again from there.
TEST(EliminationFailureTest, ListsStayConsistentAfterAFailedOrdering) {
  ResetAllState();
  std::feclearexcept(FE_ALL_EXCEPT);
  std::mt19937 random(9);
  std::uniform_real_distribution<double> value(1.0, 2.0);
  const int n = 60;
  SparseMatrix* m = nullptr;
  ASSERT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
  std::vector<std::pair<double*, double>> stamps;
  // Rows 1 and 2 hold one entry each, both in column 5: once one of them is used, the
  // other is empty, so the ordering fails late, after fill-ins have been made.
  stamps.push_back({SparseGetElement(m, 1, 5), 1.0});
  stamps.push_back({SparseGetElement(m, 2, 5), 2.0});
  for (int i = 3; i <= n; ++i) {
    stamps.push_back({SparseGetElement(m, i, i), 10.0});
    for (int k = 0; k < 4; ++k)
      stamps.push_back({SparseGetElement(m, i, static_cast<int>(random() % n) + 1), value(random)});
  }
  double* repair = SparseGetElement(m, 2, 2);  // zero at first
  auto load = [&](double repairValue) {
    SparseClear(m);
    for (auto& [at, v] : stamps) *at += v;
    *repair += repairValue;
  };
  load(0.0);
  SparsePreorder(m);
  EXPECT_EQ(SparseFactorWithGmin(m, 0.0), kMsgMatrixSingular);
  EXPECT_GT(m->fillinCount, 0);
  ExpectConsistentLists(m);
  // With row 2 given its own diagonal the next factorisation orders again and succeeds.
  load(3.0);
  ASSERT_EQ(m->needsOrdering, 1);
  EXPECT_EQ(SparseFactorWithGmin(m, 0.0), 0);
  ExpectConsistentLists(m);
  SparseDestroy(m);
}

// The solution of a system by dense elimination (complex values: real systems have 0
// imaginary parts), and the largest magnitude in it.
struct DenseSolution {
  std::vector<Complex> x;
  double scale = 0.0;
  DenseSolution(const test::MnaSystem& s, bool complex) {
    const int n = s.size();
    std::vector<Complex> b(n + 1);
    for (int i = 1; i <= n; ++i) b[i] = complex ? Complex(s.rhs[2 * i], s.rhs[2 * i + 1]) : Complex(s.rhs[i], 0.0);
    EXPECT_TRUE(test::DenseSolve(test::DenseOf<Complex>(s), b, x));
    for (int i = 1; i <= n; ++i) scale = std::max(scale, std::abs(x[i]));
  }
};

// The factored matrix solves the system as the dense elimination did.
void ExpectSolvesLike(SparseMatrix* m, const test::MnaSystem& s, bool complex, const DenseSolution& dense) {
  const int n = s.size();
  std::vector<double> x((complex ? 2 : 1) * (n + 1), 0.0);
  SparseSolve(m, s.rhs.data(), x.data());
  for (int i = 1; i <= n; ++i) {
    const Complex got = complex ? Complex(x[2 * i], x[2 * i + 1]) : Complex(x[i], 0.0);
    ASSERT_LT(std::abs(got - dense.x[i]), 1e-12 * dense.scale) << "unknown " << i;
  }
}

// Memory running out at any one allocation of an ordering (its stores, the log of final
// entries, the fill-in elements, the final lists, the compact copy) ends it with 15002 and
// leaves every element in sorted lists, or, when only the compact copy's row index failed,
// a factored matrix that solves without it. Memory may come back at once or stay gone
// (then the fill-ins made so far are dropped). With memory back the next factorisation
// orders again and solves.
struct OutOfMemoryCase {
  bool complex;
  bool lasting;
};

class OrderingOutOfMemoryTest : public ::testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(OrderingOutOfMemoryTest, EachFailingAllocationLeavesAMatrixThatOrdersAgain) {
  ResetAllState();
  std::feclearexcept(FE_ALL_EXCEPT);
  const bool complex = GetParam().complex;
  const test::MnaSystem s = test::MakeMnaSystem({200, 8, 800, 2, complex, 31});
  const DenseSolution dense(s, complex);
  auto factor = [complex](SparseMatrix* m) { return complex ? SparseFactor(m) : SparseFactorWithGmin(m, 0.0); };
  int failures = 0;
  for (int allowed = 0; allowed < 100000; ++allowed) {
    SparseMatrix* m = nullptr;
    ASSERT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
    std::vector<double*> handles = test::StampSystem(m, s);
    ASSERT_EQ(SparsePreorder(m), 0);
    sparse_memory::g_acquireFailures = 0;
    sparse_memory::g_acquireFailureLasts = GetParam().lasting;
    sparse_memory::g_acquiresBeforeFailure = allowed;
    const MessageId result = factor(m);
    sparse_memory::g_acquiresBeforeFailure = -1;
    sparse_memory::g_acquireFailureLasts = false;
    if (result != 0) {
      ++failures;
      ASSERT_EQ(result, kMsgOutOfMemory) << "allocation " << allowed;
      EXPECT_EQ(m->needsOrdering, 1);
      ExpectConsistentLists(m);
      SparseClear(m);
      for (std::size_t i = 0; i < handles.size(); ++i) {
        handles[i][0] += s.stamps[i].real;
        handles[i][1] += s.stamps[i].imaginary;
      }
      ASSERT_EQ(factor(m), 0) << "allocation " << allowed;
    }
    ExpectConsistentLists(m);
    ExpectSolvesLike(m, s, complex, dense);
    SparseDestroy(m);
    if (sparse_memory::g_acquireFailures == 0) break;  // the whole ordering ran within the allowance
  }
  EXPECT_GT(failures, 5) << "the ordering allocates in several places";
}

INSTANTIATE_TEST_SUITE_P(Matrices, OrderingOutOfMemoryTest,
                         ::testing::Values(OutOfMemoryCase{false, false}, OutOfMemoryCase{true, false},
                                           OutOfMemoryCase{false, true}, OutOfMemoryCase{true, true}),
                         [](const auto& info) {
                           return std::string(info.param.complex ? "Complex" : "Real") +
                                  (info.param.lasting ? "MemoryStaysGone" : "MemoryComesBack");
                         });

}  // namespace
}  // namespace qv
