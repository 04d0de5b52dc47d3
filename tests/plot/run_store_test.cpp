// The run store pages its blocks to a file of its own once its memory budget is spent:
// ten million points stay readable within the stated memory, the page file has a unique
// name in the temporary folder (never a file or link already there) and is removed when
// the store is freed; a store out of room or without a page file fails with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_base.h"
#include "plot/run_store.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class RunStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TEMP");
    savedTemp = old ? old : "";
    hadTemp = old != nullptr;
    temp = home.path() / "tmp";
    fs::create_directories(temp);
    ::setenv("TEMP", temp.c_str(), 1);
  }
  void TearDown() override {
    RunStore::memoryBudgetBytes = kMemoryBudget;
    RunStore::budgetBytes = kBudget;
    if (hadTemp) ::setenv("TEMP", savedTemp.c_str(), 1);
    else ::unsetenv("TEMP");
  }
  static std::size_t FilesIn(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
  }
  const std::size_t kMemoryBudget = RunStore::memoryBudgetBytes;
  const std::size_t kBudget = RunStore::budgetBytes;
  test::TempHome home;
  fs::path temp;
  std::string savedTemp;
  bool hadTemp = false;
};

TEST_F(RunStoreTest, TenMillionPointsPageWithinTheMemoryBudget) {
  constexpr int kPoints = 10'000'000;
  constexpr std::size_t kBlockBytes = kRunStoreBlockValues * sizeof(double);
  RunStore::memoryBudgetBytes = std::size_t{8} << 20;  // 256 blocks in memory
  RunStore store;
  ASSERT_EQ(store.Begin(2), kMsgOk);
  for (int i = 0; i < kPoints; ++i) {
    double* x = store.Slot(0, i);
    double* y = store.Slot(1, i);
    ASSERT_NE(x, nullptr) << i;
    ASSERT_NE(y, nullptr) << i;
    *x = i;
    *y = -0.5 * i;
  }
  // The bound: the in-memory blocks and two cached file blocks per column.
  EXPECT_LE(store.MemoryBytes(), RunStore::memoryBudgetBytes + 4 * kBlockBytes);
  ASSERT_FALSE(store.PageFilePath().empty());
  EXPECT_EQ(fs::path(store.PageFilePath()).parent_path(), temp);
  EXPECT_GT(fs::file_size(store.PageFilePath()), std::uintmax_t{100} << 20);
  // Every point reads back, across block ends and in an order that reloads blocks.
  for (int i = 0; i < kPoints; i += 997) {
    ASSERT_EQ(*store.Find(0, i), i);
    ASSERT_EQ(*store.Find(1, i), -0.5 * i);
  }
  for (int i : {4095, 4096, kPoints - 1, 0, 8'000'000, 4097})
    EXPECT_EQ(*store.Find(1, i), -0.5 * i) << i;
  EXPECT_EQ(store.Find(0, kPoints + kRunStoreBlockValues), nullptr);
  EXPECT_LE(store.MemoryBytes(), RunStore::memoryBudgetBytes + 4 * kBlockBytes);
  const std::string path = store.PageFilePath();
  store.Free();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(FilesIn(temp), 0u);
}

TEST_F(RunStoreTest, PageFilesAreNewFilesOfTheirOwnAndGoWithTheStore) {
  RunStore::memoryBudgetBytes = 0;  // every block pages
  // A file and a link already in the folder under the plain name stay untouched.
  std::ofstream(temp / "graph8.tmp") << "someone else's";
  fs::create_symlink(home.path() / "target", temp / "graph8-link.tmp");
  std::string firstPath;
  {
    RunStore a, b;
    ASSERT_EQ(a.Begin(1), kMsgOk);
    ASSERT_EQ(b.Begin(1), kMsgOk);
    *a.Slot(0, 5) = 1.5;
    *b.Slot(0, 5) = 2.5;
    *a.Slot(0, 50'000) = 3.5;  // another block: the first one is written out
    EXPECT_EQ(*a.Find(0, 5), 1.5);
    EXPECT_EQ(*b.Find(0, 5), 2.5);
    EXPECT_EQ(*a.Find(0, 6), 0.0);
    EXPECT_NE(a.PageFilePath(), b.PageFilePath());
    firstPath = a.PageFilePath();
    EXPECT_TRUE(fs::exists(firstPath));
  }
  // The stores' destructors removed their files, nothing else.
  EXPECT_FALSE(fs::exists(firstPath));
  EXPECT_EQ(FilesIn(temp), 2u);
  EXPECT_FALSE(fs::exists(home.path() / "target"));
  std::ifstream in(temp / "graph8.tmp");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "someone else's");
}

TEST_F(RunStoreTest, AStoreWithoutRoomOrPageFileFailsWithItsReason) {
  RunStore::memoryBudgetBytes = 0;
  RunStore::budgetBytes = 3 * kRunStoreBlockValues * sizeof(double);
  {
    RunStore store;
    ASSERT_EQ(store.Begin(1), kMsgOk);
    EXPECT_NE(store.Slot(0, 3 * kRunStoreBlockValues - 1), nullptr);
    EXPECT_EQ(store.Slot(0, 3 * kRunStoreBlockValues), nullptr);
    EXPECT_TRUE(store.Failed());
    EXPECT_EQ(store.Failure(), kMsgOutOfMemory);
    // What was stored stays readable.
    EXPECT_NE(store.Find(0, 10), nullptr);
  }
  RunStore::budgetBytes = kBudget;
  ::setenv("TEMP", (temp / "missing").c_str(), 1);
  RunStore store;
  EXPECT_EQ(store.Begin(1), ErrnoValueToMessageId(ENOENT));
  EXPECT_TRUE(store.Failed());
  EXPECT_EQ(store.Slot(0, 0), nullptr);
}

}  // namespace
}  // namespace qv
