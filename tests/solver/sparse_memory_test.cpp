#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/state_registry.h"
#include "solver/sparse_internal.h"
#include "solver/sparse_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

class SparseMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { sparse_memory::ReleaseKept(); }
  void TearDown() override { sparse_memory::ReleaseKept(); }
};

TEST_F(SparseMemoryTest, ABlockGivenBackServesTheNextRequestOfItsSizeClass) {
  const std::size_t bytes = 300 * 1024;
  void* first = sparse_memory::Acquire(bytes);
  std::memset(first, 1, bytes);  // the whole block is usable
  sparse_memory::Release(first, bytes);
  EXPECT_GE(sparse_memory::KeptBytes(), bytes);
  // A slightly larger request of the same class gets the same block back, whole.
  void* second = sparse_memory::Acquire(bytes + 1000);
  EXPECT_EQ(second, first);
  std::memset(second, 2, bytes + 1000);
  EXPECT_EQ(sparse_memory::KeptBytes(), 0u);
  // A request of another class does not.
  void* other = sparse_memory::Acquire(2 * bytes);
  EXPECT_NE(other, second);
  sparse_memory::Release(second, bytes + 1000);
  sparse_memory::Release(other, 2 * bytes);
  sparse_memory::ReleaseKept();
  EXPECT_EQ(sparse_memory::KeptBytes(), 0u);
}

// A large request that no kept block of its class serves takes a kept larger one (its
// pages are resident already) within four times its size, never a far larger one; given
// back, the block is kept under its own size and serves its own class again.
TEST_F(SparseMemoryTest, ALargeRequestBorrowsAKeptLargerBlockWithinFourTimesItsSize) {
  const std::size_t mb = std::size_t{1} << 20;
  struct Case {
    std::size_t kept, asked;
    bool borrowed;
  };
  const Case cases[] = {
      {8 * mb, 3 * mb, true},    // larger, within four times
      {8 * mb, 2 * mb, true},    // exactly four times
      {16 * mb, 3 * mb, false},  // more than four times larger
      {4 * mb, 6 * mb, false},   // smaller
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kept / mb << " MB kept, " << c.asked / mb << " MB asked");
    char* large = static_cast<char*>(sparse_memory::Acquire(c.kept));
    std::memset(large, 1, c.kept);
    sparse_memory::Release(large, c.kept);
    const std::size_t keptBefore = sparse_memory::KeptBytes();
    char* asked = static_cast<char*>(sparse_memory::Acquire(c.asked));
    std::memset(asked, 2, c.asked);  // the whole request is usable
    EXPECT_EQ(asked == large, c.borrowed);
    EXPECT_EQ(sparse_memory::KeptBytes(), c.borrowed ? 0u : keptBefore);
    sparse_memory::Release(asked, c.asked);
    if (c.borrowed) {
      EXPECT_EQ(sparse_memory::KeptBytes(), keptBefore) << "kept under its own size";
      void* again = sparse_memory::Acquire(c.kept);
      EXPECT_EQ(again, large);
      std::memset(again, 3, c.kept);
      sparse_memory::Release(again, c.kept);
    }
    sparse_memory::ReleaseKept();
    EXPECT_EQ(sparse_memory::KeptBytes(), 0u);
  }
}

TEST_F(SparseMemoryTest, SmallBlocksAreNotKeptAndTheKeptBytesStayWithinTheBudget) {
  void* small = sparse_memory::Acquire(100);
  sparse_memory::Release(small, 100);
  EXPECT_EQ(sparse_memory::KeptBytes(), 0u);
  // Give back far more than the budget: what is kept stays bounded.
  std::vector<void*> blocks;
  const std::size_t bytes = 16u << 20;
  for (std::size_t i = 0; i < 2 * sparse_memory::kKeptBudget / bytes; ++i) blocks.push_back(sparse_memory::Acquire(bytes));
  for (void* block : blocks) sparse_memory::Release(block, bytes);
  EXPECT_GT(sparse_memory::KeptBytes(), 0u);
  EXPECT_LE(sparse_memory::KeptBytes(), sparse_memory::kKeptBudget);
}

// Blocks below 2 MB share slabs: a slab stays while any block cut from it is in use.
TEST_F(SparseMemoryTest, SlabsStayWhileABlockCutFromThemIsInUse) {
  const std::size_t bytes = 100 * 1024;
  char* a = static_cast<char*>(sparse_memory::Acquire(bytes));
  char* b = static_cast<char*>(sparse_memory::Acquire(bytes));
  std::memset(a, 1, bytes);
  std::memset(b, 2, bytes);
  sparse_memory::Release(a, bytes);
  sparse_memory::ReleaseKept();
  EXPECT_GE(sparse_memory::KeptBytes(), bytes) << "b still uses the slab";
  std::memset(b, 3, bytes);  // still mapped
  EXPECT_EQ(b[bytes - 1], 3);
  sparse_memory::Release(b, bytes);
  sparse_memory::ReleaseKept();
  EXPECT_EQ(sparse_memory::KeptBytes(), 0u);
}

#if defined(__linux__)
// Resident pages of [begin, begin + bytes), whole pages only.
std::size_t ResidentPages(const char* begin, std::size_t bytes) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
  if (end <= first) return 0;
  std::vector<unsigned char> flags((end - first) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(first), end - first, flags.data()), 0);
  std::size_t resident = 0;
  for (unsigned char f : flags) resident += f & 1;
  return resident;
}

// A block given back as dropped leaves the process's resident memory when it is large,
// while the blocks beside it in its slab keep every byte (its first and last pages are
// shared with them); it stays kept and serves its class again.
TEST_F(SparseMemoryTest, ADroppedLargeBlockGivesItsPagesBackAndSparesItsNeighbours) {
  const std::size_t kb = 1024;
  struct Case {
    const char* name;
    std::size_t bytes;
    bool dropped;
  };
  const Case cases[] = {
      {"cut from a slab, 1 MB", 1024 * kb, true},
      {"a mapping of its own, 3 MB", 3072 * kb, true},
      {"small, 600 kB", 600 * kb, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 5 kB neighbours, so that the block starts and ends inside a page.
    const std::size_t side = 5 * kb;
    char* before = static_cast<char*>(sparse_memory::Acquire(side));
    char* block = static_cast<char*>(sparse_memory::Acquire(c.bytes));
    char* after = static_cast<char*>(sparse_memory::Acquire(side));
    std::memset(before, 7, side);
    std::memset(block, 1, c.bytes);
    std::memset(after, 9, side);
    const std::size_t residentBefore = ResidentPages(block, c.bytes);
    EXPECT_GT(residentBefore, 0u);
    sparse_memory::ReleaseDropped(block, c.bytes);
    EXPECT_EQ(ResidentPages(block, c.bytes), c.dropped ? 0u : residentBefore);
    EXPECT_GE(sparse_memory::KeptBytes(), c.bytes) << "kept for its class";
    for (std::size_t i = 0; i < side; ++i) {
      ASSERT_EQ(before[i], 7) << i;
      ASSERT_EQ(after[i], 9) << i;
    }
    char* again = static_cast<char*>(sparse_memory::Acquire(c.bytes));
    EXPECT_EQ(again, block);
    std::memset(again, 2, c.bytes);  // usable whole
    EXPECT_EQ(again[c.bytes - 1], 2);
    sparse_memory::Release(again, c.bytes);
    sparse_memory::Release(before, side);
    sparse_memory::Release(after, side);
    sparse_memory::ReleaseKept();
  }
}
#endif

// A matrix ordered again after an identical one was destroyed reuses its memory and gets
// the same result.
TEST_F(SparseMemoryTest, ASecondMatrixOrdersTheSameInReusedMemory) {
  ResetAllState();
  auto build = [](std::vector<double>* solution) {
    SparseMatrix* m = nullptr;
    EXPECT_EQ(SparseCreate(&m, SparseThresholds{}, nullptr), 0);
    const int side = 40, n = side * side;
    auto id = [side](int r, int c) { return r * side + c + 1; };
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) {
        *SparseGetElement(m, id(r, c), id(r, c)) += 4.0 + 0.001 * id(r, c);
        if (c + 1 < side) *SparseGetElement(m, id(r, c), id(r, c + 1)) -= 1.0;
        if (c > 0) *SparseGetElement(m, id(r, c), id(r, c - 1)) -= 1.0;
        if (r + 1 < side) *SparseGetElement(m, id(r, c), id(r + 1, c)) -= 1.0;
        if (r > 0) *SparseGetElement(m, id(r, c), id(r - 1, c)) -= 1.0;
      }
    EXPECT_EQ(SparseFactorWithGmin(m, 0.0), 0);
    std::vector<double> rhs(n + 1, 1.0);
    solution->assign(n + 1, 0.0);
    SparseSolve(m, rhs.data(), solution->data());
    SparseDestroy(m);
  };
  std::vector<double> first, second;
  build(&first);
  const std::size_t kept = sparse_memory::KeptBytes();
  EXPECT_GT(kept, 0u) << "the destroyed matrix gave its blocks back";
  build(&second);
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace qv
