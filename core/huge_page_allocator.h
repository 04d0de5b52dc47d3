#pragma once
// An allocator for large arrays read in random order (the hashed name indexes of a large
// netlist): an array of 2 MB or more is placed on huge-page boundaries and marked for huge
// pages where the system offers them, so that a look-up misses the address cache far less
// often. Smaller arrays come from operator new as usual.
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (!Large(bytes)) return static_cast<T*>(::operator new(bytes));
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* block = std::aligned_alloc(kHugePageBytes, rounded);
    if (!block) throw std::bad_alloc();
#if defined(__linux__)
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the array works the same
#endif
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (Large(n * sizeof(T)))
      std::free(p);
    else
      ::operator delete(p);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static bool Large(std::size_t bytes) { return bytes >= kHugePageBytes; }
};

}  // namespace qv
