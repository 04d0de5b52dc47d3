#pragma once
// Counts the heap requests of a test program: a counting replacement of the global
// operator new and delete (malloc-backed). Include it in exactly one source file of the
// test program; g_heapRequests read before and after some work tells what it allocated.
#include <atomic>
#include <cstdlib>
#include <new>

namespace qv::test {
inline std::atomic<long> g_heapRequests{0};

inline void* CountedTryAllocate(std::size_t size) noexcept {
  ++g_heapRequests;
  return std::malloc(size ? size : 1);
}

inline void* CountedAllocate(std::size_t size) {
  void* block = CountedTryAllocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}
}  // namespace qv::test

// GCC cannot see that the replaced new and delete pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return qv::test::CountedAllocate(size); }
void* operator new[](std::size_t size) { return qv::test::CountedAllocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qv::test::CountedTryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qv::test::CountedTryAllocate(size); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
