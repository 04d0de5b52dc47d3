#pragma once
// Variable-length texts of the program's records. A StringHandle is one text pointer with
// three states: null (no text), g_sharedEmptyString (the empty text, never allocated,
// never written, never freed) or a MemAlloc block the handle owns. Handles are plain
// fields of records; the record's owner frees them with FreeStringHandle or
// ResetStringHandle. SmallString and SmallString12 keep short texts (7 or 11 characters)
// inline and longer ones in a heap copy.
//
// Memory failures: operations return null and report nothing; the caller reports 15002.
// A failed grow leaves the old text in place (appends and inserts then add nothing).
#include <cstddef>
#include <string_view>

namespace qv {

// The one empty text of all handles ("" in 2 read-only bytes).
extern char* const g_sharedEmptyString;

struct StringHandle {
  char* text = nullptr;

  const char* c_str() const { return text ? text : ""; }
  std::string_view view() const { return text ? std::string_view(text) : std::string_view(); }
};

char* FreeStringHandle(StringHandle& handle);
char* ResetStringHandle(StringHandle& handle);
// An empty or null source (or the shared empty text) gives g_sharedEmptyString, any
// other text a fresh copy; null when the copy fails (the old block is freed either way).
char* AssignStringHandle(StringHandle& handle, const char* text);
// A copy made with MemAlloc (free with MemFree).
char* DuplicateString(const char* text);

// A short text kept inline (up to Inline - 1 characters) or as a heap copy.
// The pointer refers to the record's own buffer, so a SmallString must not be copied
// bytewise to another place; use Set with the other's text.
template <std::size_t Inline>
struct BasicSmallString {
  char inlineText[Inline] = {};
  char* text = nullptr;  // null (empty), inlineText, or an owned heap copy

  // Null empties the string; short texts go inline, longer ones to the heap.
  // Returns false when the heap copy could not be made (the string is then empty).
  bool Set(const char* value);
  void Free();
  bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* c_str() const { return text ? text : ""; }
  bool IsHeap() const { return text && text != inlineText; }
};

using SmallString = BasicSmallString<8>;
using SmallString12 = BasicSmallString<12>;

extern template struct BasicSmallString<8>;
extern template struct BasicSmallString<12>;

}  // namespace qv
