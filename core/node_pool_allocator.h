#pragma once
// An allocator for node containers (std::list): each node is carved from a block shared by
// all nodes of its size, and a node given back is kept on a free list for the next one.
// A circuit of a million parts then makes a few hundred block allocations instead of
// millions of small ones, saves the heap's per-allocation overhead, and lays out the
// nodes of a list in the order they were made. Requests for more than one object go to
// the ordinary heap. Blocks are kept for the program's lifetime (the nodes of the next
// compile reuse them); the pools never shrink. Single-threaded, as the engine is.
#include <cstddef>
#include <memory>
#include <new>

namespace qv {

namespace node_pool {

// The nodes of one size and alignment.
class Pool {
 public:
  Pool(std::size_t nodeSize, std::size_t alignment);
  void* Take();  // throws std::bad_alloc
  void Give(void* node) {
    auto* free = static_cast<FreeNode*>(node);
    free->next = free_;
    free_ = free;
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  void AddBlock();

  std::size_t nodeSize_;
  std::size_t alignment_;
  FreeNode* free_ = nullptr;
  char* carve_ = nullptr;  // the unused rest of the newest block
  char* carveEnd_ = nullptr;
  std::size_t nextBlockNodes_ = 16;
  std::size_t blockBytes_ = 0;
};

// The pool of one node size; made on first use and never destroyed, so that containers
// destroyed at program exit can still give their nodes back.
template <std::size_t Size, std::size_t Alignment>
Pool& PoolFor() {
  static Pool* pool = new Pool(Size, Alignment);
  return *pool;
}

}  // namespace node_pool

template <typename T>
class NodePoolAllocator {
 public:
  using value_type = T;

  NodePoolAllocator() noexcept = default;
  template <typename U>
  NodePoolAllocator(const NodePoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1) return static_cast<T*>(Pool().Take());
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1)
      Pool().Give(p);
    else
      std::allocator<T>().deallocate(p, n);
  }

  template <typename U>
  bool operator==(const NodePoolAllocator<U>&) const noexcept {
    return true;
  }

 private:
  // A free node holds the free list's link: at least a pointer's size and alignment.
  static constexpr std::size_t kAlignment = alignof(T) < alignof(void*) ? alignof(void*) : alignof(T);
  static constexpr std::size_t kRawSize = sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T);
  static constexpr std::size_t kSize = (kRawSize + kAlignment - 1) / kAlignment * kAlignment;
  static node_pool::Pool& Pool() { return node_pool::PoolFor<kSize, kAlignment>(); }
};

}  // namespace qv
