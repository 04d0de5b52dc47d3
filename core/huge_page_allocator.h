#pragma once
// An allocator for large arrays read in random order (the hashed name indexes of a large
// netlist): an array of 2 MB or more is placed on huge-page boundaries and marked for huge
// pages where the system offers them, so that a look-up misses the address cache far less
// often. Smaller arrays come from operator new as usual.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/block_source_allocator.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

struct HugePageBlocks {
  static void* Acquire(std::size_t bytes) {
    if (!Large(bytes)) return ::operator new(bytes);
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* block = std::aligned_alloc(kHugePageBytes, rounded);
    if (!block) throw std::bad_alloc();
#if defined(__linux__)
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the array works the same
#endif
    return block;
  }
  static void Release(void* block, std::size_t bytes) noexcept {
    if (Large(bytes))
      std::free(block);
    else
      ::operator delete(block);
  }
  static bool Large(std::size_t bytes) { return bytes >= kHugePageBytes; }
};

template <class T>
using HugePageAllocator = BlockSourceAllocator<T, HugePageBlocks>;

}  // namespace qv
