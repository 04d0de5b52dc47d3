#include "core/node_pool_allocator.h"

#include <algorithm>

#include "core/prefault.h"

namespace qv::node_pool {

namespace {
// Blocks grow from 16 nodes to about this many bytes.
constexpr std::size_t kLargestBlockBytes = std::size_t{1} << 20;
// A pool that holds this much already (a netlist of some 20 000 parts) asks for its fresh
// pages a window at a time (core/prefault.h).
constexpr std::size_t kPrefaultAfterBytes = std::size_t{4} << 20;
}  // namespace

Pool::Pool(std::size_t nodeSize, std::size_t alignment) : nodeSize_(nodeSize), alignment_(alignment) {}

void Pool::AddBlock() {
  const std::size_t bytes = nextBlockNodes_ * nodeSize_;
  char* block = static_cast<char*>(::operator new(bytes, std::align_val_t(alignment_)));
  carve_ = block;
  carveEnd_ = block + bytes;
  blockBytes_ += bytes;
  if (bytes * 2 <= kLargestBlockBytes) nextBlockNodes_ *= 2;
}

void* Pool::Take() {
  if (free_) {
    FreeNode* node = free_;
    free_ = node->next;
    return node;
  }
  if (carveEnd_ - carve_ < static_cast<std::ptrdiff_t>(nodeSize_)) AddBlock();
  if (blockBytes_ >= kPrefaultAfterBytes) PrefaultCarving(carve_, nodeSize_, carveEnd_);
  void* node = carve_;
  carve_ += nodeSize_;
  return node;
}

}  // namespace qv::node_pool
