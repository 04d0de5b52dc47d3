#pragma once
// Zero pages from the system instead of zeroes written byte by byte, for large arrays that
// a run sizes for its widest use (the complex halves of the solution vectors) but most
// runs never reach: on Linux the whole pages inside a block of private anonymous memory
// (every heap block) are handed back and read as zeros when next touched, so a page
// nobody writes never holds memory. Elsewhere the bytes are written.
#include <cstddef>

namespace qv {

// Gives back the whole pages inside a block that holds zeros already (nothing is written).
void ReleaseZeroedPages(void* zeroed, std::size_t bytes) noexcept;
// Sets a block to zero: its partial pages are written, its whole pages handed back.
void ZeroBlock(void* block, std::size_t bytes) noexcept;

}  // namespace qv
