/*
 * Manages the program's variable-length texts in two forms: handles that own a heap block or point
 * at one shared empty text, and small strings that switch between an inline buffer and a heap
 * copy. Every heap text comes from MemAlloc and goes back through MemFree. New text is copied
 * before the old is released, so a string can be assigned from itself.
 */
#include "core/string_handle.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/mem_alloc.h"

namespace qv {
namespace {

const char kSharedEmptyText[2] = "";

// Compares addresses, not contents: an empty text in its own block is still owned and must be
// freed.
bool Owns(const StringHandle& handle) {
  return handle.text && handle.text != g_sharedEmptyString;
}

int MeasureFormat(const char* format, va_list args) {
  // vsnprintf uses up the list it is given, so measuring works on a copy and leaves args fresh for
  // the caller's real formatting.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  return n;
}

}  // namespace

char* const g_sharedEmptyString = const_cast<char*>(kSharedEmptyText);

char* FreeStringHandle(StringHandle& handle) {
  if (Owns(handle)) MemFree(handle.text);
  handle.text = nullptr;
  return nullptr;
}

char* ResetStringHandle(StringHandle& handle) {
  FreeStringHandle(handle);
  handle.text = g_sharedEmptyString;
  return handle.text;
}

char* AssignStringHandle(StringHandle& handle, const char* text) {
  if (!text || !*text) return ResetStringHandle(handle);
  char* copy = DuplicateString(text);  // copied before freeing: text may be the old block
  FreeStringHandle(handle);
  handle.text = copy;
  return handle.text;
}

// Null comes back both for a null source and for a failed allocation.
char* DuplicateString(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MemAlloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

template <std::size_t Inline>
bool BasicSmallString<Inline>::Set(const char* value) {
  if (!value) {
    Free();
    return true;
  }
  const std::size_t length = std::strlen(value);
  // The terminator needs a place too: with Inline 8, 7 characters stay inline and 8 go to the
  // heap.
  if (length < Inline) {
    char copy[Inline];
    std::memcpy(copy, value, length + 1);  // value may be our own heap copy
    Free();
    std::memcpy(inlineText, copy, length + 1);
    text = inlineText;
    return true;
  }
  char* heap = DuplicateString(value);
  Free();
  text = heap;
  return heap != nullptr;
}

template <std::size_t Inline>
void BasicSmallString<Inline>::Free() {
  // IsHeap looks at text, so this test must come before text is cleared. Clearing it makes a
  // second Free harmless.
  if (IsHeap()) MemFree(text);
  inlineText[0] = '\0';
  text = nullptr;
}

template <std::size_t Inline>
bool BasicSmallString<Inline>::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int measured = MeasureFormat(format, args);
  bool ok = false;
  // 49 characters and the terminator exactly fill the 50-byte buffer, which spares short results
  // the temporary block. A negative measure is a format error: the old text stays and the result
  // is false.
  if (measured >= 0 && measured <= 49) {
    char buffer[50];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    ok = Set(buffer);
  } else if (measured > 49) {
    const std::size_t n = static_cast<std::size_t>(measured) + 1;
    char* block = static_cast<char*>(MemAlloc(n));
    if (block) {
      std::vsnprintf(block, n, format, args);
      ok = Set(block);
      // Set has made its own copy, so the temporary block is freed whether or not Set succeeded.
      MemFree(block);
    }
  }
  va_end(args);
  return ok;
}

// The member bodies are visible only here, so another inline size needs its instantiation here and
// its extern declaration in the header.
template struct BasicSmallString<8>;
template struct BasicSmallString<12>;

}  // namespace qv
