#pragma once
// Internal to the sparse matrix package (users include solver/sparse_matrix.h).
// Large blocks for the sparse matrices: element blocks, the ordering's stores and the
// compact copy.
//
// Fresh memory costs the ordering more than the arithmetic done in it: every new page is a
// fault the kernel serves (on a 100x100 mesh the ordering touches some 30 MB, about 7 700
// pages), and the allocator hands large freed blocks back to the system. So a block given
// back is kept, up to a budget, for the next request of its size class: the next matrix
// of about the same size (the runs of a stepped analysis), the next ordering of a matrix.
//
// Blocks of less than kSmallestKept bytes come from the ordinary allocator unchanged. The
// kept blocks belong to the calling thread.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "core/block_source_allocator.h"

namespace qv::sparse_memory {

inline constexpr std::size_t kSmallestKept = 4 * 1024;
// What a thread may keep: enough for a 200x200 mesh's matrix and its ordering's stores
// (about 300 MB), so repeated runs of such a circuit find their pages touched.
inline constexpr std::size_t kKeptBudget = std::size_t{384} << 20;

// A block of at least `bytes` bytes (contents undefined); throws std::bad_alloc.
void* Acquire(std::size_t bytes);
// Gives back a block that Acquire returned for the same `bytes`.
void Release(void* block, std::size_t bytes) noexcept;
// The same for a block whose contents nobody reads again: when it is large (1 MB or
// more), its whole pages go back to the system first (the block stays kept; whoever
// takes it next touches fresh pages). For memory an ordering is done with while it
// still lays down more, so that the process's peak does not hold both.
void ReleaseDropped(void* block, std::size_t bytes) noexcept;
// The pages wholly inside [begin, begin + bytes) of a block of `blockBytes` go back to
// the system (their contents read as zeros afterwards) when the block is large, as above:
// for a block read once from its start, given back as its reader moves on.
void DropPages(void* begin, std::size_t bytes, std::size_t blockBytes) noexcept;
// For tests: when 0 or more, the number of further Acquire calls that succeed; the one
// after them throws std::bad_alloc, as when the system has no memory left. Then the count
// goes back to -1 (no more failures), or, with g_acquireFailureLasts, every later call
// fails as well until the count is set to -1. g_acquireFailures counts the calls refused.
extern int g_acquiresBeforeFailure;
extern bool g_acquireFailureLasts;
extern int g_acquireFailures;

// ReleaseKept and KeptBytes, which users of the matrices call, are in sparse_matrix.h.

// The blocks of Acquire and Release as an allocator's source.
struct KeptBlocks {
  static void* Acquire(std::size_t bytes) { return sparse_memory::Acquire(bytes); }
  static void Release(void* block, std::size_t bytes) noexcept { sparse_memory::Release(block, bytes); }
};

// std allocator over Acquire and Release, for the vectors of the compact copy.
template <class T>
using Allocator = BlockSourceAllocator<T, KeptBlocks>;

// Vector whose storage comes from Acquire.
template <class T>
using Vector = std::vector<T, Allocator<T>>;

// The same allocator, but resize() leaves new plain values unwritten: for arrays whose
// every entry is written next, so that their pages are touched as they are written, not
// all at once by zeroing.
template <class T>
struct UnwrittenAllocator : Allocator<T> {
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  UnwrittenAllocator() = default;
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) ::new (static_cast<void*>(place)) U;
    else ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using UnwrittenVector = std::vector<T, UnwrittenAllocator<T>>;

}  // namespace qv::sparse_memory
