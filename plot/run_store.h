#pragma once
// The run store of a plot document: every accepted point of the last run, kept per data
// column in blocks of 4096 values, and the table of run branches (one record per
// temperature, stepping case, Monte Carlo case or DC curve). Plot panels own their point
// indices and branch ranges; the store only holds the values. Everything stays in
// memory, within a budget: a store that cannot grow (memory ran out, or the budget is
// spent) marks itself failed and stores nothing more; the run then ends with 15002.
#include <array>
#include <memory>
#include <vector>

#include "core/message_id.h"

namespace qv {

inline constexpr int kRunStoreBlockValues = 4096;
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
  // Starts a store of the given columns (the first block of each is made at once);
  // 0, or 15002 with the store failed.
  MessageId Begin(int columnCount);
  // Drops every value, column and branch; the store is no longer running.
  void Free();
  // Drops the branch table; the columns keep their blocks for the next run.
  void ClearBranches() { branches.clear(); }

  bool Running() const { return running_; }
  bool Failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  // The slot of a value, its block made when missing; null when the store cannot give it
  // (not running, failed, no such column, or memory ran out: the store then fails).
  double* Slot(int column, int index);
  // The stored value's address; null when nothing is stored there.
  const double* Find(int column, int index) const;

  std::vector<BranchRecord> branches;

  // The most memory one store's values may take (2 GiB); tests lower it.
  static inline std::size_t budgetBytes = std::size_t{2} << 30;

 private:
  std::unique_ptr<double[]> NewBlock();
  std::size_t blockCount_ = 0;
  std::vector<std::vector<std::unique_ptr<double[]>>> columns_;
  bool running_ = false;
  bool failed_ = false;
};

}  // namespace qv
