// Factor reuse: a real matrix loaded again with exactly the values of its last
// factorisation keeps that factorisation; any other load is factored afresh, and either way
// the solutions are those of a new factorisation to the bit.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <memory>

#include "core/state_registry.h"
#include "solver/sparse_internal.h"
#include "tests/solver/mna_builder.h"

namespace qv {
namespace {

struct ReuseMatrixDeleter {
  void operator()(SparseMatrix* m) const { SparseDestroy(m); }
};
using ReuseMatrixPtr = std::unique_ptr<SparseMatrix, ReuseMatrixDeleter>;

// A matrix of the test system with the handles of its stamps.
struct LoadedMatrix {
  explicit LoadedMatrix(const test::MnaSystem& s) : system(s) {
    SparseMatrix* m = nullptr;
    EXPECT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
    matrix.reset(m);
    handles = test::StampSystem(m, s);
    EXPECT_EQ(SparsePreorder(m), 0);
  }
  // A load pass: clear, then every stamp through its handle; `scale` multiplies stamp 0.
  void Load(double scale) {
    SparseClear(matrix.get());
    for (std::size_t i = 0; i < handles.size(); ++i) *handles[i] += (i == 0 ? scale : 1.0) * system.stamps[i].real;
  }
  std::vector<double> LoadFactorSolve(double scale = 1.0, double gmin = 0.0) {
    Load(scale);
    EXPECT_EQ(SparseFactorWithGmin(matrix.get(), gmin), 0);
    std::vector<double> x(system.size() + 1, 0.0);
    SparseSolve(matrix.get(), system.rhs.data(), x.data());
    return x;
  }
  const test::MnaSystem& system;
  ReuseMatrixPtr matrix;
  std::vector<double*> handles;
};

bool SameVectorBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class SparseReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  void TearDown() override { sparse_detail::g_factorOnElements = false; }
  // The same load refactored on the element lists of a matrix of its own (no reuse there).
  std::vector<double> Reference(double scale, double gmin) {
    sparse_detail::g_factorOnElements = true;
    std::vector<double> x = reference.LoadFactorSolve(scale, gmin);
    sparse_detail::g_factorOnElements = false;
    return x;
  }
  test::MnaSystem system = test::MakeMnaSystem(test::MnaShape{120, 15, 150, 8, false, 4});
  LoadedMatrix tested{system};
  LoadedMatrix reference{system};
};

TEST_F(SparseReuseTest, EveryLoadSolvesAsAFreshFactorisation) {
  // Each row: the load (scale of one stamp, gmin) and whether the last factors serve it.
  struct Case {
    double scale, gmin;
    bool reused;
  } cases[] = {
      {1.0, 0.0, false},          // ordering
      {1.0, 0.0, true},           // the same values again
      {1.0, 0.0, true},
      {1.0 + 1e-15, 0.0, false},  // one value one rounding step away
      {1.0 + 1e-15, 0.0, true},
      {1.0 + 1e-15, 1e-12, false},  // another gmin
      {1.0 + 1e-15, 1e-12, true},
      {1.0, 1e-12, false},
      {1.0, 0.0, false},
  };
  reference.LoadFactorSolve();  // orders the reference matrix
  for (const Case& c : cases) {
    const long long before = tested.matrix->kept.reuses;
    const std::vector<double> x = tested.LoadFactorSolve(c.scale, c.gmin);
    EXPECT_EQ(tested.matrix->kept.reuses - before, c.reused ? 1 : 0) << c.scale << " gmin " << c.gmin;
    EXPECT_TRUE(SameVectorBits(Reference(c.scale, c.gmin), x)) << c.scale << " gmin " << c.gmin;
  }
}

// A reused factorisation leaves the loaded values in the elements until they are read as
// factors: then they hold the factors of a fresh factorisation, to the bit; factoring
// again without a new load factors those factors, as a fresh factorisation would.
TEST_F(SparseReuseTest, TheElementsOfAReusedFactorisationReadAsFreshFactors) {
  auto values = [](SparseMatrix* m) {
    std::vector<double> v;
    for (const SparseEntry& e : SparseEntries(m)) v.push_back(*e.value);
    return v;
  };
  reference.LoadFactorSolve();
  tested.LoadFactorSolve();
  tested.LoadFactorSolve();
  ASSERT_EQ(tested.matrix->kept.reuses, 1);
  sparse_detail::g_factorOnElements = true;
  reference.LoadFactorSolve();
  sparse_detail::g_factorOnElements = false;
  EXPECT_TRUE(SameVectorBits(values(reference.matrix.get()), values(tested.matrix.get())));

  // Factored twice: the second factorisation starts from the first one's factors.
  tested.LoadFactorSolve();
  ASSERT_EQ(tested.matrix->kept.reuses, 2);
  sparse_detail::g_factorOnElements = true;
  reference.LoadFactorSolve();
  const MessageId referenceResult = SparseFactorWithGmin(reference.matrix.get(), 0.0);
  sparse_detail::g_factorOnElements = false;
  EXPECT_EQ(SparseFactorWithGmin(tested.matrix.get(), 0.0), referenceResult);
  EXPECT_TRUE(SameVectorBits(values(reference.matrix.get()), values(tested.matrix.get())));
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Elements made after the ordering (its fill-ins, given elements when the lists must be
// whole) come after the kept ones in the blocks: a changed value of a kept element is still
// seen, and every solution is a fresh factorisation's.
TEST_F(SparseReuseTest, ElementsMadeAfterTheOrderingLeaveTheComparisonWhole) {
  reference.LoadFactorSolve();
  tested.LoadFactorSolve();
  ASSERT_GT(tested.matrix->fillinCount, 0);
  sparse_detail::AttachFillins(tested.matrix.get());
  double previous = 1.0;
  for (double scale : {1.0, 1.0, 1.0 + 1e-15, 1.0 + 1e-15, 1.0}) {
    const long long before = tested.matrix->kept.reuses;
    const std::vector<double> x = tested.LoadFactorSolve(scale);
    if (scale != previous) {
      EXPECT_EQ(tested.matrix->kept.reuses, before) << scale;
    }
    EXPECT_TRUE(SameVectorBits(Reference(scale, 0.0), x)) << scale;
    previous = scale;
  }
}

TEST_F(SparseReuseTest, AskingForAnElementDropsTheKeptFactors) {
  tested.LoadFactorSolve();
  SparseGetElement(tested.matrix.get(), 3, 3);  // as a new set-up pass would
  tested.LoadFactorSolve();
  tested.LoadFactorSolve();
  EXPECT_EQ(tested.matrix->kept.reuses, 0);
}

TEST_F(SparseReuseTest, ComplexMatricesAreAlwaysFactored) {
  test::MnaSystem complexSystem = test::MakeMnaSystem(test::MnaShape{60, 8, 40, 4, true, 7});
  SparseMatrix* raw = nullptr;
  ASSERT_EQ(SparseCreate(&raw, SparseThresholds{}, nullptr), 0);
  ReuseMatrixPtr m(raw);
  test::StampSystem(raw, complexSystem);
  ASSERT_EQ(SparsePreorder(raw), 0);
  ASSERT_EQ(SparseFactor(raw), 0);
  ASSERT_EQ(SparseFactor(raw), 0);
  EXPECT_EQ(raw->kept.reuses, 0);
}

}  // namespace
}  // namespace qv
