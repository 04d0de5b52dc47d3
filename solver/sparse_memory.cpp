// Kept blocks of the sparse matrices, by size class.
#include "solver/sparse_memory.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace qv::sparse_memory {

namespace {

// What a thread may keep: enough for the matrices of a 200x200 mesh.
constexpr std::size_t kBudget = std::size_t{256} << 20;

// Sizes are rounded up to a class: a quarter of the highest power of two below them, so a
// kept block serves every request of its class and wastes less than a quarter.
std::size_t SizeClass(std::size_t bytes) {
  std::size_t power = kSmallestKept;
  while (power <= bytes / 2) power *= 2;
  const std::size_t step = power / 4;
  return (bytes + step - 1) / step * step;
}

void* Fresh(std::size_t bytes) {
  void* block = std::malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

// Set once the thread's kept blocks are gone (at thread exit): blocks given back later,
// by objects destroyed after them, are freed at once.
thread_local bool t_keptGone = false;

struct Kept {
  std::map<std::size_t, std::vector<void*>> bySize;
  std::size_t bytes = 0;
  void Clear() noexcept {
    for (auto& [size, blocks] : bySize)
      for (void* block : blocks) std::free(block);
    bySize.clear();
    bytes = 0;
  }
  ~Kept() {
    Clear();
    t_keptGone = true;
  }
};

Kept& ThreadKept() {
  thread_local Kept kept;
  return kept;
}

}  // namespace

void* Acquire(std::size_t bytes) {
  if (bytes < kSmallestKept) return Fresh(bytes);
  const std::size_t size = SizeClass(bytes);
  if (t_keptGone) return Fresh(size);
  Kept& kept = ThreadKept();
  auto it = kept.bySize.find(size);
  if (it != kept.bySize.end() && !it->second.empty()) {
    void* block = it->second.back();
    it->second.pop_back();
    kept.bytes -= size;
    return block;
  }
  return Fresh(size);
}

void Release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kSmallestKept) {
    std::free(block);
    return;
  }
  const std::size_t size = SizeClass(bytes);
  if (t_keptGone) {
    std::free(block);
    return;
  }
  Kept& kept = ThreadKept();
  if (kept.bytes + size <= kBudget) {
    try {
      kept.bySize[size].push_back(block);
      kept.bytes += size;
      return;
    } catch (const std::bad_alloc&) {
      // no room to remember it: free it
    }
  }
  std::free(block);
}

void ReleaseKept() noexcept {
  if (!t_keptGone) ThreadKept().Clear();
}

std::size_t KeptBytes() noexcept { return t_keptGone ? 0 : ThreadKept().bytes; }

}  // namespace qv::sparse_memory
