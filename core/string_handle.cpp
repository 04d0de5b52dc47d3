#include "core/string_handle.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/mem_alloc.h"

namespace qv {
namespace {

const char kSharedEmptyText[2] = "";

bool Owns(const StringHandle& handle) {
  return handle.text && handle.text != g_sharedEmptyString;
}

// True when p points into the handle's own block (its text may move on growing).
bool PointsInto(const StringHandle& handle, const char* p) {
  if (!Owns(handle) || !p) return false;
  const char* begin = handle.text;
  const char* end = begin + HeapBlockSize(begin);
  return p >= begin && p < end;
}

int MeasureFormat(const char* format, va_list args) {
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

char* GrowStringHandle(StringHandle& handle, std::size_t n) {
  if (!Owns(handle)) {
    char* block = static_cast<char*>(MemAllocZeroed(n + 1));
    if (!block) return nullptr;  // a null handle stays null, a shared one stays empty
    handle.text = block;
    return handle.text;
  }
  const std::size_t length = std::strlen(handle.text);
  char* moved = static_cast<char*>(MemRealloc(handle.text, length + n + 1));
  if (!moved) return nullptr;  // the old text is kept; the caller adds nothing
  handle.text = moved;
  return handle.text;
}

char* InsertStringHandle(StringHandle& handle, std::size_t position, const char* text) {
  if (!text) return handle.text;
  std::size_t added = std::strlen(text);
  // A source inside our own block would move with it: work from a copy.
  char* ownCopy = nullptr;
  if (PointsInto(handle, text)) {
    ownCopy = DuplicateString(text);
    if (!ownCopy) return nullptr;
    text = ownCopy;
  }
  char* result = nullptr;
  if (GrowStringHandle(handle, added)) {
    const std::size_t length = std::strlen(handle.text);
    if (position > length) position = length;
    std::memmove(handle.text + position + added, handle.text + position, length - position + 1);
    std::memcpy(handle.text + position, text, added);
    result = handle.text;
  }
  MemFree(ownCopy);
  return result;
}

char* AppendStringHandle(StringHandle& handle, const char* text) {
  return InsertStringHandle(handle, static_cast<std::size_t>(-1), text);
}

char* AppendCharStringHandle(StringHandle& handle, char c) {
  if (!GrowStringHandle(handle, 1)) return nullptr;
  const std::size_t length = std::strlen(handle.text);
  handle.text[length] = c;
  handle.text[length + 1] = '\0';
  return handle.text;
}

char* FormatStringHandle(StringHandle& handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int measured = MeasureFormat(format, args);
  char* result = nullptr;
  if (measured < 0) {
    FreeStringHandle(handle);
  } else if (measured + 1 <= 1000) {
    char buffer[1000];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    char* copy = buffer[0] ? DuplicateString(buffer) : g_sharedEmptyString;
    FreeStringHandle(handle);
    handle.text = copy;
    result = copy;
  } else {
    const std::size_t n = static_cast<std::size_t>(measured) + 1;
    char* block = static_cast<char*>(MemAlloc(n));
    if (block) std::vsnprintf(block, n, format, args);
    FreeStringHandle(handle);
    handle.text = block;  // taken over without a copy
    result = block;
  }
  va_end(args);
  return result;
}

char* AppendFormatStringHandle(StringHandle& handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int measured = MeasureFormat(format, args);
  char* result = handle.text;
  if (measured >= 0 && measured <= 999) {
    char buffer[1000];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    result = AppendStringHandle(handle, buffer);
  } else if (measured > 999) {
    const std::size_t n = static_cast<std::size_t>(measured) + 1;
    char* block = static_cast<char*>(MemAlloc(n));
    if (block) {
      std::vsnprintf(block, n, format, args);
      result = AppendStringHandle(handle, block);
      MemFree(block);
    }
  }
  va_end(args);
  return result;
}

bool ReplaceCharWithText(StringHandle& handle, char c, const char* text) {
  if (!handle.text || !text || c == '\0') return false;
  const std::size_t added = std::strlen(text);
  // Guard against a replacement that contains the character: it would never end.
  if (std::memchr(text, c, added)) return false;
  bool replaced = false;
  for (;;) {
    char* hit = std::strchr(handle.text, c);
    if (!hit) return replaced;
    if (hit == handle.text && c == '^') return replaced;  // a leading caret stays
    const std::size_t offset = static_cast<std::size_t>(hit - handle.text);
    if (!GrowStringHandle(handle, added)) return replaced;
    hit = handle.text + offset;
    std::memmove(hit + added, hit + 1, std::strlen(hit + 1) + 1);
    std::memcpy(hit, text, added);
    replaced = true;
  }
}

char* DuplicateString(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MemAlloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

char* DuplicateTextN(const char* text, int n) {
  std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
  std::size_t length = 0;
  while (text && length < count && text[length]) ++length;
  count = length;
  char* copy = static_cast<char*>(MemAlloc(count + 1));
  if (!copy) return nullptr;
  if (count) std::memcpy(copy, text, count);
  copy[count] = '\0';
  return copy;
}

char* NewStringCopy(const char* text) {
  if (!text) text = "";
  const std::size_t n = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[n];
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
      MemFree(block);
    }
  }
  va_end(args);
  return ok;
}

template struct BasicSmallString<8>;
template struct BasicSmallString<12>;

}  // namespace qv
