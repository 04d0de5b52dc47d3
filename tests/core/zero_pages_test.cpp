// Zeroing through the system's zero pages: the contents read as zeros whatever the block's
// alignment and size, and the whole pages inside the block leave memory (mincore).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/zero_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

std::size_t PageSize() {
#if defined(__linux__)
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#else
  return 4096;
#endif
}

TEST(ZeroPagesTest, ZeroBlockClearsEveryByteAndLeavesTheNeighboursAlone) {
  const std::size_t page = PageSize();
  struct Case {
    std::size_t offset, bytes;
  } cases[] = {
      {0, 1}, {3, page - 7}, {0, page}, {1, page}, {0, 5 * page}, {17, 5 * page + 33}, {page - 1, 2}, {8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
    std::vector<unsigned char> buffer(c.offset + c.bytes + 2 * page + 16, 0xA5);
    // Start the block at a page boundary plus the offset, so the cases cover both ends.
    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::size_t lead = (page - base % page) % page + 8;
    unsigned char* block = buffer.data() + lead + c.offset;
    ZeroBlock(block, c.bytes);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const bool inside = buffer.data() + i >= block && buffer.data() + i < block + c.bytes;
      ASSERT_EQ(buffer[i], inside ? 0 : 0xA5) << "byte " << i;
    }
  }
}

#if defined(__linux__)
// Pages of [p, p + bytes) resident now.
std::size_t ResidentPages(void* p, std::size_t bytes) {
  const std::size_t page = PageSize();
  std::vector<unsigned char> present(bytes / page);
  EXPECT_EQ(mincore(p, bytes, present.data()), 0);
  std::size_t count = 0;
  for (unsigned char flag : present) count += flag & 1;
  return count;
}

TEST(ZeroPagesTest, WholePagesLeaveMemoryAndReadAsZeros) {
  const std::size_t page = PageSize();
  const std::size_t pages = 16;
  void* raw = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(raw, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(raw);
  for (std::size_t i = 0; i < pages * page; ++i) bytes[i] = 1;
  ASSERT_EQ(ResidentPages(raw, pages * page), pages);

  // From the middle of page 2 to the middle of page 12: pages 3 to 11 go back.
  ZeroBlock(bytes + 2 * page + page / 2, 10 * page);
  EXPECT_EQ(ResidentPages(raw, pages * page), pages - 9);
  for (std::size_t i = 0; i < pages * page; ++i) {
    const bool inside = i >= 2 * page + page / 2 && i < 12 * page + page / 2;
    ASSERT_EQ(bytes[i], inside ? 0 : 1) << "byte " << i;
  }

  // Zeros already there: the last three pages are handed back without a write.
  for (std::size_t i = 13 * page; i < pages * page; ++i) bytes[i] = 0;
  ReleaseZeroedPages(bytes + 13 * page, 3 * page);
  EXPECT_EQ(ResidentPages(bytes + 13 * page, 3 * page), 0u);
  for (std::size_t i = 13 * page; i < pages * page; ++i) ASSERT_EQ(bytes[i], 0);
  munmap(raw, pages * page);
}
#endif

}  // namespace
}  // namespace qv
