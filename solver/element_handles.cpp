#include "solver/element_handles.h"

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

void ElementHandleList::Clear() {
  blocks_.clear();
  head_ = tail_ = nullptr;
  count_ = 0;
  usedInBlock_ = kBlockSize;
  stepEnds_.clear();
  stepCounts_.clear();
  std::vector<double*>().swap(flatValues_);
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
  flatValues_.clear();  // made again from the complete list when asked for
}

double* const* ElementHandleList::StepValues(int step) {
  if (step < 0 || static_cast<std::size_t>(step) >= stepCounts_.size()) return nullptr;
  if (flatValues_.size() != static_cast<std::size_t>(count_)) {
    try {
      flatValues_.clear();
      flatValues_.reserve(static_cast<std::size_t>(count_));
      for (ElementHandle* h = head_; h; h = h->next) flatValues_.push_back(h->value);
    } catch (const std::bad_alloc&) {
      std::vector<double*>().swap(flatValues_);
      return nullptr;
    }
  }
  const std::int32_t first = step == 0 ? 0 : stepCounts_[static_cast<std::size_t>(step) - 1];
  return flatValues_.data() + first;
}

ElementHandle* ElementHandleList::CursorAfter(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= stepEnds_.size()) return head_;
  ElementHandle* end = stepEnds_[static_cast<std::size_t>(step)];
  return end ? end->next : head_;
}

}  // namespace qv
