// Kept blocks of the sparse matrices, by size class.
#include "solver/sparse_memory.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "solver/sparse_matrix.h"  // ReleaseKept, KeptBytes

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv::sparse_memory {

namespace {


// Sizes are rounded up to a class: a quarter of the highest power of two below them, so a
// kept block serves every request of its class and wastes less than a quarter.
std::size_t SizeClass(std::size_t bytes) {
  std::size_t power = kSmallestKept;
  while (power <= bytes / 2) power *= 2;
  const std::size_t step = power / 4;
  return (bytes + step - 1) / step * step;
}

// Blocks of kMapped bytes or more have a mapping of their own, which goes back to the
// system when the block is freed. They are not marked for huge pages: a huge page is
// zeroed and resident whole at its first touch, while an ordering leaves much of its
// reserved room untouched (whole process, huge pages against small ones: 100x100 mesh
// operating point 110 MB against 96 MB, 10 000-section RC ladder 63 MB against 48 MB, with
// no slower ordering).
constexpr std::size_t kMapped = std::size_t{2} << 20;

bool Mapped(std::size_t bytes) {
#if defined(__linux__)
  return bytes >= kMapped;
#else
  (void)bytes;
  return false;
#endif
}

void* Fresh(std::size_t bytes) {
#if defined(__linux__)
  if (Mapped(bytes)) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
  }
#endif
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void Free(void* block, std::size_t bytes) noexcept {
#if defined(__linux__)
  if (Mapped(bytes)) {
    munmap(block, bytes);
    return;
  }
#endif
  std::free(block);
}

// Set once the thread's kept blocks are gone (at thread exit): blocks given back later,
// by objects destroyed after them, are freed at once (or, if cut from a slab, left).
thread_local bool t_keptGone = false;

// Blocks of less than kMapped bytes (element blocks, most of all) are cut from slabs of
// kMapped bytes, so that thousands of them cost a few mappings. A block cut from a slab is
// never freed on its own: given back it is kept for its class, and the slabs go back to the
// system together, once no block cut from them is in use and more than the budget is kept.
struct Kept {
  std::map<std::size_t, std::vector<void*>> bySize;
  // Mapped blocks handed out for a request of a smaller class, with their own class.
  std::map<void*, std::size_t> lent;
  std::size_t bytes = 0;
  std::vector<void*> slabs;
  char* slabNext = nullptr;
  std::size_t slabLeft = 0;
  long cutBlocksInUse = 0;

  void* Cut(std::size_t size) {
    if (slabLeft < size) {
      slabs.reserve(slabs.size() + 1);
      void* slab = Fresh(kMapped);
      slabs.push_back(slab);
      slabNext = static_cast<char*>(slab);
      slabLeft = kMapped;
    }
    void* block = slabNext;
    slabNext += size;
    slabLeft -= size;
    return block;
  }
  void FreeSlabsWhenIdle() noexcept {
    if (cutBlocksInUse != 0) return;
    for (auto it = bySize.begin(); it != bySize.end();) {
      if (it->first >= kMapped) {
        ++it;
        continue;
      }
      bytes -= it->first * it->second.size();
      it = bySize.erase(it);
    }
    for (void* slab : slabs) Free(slab, kMapped);
    slabs.clear();
    slabNext = nullptr;
    slabLeft = 0;
  }
  void Clear() noexcept {
    for (auto it = bySize.begin(); it != bySize.end();) {
      if (it->first < kMapped) {
        ++it;
        continue;
      }
      for (void* block : it->second) Free(block, it->first);
      bytes -= it->first * it->second.size();
      it = bySize.erase(it);
    }
    FreeSlabsWhenIdle();
  }
  ~Kept() {
    Clear();
    t_keptGone = true;
  }
};

// A kept mapped block of a larger class (at most kLendRatio times the size) for a request
// that no kept block of its own class serves, or null. Its pages are resident already,
// where a fresh mapping would add to them: the end of an ordering gives back the active
// pools and then asks for its sorting arrays and the factors' compact copy, all of other
// sizes.
constexpr std::size_t kLendRatio = 4;

void* LendLarger(Kept& kept, std::size_t size) noexcept {
  for (auto it = kept.bySize.upper_bound(size); it != kept.bySize.end() && it->first <= kLendRatio * size; ++it) {
    if (it->second.empty()) continue;
    void* block = it->second.back();
    try {
      kept.lent.emplace(block, it->first);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    it->second.pop_back();
    kept.bytes -= it->first;
    return block;
  }
  return nullptr;
}

Kept& ThreadKept() {
  thread_local Kept kept;
  return kept;
}

}  // namespace

int g_acquiresBeforeFailure = -1;
bool g_acquireFailureLasts = false;
int g_acquireFailures = 0;

void* Acquire(std::size_t bytes) {
  if (g_acquiresBeforeFailure == 0) {
    if (!g_acquireFailureLasts) g_acquiresBeforeFailure = -1;
    ++g_acquireFailures;
    throw std::bad_alloc();
  }
  if (g_acquiresBeforeFailure > 0) --g_acquiresBeforeFailure;
  if (bytes < kSmallestKept) return Fresh(bytes);
  const std::size_t size = SizeClass(bytes);
  if (t_keptGone) return Fresh(size);
  Kept& kept = ThreadKept();
  auto it = kept.bySize.find(size);
  void* block = nullptr;
  if (it != kept.bySize.end() && !it->second.empty()) {
    block = it->second.back();
    it->second.pop_back();
    kept.bytes -= size;
  } else if (size < kMapped || !(block = LendLarger(kept, size))) {
    block = size < kMapped ? kept.Cut(size) : Fresh(size);
  }
  if (size < kMapped) ++kept.cutBlocksInUse;
  return block;
}

void Release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kSmallestKept) {
    std::free(block);
    return;
  }
  std::size_t size = SizeClass(bytes);
  const bool cut = size < kMapped;
  if (t_keptGone) {
    if (!cut) Free(block, size);
    return;
  }
  Kept& kept = ThreadKept();
  if (!cut && !kept.lent.empty()) {
    auto lent = kept.lent.find(block);
    if (lent != kept.lent.end()) {
      size = lent->second;
      kept.lent.erase(lent);
    }
  }
  if (cut) --kept.cutBlocksInUse;
  if (cut || kept.bytes + size <= kKeptBudget) {
    try {
      kept.bySize[size].push_back(block);
      kept.bytes += size;
      if (kept.bytes > kKeptBudget) kept.FreeSlabsWhenIdle();
      return;
    } catch (const std::bad_alloc&) {
      // No room to remember it: a block of its own is freed; one cut from a slab stays
      // with its slab.
      if (cut) return;
    }
  }
  Free(block, size);
}

// Smaller blocks keep their pages: they add little to a peak, and dropping them made
// repeated orderings of a 10 000-node ladder 7 % slower (page faults on the next one).
constexpr std::size_t kDroppedFrom = std::size_t{1} << 20;

void DropPages(void* begin, std::size_t bytes, std::size_t blockBytes) noexcept {
#if defined(__linux__)
  if (begin && blockBytes >= kDroppedFrom) {
    // Only the pages wholly inside the range: a block cut from a slab shares its end pages.
    const std::uintptr_t page = 4096;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
  }
#else
  (void)begin;
  (void)bytes;
  (void)blockBytes;
#endif
}

void ReleaseDropped(void* block, std::size_t bytes) noexcept {
  DropPages(block, bytes, bytes);
  Release(block, bytes);
}

void ReleaseKept() noexcept {
  if (!t_keptGone) ThreadKept().Clear();
}

std::size_t KeptBytes() noexcept { return t_keptGone ? 0 : ThreadKept().bytes; }

}  // namespace qv::sparse_memory
