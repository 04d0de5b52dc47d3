#pragma once
// A std allocator over a source of raw blocks: `Source::Acquire(bytes)` gives a block of at
// least that many bytes or throws std::bad_alloc, `Source::Release(block, bytes)` takes
// back a block acquired for the same size. Containers whose storage needs a placement of
// its own (huge pages, kept blocks) use it with their source.
#include <cstddef>
#include <new>

namespace qv {

template <class T, class Source>
struct BlockSourceAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = BlockSourceAllocator<U, Source>;
  };

  BlockSourceAllocator() = default;
  template <class U>
  BlockSourceAllocator(const BlockSourceAllocator<U, Source>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(Source::Acquire(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { Source::Release(block, count * sizeof(T)); }

  template <class U>
  bool operator==(const BlockSourceAllocator<U, Source>&) const noexcept {
    return true;
  }
};

}  // namespace qv
