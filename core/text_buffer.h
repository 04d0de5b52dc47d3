#pragma once
// Text held by the engine. CharBuffer is a growable character block (one token of a
// TokenList). TextBuffer is the text of a SPICE text page: the netlist reader, the
// circuit file and the text editor share it; the editor control wraps it and is told of
// changes through the change counter.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

// A block from new[] with its capacity; always terminated while the capacity is above 0.
// Plain fields: a TokenList keeps these in a raw array and frees them itself.
struct CharBuffer {
  char* text = nullptr;
  int capacity = 0;

  // Drops the old text and allocates n bytes with an empty text when the capacity is
  // below n; 15002 (capacity 0) when that fails.
  MessageId Reserve(int n);
  // Reserves the text's length + 1 and copies it; null when out of memory.
  char* Assign(const char* value);
  // Appends in a new block; null when out of memory (the old text is kept then).
  char* Append(const char* value);
  void Free();
};

class TextBuffer {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  // The same, taking the string itself (a file's text, without a copy).
  void TakeText(std::string&& text);
  void Append(std::string_view text);
  // Keeps the first `keep` characters (all when fewer) and appends text after them, in
  // place: one change, and no copy of the kept part (a large circuit's report).
  void ReplaceAfter(std::size_t keep, std::string_view text);
  void Clear() { SetText({}); }
  // In-place edits of the text editor control (one change each).
  void Insert(std::size_t position, std::string_view text);
  void Erase(std::size_t position, std::size_t count);
  // Overwrites characters in place without changing the length (case conversions).
  char* MutableData() { return text_.data(); }
  void MarkChanged() { Changed(); }
  // Makes room for a text of at least n characters (the editor's growth steps).
  void Reserve(std::size_t n) { text_.reserve(n); }

  // Lines are separated by LF (a CR before it belongs to the line end): line feeds + 1.
  int LineCount() const;
  // The line without its line end; empty for an index out of range.
  std::string_view Line(int index) const;
  // Offset of the line's first character; the text length for an index past the end.
  std::size_t LineStart(int index) const;
  // Inserts a line (CR LF appended) before the line of that index; an index at or past
  // the line count appends it at the end.
  void InsertLine(int index, std::string_view line);

  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // Raised by every change, so a view can tell whether it shows the current text.
  unsigned ChangeCount() const { return changes_; }

 private:
  void Changed();

  std::string text_;
  bool modified_ = false;
  unsigned changes_ = 0;
};

}  // namespace qv
