#include "solver/element_handles.h"

#include <atomic>
#include <limits>

namespace qv {

ElementHandle* ElementHandleList::NewNode() {
  if (count_ == capacity_) {
    if (capacity_ > std::numeric_limits<std::int32_t>::max() / 2) return nullptr;
    const std::int32_t capacity = capacity_ < 512 ? 512 : 2 * capacity_;
    void* grown = std::realloc(handles_.get(), static_cast<std::size_t>(capacity) * sizeof(ElementHandle));
    if (!grown) return nullptr;
    (void)handles_.release();
    handles_.reset(static_cast<ElementHandle*>(grown));
    capacity_ = capacity;
  }
  ElementHandle* node = handles_.get() + count_++;
  node->value = nullptr;
  return node;
}

std::uint64_t ElementHandleList::NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void ElementHandleList::Clear() {
  serial_ = NextSerial();
  handles_.reset();
  count_ = capacity_ = 0;
  stepCounts_.clear();
  resistorConstants.Clear();
  capacitorTable.Clear();
  matrixLoadRecorded = false;
}

void ElementHandleList::MarkStep(int step) {
  if (step < 0) return;
  if (static_cast<std::size_t>(step) >= stepCounts_.size())
    stepCounts_.resize(static_cast<std::size_t>(step) + 1, 0);
  stepCounts_[static_cast<std::size_t>(step)] = count_;
}

const ElementHandle* ElementHandleList::StepValues(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= stepCounts_.size()) return nullptr;
  const ElementHandle* first = CursorAfter(step - 1);
  return first != CursorAfter(step) ? first : nullptr;
}

ElementHandle* ElementHandleList::CursorAfter(int step) const {
  if (step < 0 || static_cast<std::size_t>(step) >= stepCounts_.size()) return head();
  return handles_.get() + stepCounts_[static_cast<std::size_t>(step)];
}

}  // namespace qv
