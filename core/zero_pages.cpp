/*
 * Zeroes memory by handing whole pages back to the system where possible and writing the rest.
 * WholePages finds the pages lying entirely inside the block, HandBack gives them up, and
 * ZeroBlock writes every byte itself when that did not happen.
 */
#include "core/zero_pages.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

// The whole pages inside [begin, begin + bytes), as [first, end) (first >= end: none).
struct PageSpan {
  std::uintptr_t first = 0, end = 0;
};

PageSpan WholePages(void* block, std::size_t bytes) {
  PageSpan span;
#if defined(__linux__)
  static const long pageSize = sysconf(_SC_PAGESIZE);
  if (!block || pageSize <= 0) return span;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  // The start rounds up and the end down, so bytes of neighbouring blocks are never dropped. With
  // 4096-byte pages, 10000 bytes at address 5000 give first 8192 and end 12288, one page.
  span.first = (begin + page - 1) / page * page;
  span.end = (begin + bytes) / page * page;
#else
  (void)block;
  (void)bytes;
#endif
  return span;
}

// True when the pages were handed back (they read as zeros from now on).
bool HandBack(const PageSpan& span) {
#if defined(__linux__)
  return span.end > span.first &&
         madvise(reinterpret_cast<void*>(span.first), span.end - span.first, MADV_DONTNEED) == 0;
#else
  (void)span;
  return false;
#endif
}

}  // namespace

// The result can be ignored: the block holds zeros already, so a refusal only leaves its memory in
// use.
void ReleaseZeroedPages(void* zeroed, std::size_t bytes) noexcept { HandBack(WholePages(zeroed, bytes)); }

void ZeroBlock(void* block, std::size_t bytes) noexcept {
  if (!block || bytes == 0) return;
  const PageSpan span = WholePages(block, bytes);
  if (!HandBack(span)) {
    std::memset(block, 0, bytes);
    return;
  }
  auto* begin = static_cast<unsigned char*>(block);
  auto* first = reinterpret_cast<unsigned char*>(span.first);
  auto* end = reinterpret_cast<unsigned char*>(span.end);
  // Only the edges are left to write; in a 10000-byte block at 5000 they are 3192 bytes before the
  // page and 2712 after it.
  std::memset(begin, 0, static_cast<std::size_t>(first - begin));
  std::memset(end, 0, static_cast<std::size_t>(begin + bytes - end));
}

}  // namespace qv
