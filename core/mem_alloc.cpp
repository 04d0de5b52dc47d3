/*
 * Hands out heap blocks that remember their requested size in a header in front of the caller's
 * pointer. When a request fails, undo steps of the listed documents are given up and the request
 * is tried once more, so an allocation can change undo lists. Blocks must be released through
 * MemFree, which steps back to the address malloc returned; the shared empty string is recognized
 * and never resized or freed.
 */
#include "core/mem_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/document_list.h"
#include "core/state_registry.h"
#include "core/string_handle.h"
#include "core/ui_services.h"

namespace qv {
namespace {

// Every block starts with a header holding the requested size; the caller's pointer is
// just after it, so alignment is that of malloc.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t)
                                    ? alignof(std::max_align_t)
                                    : sizeof(std::size_t);

int g_failHeapRequests = 0;
int g_skipBeforeFailing = 0;
void ResetMemAllocState() { g_failHeapRequests = g_skipBeforeFailing = 0; }
const bool g_registered = RegisterStateReset(&ResetMemAllocState);

bool HeapRequestFails() {
  if (g_failHeapRequests <= 0) return false;
  if (g_skipBeforeFailing > 0) {
    --g_skipBeforeFailing;
    return false;
  }
  --g_failHeapRequests;
  return true;
}

unsigned char* Base(void* block) { return static_cast<unsigned char*>(block) - kHeader; }

void* FromBase(void* base, std::size_t size) {
  std::memcpy(base, &size, sizeof size);
  return static_cast<unsigned char*>(base) + kHeader;
}

void* HeapAlloc(std::size_t size) {
  if (HeapRequestFails() || size > SIZE_MAX - kHeader) return nullptr;
  void* base = std::malloc(size + kHeader);
  return base ? FromBase(base, size) : nullptr;
}

// On failure the old block stays allocated with its contents, which the retry in MemRealloc relies
// on.
void* HeapRealloc(void* block, std::size_t size) {
  if (HeapRequestFails() || size > SIZE_MAX - kHeader) return nullptr;
  void* base = std::realloc(Base(block), size + kHeader);
  return base ? FromBase(base, size) : nullptr;
}

bool IsShared(const void* block) { return block == g_sharedEmptyString; }

bool MultiplyFits(std::size_t a, std::size_t b, std::size_t& product) {
  // Dividing first detects a product that would wrap around to a small size.
  if (a != 0 && b > SIZE_MAX / a) return false;
  product = a * b;
  return true;
}

}  // namespace

void* MemAlloc(std::size_t size) {
  (void)g_registered;
  if (void* block = HeapAlloc(size)) return block;
  Ui().ShowStatusText("FreeUp");
  ReleaseDocumentCaches();
  return HeapAlloc(size);
}

void* MemAllocZeroed(std::size_t size) {
  void* block = MemAlloc(size);
  if (block) std::memset(block, 0, size);
  return block;
}

void* MemRealloc(void* block, std::size_t size) {
  if (!block || IsShared(block)) return MemAlloc(size);
  if (void* moved = HeapRealloc(block, size)) return moved;
  ReleaseDocumentCaches();
  return HeapRealloc(block, size);
}

void MemFree(void* block) {
  if (!block || IsShared(block)) return;
  std::free(Base(block));
}

std::size_t HeapBlockSize(const void* block) {
  if (!block) return 0;
  if (IsShared(block)) return 2;
  std::size_t size;
  std::memcpy(&size, static_cast<const unsigned char*>(block) - kHeader, sizeof size);
  return size;
}

void* AllocZeroedArray(void*& handle, std::size_t count, std::size_t size) {
  // The old block goes first, so its contents are lost even when the new allocation fails; a zero
  // count or size also leaves the handle null.
  MemFree(handle);
  handle = nullptr;
  std::size_t bytes;
  if (count == 0 || size == 0 || !MultiplyFits(count, size, bytes)) return nullptr;
  handle = MemAllocZeroed(bytes);
  return handle;
}

void* ResizeZeroed(void*& handle, std::size_t newSize, std::size_t oldSize) {
  // No old bytes are carried over on this path. The old block is freed only once the new one
  // exists, so a failure leaves the handle as it was.
  if (!handle || IsShared(handle) || oldSize == 0) {
    void* fresh = MemAllocZeroed(newSize);
    if (!fresh) return nullptr;
    MemFree(handle);
    handle = fresh;
    return handle;
  }
  void* moved = MemRealloc(handle, newSize);
  if (!moved) return nullptr;
  // Only the grown part is cleared: going from 8 to 20 bytes zeroes bytes 8 to 19.
  if (newSize > oldSize) std::memset(static_cast<unsigned char*>(moved) + oldSize, 0, newSize - oldSize);
  handle = moved;
  return handle;
}

void* ReallocHandle(void*& handle, std::size_t size) {
  void* moved = MemRealloc(IsShared(handle) ? nullptr : handle, size);
  if (!moved) return nullptr;
  handle = moved;
  return handle;
}

void ReleaseDocumentCaches() {
  for (CDoc* doc = g_documentList.head; doc; doc = doc->docNext) {
    PooledListNode* first = doc->undoList.head;
    // Of five steps the first is kept and the list is cut from the second on; a list of one or two
    // is cleared whole.
    if (doc->undoList.count > 2 && first) {
      // The current step must not point at a freed step afterwards.
      const bool currentKept = !doc->currentUndoStep || doc->currentUndoStep == first;
      doc->undoList.TruncateFrom(first->next);
      if (!currentKept) doc->currentUndoStep = first;
    } else {
      doc->ClearUndoList();
    }
  }
}

// MemAlloc asks the heap up to twice, so count 1 with skip 0 fails only its first try, while count
// 2 makes it return null.
void FailNextHeapRequestsForTest(int count, int skip) {
  g_failHeapRequests = count;
  g_skipBeforeFailing = skip;
}

}  // namespace qv
