#include "solver/element_handles.h"

#include <atomic>
#include <new>

namespace qv {

ElementHandle* ElementHandleList::NewNode() {
  if (usedInBlock_ == kBlockSize) {
    try {
      blocks_.emplace_back(new ElementHandle[kBlockSize]);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    usedInBlock_ = 0;
  }
  ElementHandle* node = &blocks_.back()[usedInBlock_++];
  *node = ElementHandle{nullptr, nullptr};
  if (tail_) tail_->next = node; else head_ = node;
  tail_ = node;
  ++count_;
  return node;
}

std::uint64_t ElementHandleList::NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void ElementHandleList::Clear() {
  serial_ = NextSerial();
  blocks_.clear();
  head_ = tail_ = nullptr;
  count_ = 0;
  usedInBlock_ = kBlockSize;
  stepEnds_.clear();
  stepCounts_.clear();
  std::vector<std::vector<double*>>().swap(stepValues_);
  resistorConstants.Clear();
  capacitorTable.Clear();
  matrixLoadRecorded = false;
}

void ElementHandleList::MarkStep(int step) {
  if (step < 0) return;
  if (static_cast<std::size_t>(step) >= stepEnds_.size()) {
    stepEnds_.resize(static_cast<std::size_t>(step) + 1, nullptr);
    stepCounts_.resize(static_cast<std::size_t>(step) + 1, 0);
  }
  stepEnds_[static_cast<std::size_t>(step)] = tail_;
  stepCounts_[static_cast<std::size_t>(step)] = count_;
  stepValues_.clear();  // made again from the complete list when asked for
}

double* const* ElementHandleList::StepValues(int step) {
  if (step < 0 || static_cast<std::size_t>(step) >= stepCounts_.size()) return nullptr;
  const std::size_t k = static_cast<std::size_t>(step);
  const std::int32_t first = step == 0 ? 0 : stepCounts_[k - 1];
  const std::int32_t count = stepCounts_[k] - first;
  if (count <= 0) return nullptr;
  try {
    if (stepValues_.size() <= k) stepValues_.resize(k + 1);
    std::vector<double*>& values = stepValues_[k];
    if (values.size() != static_cast<std::size_t>(count)) {
      // Only the step's own handles: a large circuit's other steps hold most of them.
      values.clear();
      values.reserve(static_cast<std::size_t>(count));
      ElementHandle* h = CursorAfter(step - 1);
      for (std::int32_t i = 0; i < count && h; ++i, h = h->next) values.push_back(h->value);
    }
    return values.data();
  } catch (const std::bad_alloc&) {
    std::vector<std::vector<double*>>().swap(stepValues_);
    return nullptr;
  }
}

ElementHandle* ElementHandleList::CursorAfter(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= stepEnds_.size()) return head_;
  ElementHandle* end = stepEnds_[static_cast<std::size_t>(step)];
  return end ? end->next : head_;
}

}  // namespace qv
