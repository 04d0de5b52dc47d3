/*
 * Holds text in two forms: a raw character block that its user frees by hand, and a page text
 * edited through a std::string. A page edit ends in Changed, which sets the modified flag and
 * raises the counter that views compare. Line numbers start at 0 and are found by scanning for
 * line feeds on each call, so the cost of a line access grows with the text.
 */
#include "core/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qv {

MessageId CharBuffer::Reserve(int n) {
  // A block that is large enough is left alone, its old text included; only a new block comes back
  // empty.
  if (capacity >= n) return kMsgOk;
  delete[] text;
  text = n > 0 ? new (std::nothrow) char[static_cast<std::size_t>(n)] : nullptr;
  if (!text) {
    capacity = 0;
    return n > 0 ? kMsgOutOfMemory : kMsgOk;
  }
  text[0] = '\0';
  capacity = n;
  return kMsgOk;
}

char* CharBuffer::Assign(const char* value) {
  if (!value) value = "";
  const std::size_t length = std::strlen(value);
  // The value must not point into this block, because Reserve may free it before the copy.
  if (Reserve(static_cast<int>(length) + 1) != kMsgOk) return nullptr;
  std::memcpy(text, value, length + 1);
  return text;
}

char* CharBuffer::Append(const char* value) {
  if (!value) value = "";
  const std::size_t old = text ? std::strlen(text) : 0;
  const std::size_t added = std::strlen(value);
  char* block = new (std::nothrow) char[old + added + 1];
  if (!block) return nullptr;
  if (old) std::memcpy(block, text, old);
  std::memcpy(block + old, value, added + 1);
  // Freed only after both copies, so value may point into the old text.
  delete[] text;
  text = block;
  capacity = static_cast<int>(old + added + 1);
  return text;
}

void CharBuffer::Free() {
  delete[] text;
  text = nullptr;
  capacity = 0;
}

void TextBuffer::Changed() {
  modified_ = true;
  ++changes_;
}

void TextBuffer::SetText(std::string_view text) {
  text_.assign(text);
  Changed();
}

void TextBuffer::TakeText(std::string&& text) {
  text_ = std::move(text);
  Changed();
}

void TextBuffer::Append(std::string_view text) {
  text_.append(text);
  Changed();
}

void TextBuffer::ReplaceAfter(std::size_t keep, std::string_view text) {
  text_.resize(std::min(keep, text_.size()));
  text_.append(text);
  Changed();
}

void TextBuffer::Insert(std::size_t position, std::string_view text) {
  text_.insert(std::min(position, text_.size()), text);
  Changed();
}

void TextBuffer::Erase(std::size_t position, std::size_t count) {
  // std::string::erase throws for a position past the end, and erasing at the end would count as a
  // change although nothing goes.
  if (position >= text_.size()) return;
  text_.erase(position, count);
  Changed();
}

int TextBuffer::LineCount() const {
  // "a\nb\n" has three lines, the last one empty, and an empty text has one.
  int lines = 1;
  for (char c : text_)
    if (c == '\n') ++lines;
  return lines;
}

std::size_t TextBuffer::LineStart(int index) const {
  if (index <= 0) return 0;
  std::size_t pos = 0;
  for (int i = 0; i < index; ++i) {
    pos = text_.find('\n', pos);
    if (pos == std::string::npos) return text_.size();
    ++pos;
  }
  return pos;
}

std::string_view TextBuffer::Line(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  const std::size_t start = LineStart(index);
  std::size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  std::string_view line(text_.data() + start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void TextBuffer::InsertLine(int index, std::string_view line) {
  // The copy comes first because line may be a view into text_, which the edits below can move.
  std::string inserted(line);
  inserted += "\r\n";
  if (index >= LineCount()) {
    // Appending: the last line must end before the new one starts.
    if (!text_.empty() && text_.back() != '\n') text_ += "\r\n";
    text_ += inserted;
  } else {
    text_.insert(LineStart(index < 0 ? 0 : index), inserted);
  }
  Changed();
}

}  // namespace qv
