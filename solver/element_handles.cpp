#include "solver/element_handles.h"

#include <new>

namespace qv {

ElementHandle* ElementHandleList::NewNode(std::int32_t tag) {
  if (usedInBlock_ == kBlockSize) {
    try {
      blocks_.emplace_back(new ElementHandle[kBlockSize]);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    usedInBlock_ = 0;
  }
  ElementHandle* node = &blocks_.back()[usedInBlock_++];
  *node = ElementHandle{nullptr, tail_, tag, nullptr};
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
}

}  // namespace qv
