#pragma once
// The allocator of the program's own records. On exhaustion MemAlloc shows "FreeUp" in
// the status bar, cuts back the documents' undo lists (ReleaseDocumentCaches) and tries
// once more; a second failure returns null and the caller reports 15002. Every block
// carries its requested size, so HeapBlockSize is exact. Blocks from this family are
// released with MemFree, never with free or delete.
#include <cstddef>

namespace qv {

void* MemAlloc(std::size_t size);
void* MemAllocZeroed(std::size_t size);
// Reallocation with the same retry (without the status text); on the second failure
// null is returned and the old block is left untouched. A null block allocates.
void* MemRealloc(void* block, std::size_t size);
// Frees a block of this family; null and the shared empty text are ignored.
void MemFree(void* block);
// Test seam: the size a block carries; 2 for the shared empty text, 0 for null.
std::size_t HeapBlockSize(const void* block);

// Frees the handle's old block (unless shared) and stores a zero-filled block of
// count x size bytes; null (and the handle null) when either factor is 0, the product
// overflows or memory is exhausted.
void* AllocZeroedArray(void*& handle, std::size_t count, std::size_t size);
// Reallocates the handle's block from oldSize to newSize bytes and zeroes the added
// bytes. A shared handle or an old size of 0 (old block freed) gets a fresh zero-filled
// block. On failure null is returned and the handle keeps its old block.
void* ResizeZeroed(void*& handle, std::size_t newSize, std::size_t oldSize);
// Reallocates the handle's block (the shared empty text counts as none); on failure null
// is returned and the handle keeps its old block.
void* ReallocHandle(void*& handle, std::size_t size);

// Typed forms of the handle operations for records that keep typed pointers.
template <typename T>
T* AllocZeroedArray(T*& handle, std::size_t count, std::size_t size = sizeof(T)) {
  void* h = handle;
  void* r = AllocZeroedArray(h, count, size);
  handle = static_cast<T*>(h);
  return static_cast<T*>(r);
}
template <typename T>
T* ResizeZeroed(T*& handle, std::size_t newSize, std::size_t oldSize) {
  void* h = handle;
  void* r = ResizeZeroed(h, newSize, oldSize);
  handle = static_cast<T*>(h);
  return static_cast<T*>(r);
}
template <typename T>
T* ReallocHandle(T*& handle, std::size_t size) {
  void* h = handle;
  void* r = ReallocHandle(h, size);
  handle = static_cast<T*>(h);
  return static_cast<T*>(r);
}

// The memory-shortage handler: every open document with more than 2 undo steps keeps
// only its first step; one with 2 or fewer loses its whole undo list.
void ReleaseDocumentCaches();

// Test seam: after `skip` successful requests, the next `count` requests to the
// underlying heap fail as if memory were exhausted (0 restores normal behaviour).
void FailNextHeapRequestsForTest(int count, int skip = 0);

}  // namespace qv
