// The solution vectors' real entries and complex halves: real runs copy the real entries
// only and never bring the complex halves into memory; zeroing clears everything.
#include <gtest/gtest.h>

#include <vector>

#include "core/state_registry.h"
#include "solver/newton.h"
#include "solver/solution_vectors.h"
#include "solver/solver_state.h"
#include "solver/transient_run.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

constexpr int kEquations = 20000;  // complex halves of 160 KB each

class SolutionVectorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SolverState& s = Solver();
    s.g_equationCount = kEquations;
    // The real length in bytes: 20003 entries of the 40002 in each vector, so a real copy covers
    // indices 0 to 20002 and the complex half starts at 20003.
    s.g_vectorBytes = (kEquations + 3) * static_cast<int>(sizeof(double));
    for (std::vector<double>* v : Vectors()) v->assign(2 * (kEquations + 1), 0.0);
  }
  void TearDown() override { ResetAllState(); }
  // Pointers, so that the loops over them change the solver's own vectors and not copies.
  static std::vector<std::vector<double>*> Vectors() {
    SolverState& s = Solver();
    return {&s.g_solution, &s.g_acceptedSolution, &s.g_priorAcceptedSolution, &s.g_previousSolution};
  }
};

TEST_F(SolutionVectorsTest, RealCopiesLeaveTheComplexHalves) {
  SolverState& s = Solver();
  const std::size_t real = kEquations + 3;
  ASSERT_EQ(RealSolutionLength(s.g_solution), real);
  for (std::size_t i = 0; i < s.g_solution.size(); ++i) {
    s.g_solution[i] = 1.0 + static_cast<double>(i);
    s.g_acceptedSolution[i] = -1.0;
  }
  CopyRealSolution(s.g_solution, s.g_acceptedSolution);
  // Checks both sides of the border: entry 20002 arrives as 20003.0, while entry 20003 keeps its
  // -1.0.
  for (std::size_t i = 0; i < s.g_acceptedSolution.size(); ++i)
    ASSERT_EQ(s.g_acceptedSolution[i], i < real ? 1.0 + static_cast<double>(i) : -1.0) << "entry " << i;

  // The state copies of the drivers: save, rotate, restore.
  SaveAcceptedState();
  EXPECT_EQ(s.g_previousSolution[kEquations], s.g_solution[kEquations]);
  // Still the 0.0 from SetUp, since the save stops before this entry.
  EXPECT_EQ(s.g_previousSolution[real], 0.0);
  s.g_solution[5] = 42.0;
  RotateAcceptedState();
  EXPECT_EQ(s.g_acceptedSolution[5], 42.0);
  // 6.0 is the accepted value from the first copy (1.0 + 5), so the rotation has to move it on
  // before 42.0 replaces it.
  EXPECT_EQ(s.g_priorAcceptedSolution[5], 6.0);
  s.g_solution[5] = 0.5;
  RestoreAcceptedState();
  EXPECT_EQ(s.g_solution[5], 42.0);
  EXPECT_EQ(s.g_solution[real], 1.0 + static_cast<double>(real));  // its own complex half
}

TEST_F(SolutionVectorsTest, VectorsOfOtherSizesBecomeWholeCopies) {
  // The target starts empty, so the copy has to size it as well as fill it.
  std::vector<double> from(10, 3.0), to;
  CopyRealSolution(from, to);
  EXPECT_EQ(to, from);
}

TEST_F(SolutionVectorsTest, ZeroingClearsTheComplexHalvesToo) {
  // One size is shorter than the real length, the other is the full 40002 entries.
  for (std::size_t size : {std::size_t{7}, std::size_t{2 * (kEquations + 1)}}) {
    std::vector<double> v(size, 9.0);
    ZeroSolutionVector(v);
    for (double x : v) ASSERT_EQ(x, 0.0);
  }
}

#if defined(__linux__)
TEST_F(SolutionVectorsTest, RealRunCopiesNeverBringTheComplexHalvesIntoMemory) {
  SolverState& s = Solver();
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // SetUp wrote to every entry, which brought the pages into memory; the count of 0 below needs
  // this zeroing to release them.
  for (std::vector<double>* v : Vectors()) ZeroSolutionVector(*v);
  for (int i = 0; i <= kEquations; ++i) s.g_solution[static_cast<std::size_t>(i)] = i;
  SaveAcceptedState();
  RotateAcceptedState();
  RestoreAcceptedState();
  for (std::vector<double>* v : Vectors()) {
    // The whole pages of the complex half, after the real entries.
    auto begin = reinterpret_cast<std::uintptr_t>(v->data() + kEquations + 3);
    auto end = reinterpret_cast<std::uintptr_t>(v->data() + v->size());
    // Rounding the start up and the end down drops pages shared with real entries or neighbouring
    // memory, and mincore needs an aligned start.
    begin = (begin + page - 1) / page * page;
    end = end / page * page;
    ASSERT_GT(end, begin);
    std::vector<unsigned char> present((end - begin) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, present.data()), 0);
    std::size_t resident = 0;
    // Only the lowest bit of each mincore flag tells whether the page is resident.
    for (unsigned char flag : present) resident += flag & 1;
    EXPECT_EQ(resident, 0u);
  }
  // Shows that the save really copied, so the zero counts don't come from copies that did nothing.
  EXPECT_EQ(s.g_previousSolution[kEquations], kEquations);
}
#endif

}  // namespace
}  // namespace qv
