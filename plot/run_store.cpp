#include "plot/run_store.h"

#include <new>

namespace qv {

std::unique_ptr<double[]> RunStore::NewBlock() {
  if ((blockCount_ + 1) * kRunStoreBlockValues * sizeof(double) > budgetBytes) return nullptr;
  std::unique_ptr<double[]> block(new (std::nothrow) double[kRunStoreBlockValues]());
  if (block) ++blockCount_;
  return block;
}

MessageId RunStore::Begin(int columnCount) {
  Free();
  running_ = true;
  try {
    columns_.resize(static_cast<std::size_t>(columnCount > 0 ? columnCount : 0));
    for (auto& column : columns_) {
      column.push_back(NewBlock());
      if (!column.back()) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

void RunStore::Free() {
  columns_.clear();
  blockCount_ = 0;
  branches.clear();
  running_ = false;
  failed_ = false;
}

double* RunStore::Slot(int column, int index) {
  if (!running_ || failed_ || column < 0 || column >= ColumnCount() || index < 0) return nullptr;
  auto& blocks = columns_[static_cast<std::size_t>(column)];
  const std::size_t block = static_cast<std::size_t>(index / kRunStoreBlockValues);
  try {
    while (blocks.size() <= block) {
      blocks.push_back(NewBlock());
      if (!blocks.back()) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc&) {
    if (!blocks.empty() && !blocks.back()) blocks.pop_back();
    failed_ = true;
    return nullptr;
  }
  return &blocks[block][static_cast<std::size_t>(index % kRunStoreBlockValues)];
}

const double* RunStore::Find(int column, int index) const {
  if (column < 0 || column >= ColumnCount() || index < 0) return nullptr;
  const auto& blocks = columns_[static_cast<std::size_t>(column)];
  const std::size_t block = static_cast<std::size_t>(index / kRunStoreBlockValues);
  if (block >= blocks.size()) return nullptr;
  return &blocks[block][static_cast<std::size_t>(index % kRunStoreBlockValues)];
}

}  // namespace qv
