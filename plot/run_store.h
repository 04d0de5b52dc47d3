#pragma once
// The run store of a plot document: every accepted point of the last run, kept per data
// column in blocks of 512 values, and the table of run branches (one record per
// temperature, stepping case, Monte Carlo case or DC curve). Plot panels own their point
// indices and branch ranges; the store only holds the values.
//
// Blocks live in memory up to a memory budget; past it every new block goes to the
// store's page file (a new file with a unique name in the user's temporary folder, made
// at the first page-out and removed when the store is freed or destroyed), and each
// column keeps its two most recently used file blocks in memory. A pointer the store
// hands out stays valid until two other blocks of the same column have been used. The
// values of memory and file together stay within a total budget: a store that cannot grow
// (the budget is spent, memory ran out, or the page file cannot be made or written) marks
// itself failed and stores nothing more; the run then ends with its failure message.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

// Small blocks: a store of many columns (thousands of printed expressions) holds about
// as much memory as its values, not a large block per column.
inline constexpr int kRunStoreBlockValues = 512;
inline constexpr int kBranchSteppingValues = 21;  // 20 entries and the distortion amplitude

// One run branch, in run order.
struct BranchRecord {
  int monteCarloCase = 0;
  double temperature = 0.0;
  std::array<double, kBranchSteppingValues> steppingValues{};
  std::array<int, kBranchSteppingValues> steppingTextIndex{};
  double dcSource2 = 0.0;  // value of the second DC sweep variable
};

class RunStore {
 public:
  RunStore() = default;
  ~RunStore();
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  // Starts a store of the given columns (the first block of each is made at once);
  // 0, or 15002 with the store failed.
  MessageId Begin(int columnCount);
  // Drops every value, column and branch and removes the page file; the store is no
  // longer running.
  void Free();
  // Drops the branch table; the columns keep their blocks for the next run.
  void ClearBranches() { branches.clear(); }

  bool Running() const { return running_; }
  bool Failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }
  // Why the store failed: 15002 (no room) or the page file's error.
  MessageId Failure() const { return failure_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  // The slot of a value, its block made when missing; null when the store cannot give it
  // (not running, failed, no such column, or no room: the store then fails).
  double* Slot(int column, int index);
  // The stored value's address; null when nothing is stored there.
  const double* Find(int column, int index) const;

  // Test seams: the bytes of values held in memory now (in-memory blocks and cached file
  // blocks), and the page file's path (empty while nothing was paged out).
  std::size_t MemoryBytes() const;
  const std::string& PageFilePath() const { return pagePath_; }

  std::vector<BranchRecord> branches;

  // The most values (memory and page file together) one store may take: 2 GiB.
  static inline std::size_t budgetBytes = std::size_t{2} << 30;
  // The most memory the in-memory blocks of one store may take before it pages: 64 MiB.
  static inline std::size_t memoryBudgetBytes = std::size_t{64} << 20;

  // The name the page file is made from ("graph8.tmp" for the 2D analysis document).
  std::string pageFileName = "graph8.tmp";

 private:
  struct Block {
    std::unique_ptr<double[]> memory;  // an in-memory block
    std::int64_t slot = -1;            // a file block: its slot in the page file
  };
  // A file block held in memory.
  struct CachedBlock {
    std::int64_t slot = -1;
    bool dirty = false;
    std::unique_ptr<double[]> values;
  };
  struct Column {
    std::vector<Block> blocks;
    CachedBlock cache[2];
    int lastUsed = 0;  // the cache entry used last
  };

  bool MakeBlock(Column& column);
  double* FileBlock(Column& column, std::int64_t slot) const;
  bool WriteBack(CachedBlock& entry) const;
  bool OpenPageFile();
  void Fail(MessageId why) const;

  std::vector<Column> columns_;
  std::size_t memoryBlocks_ = 0;
  std::int64_t fileSlots_ = 0;
  mutable std::vector<bool> slotWritten_;
  mutable std::FILE* pageFile_ = nullptr;
  mutable bool pageFileBroken_ = false;  // a read or write of the page file failed
  std::string pagePath_;
  bool running_ = false;
  mutable bool failed_ = false;
  mutable MessageId failure_ = kMsgOk;
};

}  // namespace qv
