#pragma once
// Counts the heap allocations of a benchmark program: a counting replacement of the global
// operator new (malloc-backed, as is its delete). Include it in one source file of the
// program; AllocationCount() before and after a timed loop tells what the loop allocated.
#include <atomic>
#include <cstdlib>
#include <new>

namespace qv::bench {
inline std::atomic<long> g_allocations{0};
inline long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace qv::bench

// GCC cannot see that the replaced new and delete pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  qv::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
