#pragma once
// Fresh pages written one after the other (the blocks of a large netlist's parts, attributes
// and device records) cost the kernel a fault each, which on a virtual machine weighs more
// than the writing itself (a fifth of a 200 000-resistor ladder's run). Asking for a run of
// pages at once makes them resident in one call.
#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv {

// Pages asked for at a time, as a block is carved.
inline constexpr std::size_t kPrefaultWindowBytes = std::size_t{256} << 10;

// Makes the pages of [begin, begin + bytes) resident and writable where the system offers
// that; only a hint (the pages fault in one by one otherwise).
inline void PrefaultForWriting(void* begin, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPage = 4096;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(begin) & ~(kPage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)bytes;
#endif
}

// For a block being carved: when the `bytes` carved now at `carve` reach into a window of
// kPrefaultWindowBytes (by address) the carving has not entered before, that window (up to
// `blockEnd`) is asked for at once. The last window of the last block may hold pages never
// carved: at most one window's worth.
inline void PrefaultCarving(const char* carve, std::size_t bytes, const char* blockEnd) noexcept {
  constexpr std::uintptr_t kWindowMask = ~(std::uintptr_t{kPrefaultWindowBytes} - 1);
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(carve);
  const std::uintptr_t last = from + bytes - 1;
  if (bytes == 0 || ((from - 1) & kWindowMask) == (last & kWindowMask)) return;
  const std::uintptr_t start = last & kWindowMask;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(blockEnd);
  const std::uintptr_t stop = end - start < kPrefaultWindowBytes ? end : start + kPrefaultWindowBytes;
  if (stop > start) PrefaultForWriting(reinterpret_cast<void*>(start), stop - start);
}

}  // namespace qv
