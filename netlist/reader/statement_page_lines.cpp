/*
 * Reads and edits a text page by line number; both edits build the whole changed text and hand it
 * to SetText, so the numbers of later lines may shift.
 */
#include "netlist/reader/statement_page_lines.h"

#include <cstring>
#include <string>

#include "core/char_class.h"
#include "netlist/reader/statement_scan.h"

namespace qv {

int GetTextPageLineCount(const TextBuffer& page) { return page.LineCount(); }

char* GetEditorLineText(const TextBuffer& page, int line, char* buffer, std::size_t size) {
  // With size 0, size - 1 would wrap round and the copy overrun the buffer.
  if (size == 0) return buffer;
  std::string_view text = page.Line(line);
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

// An empty line counts as statement text: its first character is the terminator.
bool IsStatementTextLine(const TextBuffer& page, int line) {
  char buffer[kPageLineBufferSize];
  const char* p = GetEditorLineText(page, line, buffer, sizeof buffer);
  while (IsInClass(*p, kClassWhiteSpace)) ++p;
  return *p != '*' && *p != ';';
}

void DeleteTextPageLine(TextBuffer& page, int line) {
  if (line < 0 || line >= page.LineCount()) return;
  const std::string& text = page.Text();
  std::size_t start = page.LineStart(line);
  // The last line runs to the end of the text: deleting B from "A\r\nB" leaves "A\r\n".
  std::size_t end = line + 1 < page.LineCount() ? page.LineStart(line + 1) : text.size();
  std::string changed = text.substr(0, start) + text.substr(end);
  page.SetText(changed);
}

void InsertTextPageLine(TextBuffer& page, int line, const char* text, int mode) {
  std::string converted;
  std::string inserted = ConvertToCrLf(text ? text : "", converted);
  if (mode & kInsertLineEnd) inserted += "\r\n";
  std::string changed = page.Text();
  std::size_t at;
  if (line >= 0 && line < page.LineCount()) {
    at = page.LineStart(line);
  } else {
    // An unterminated last line is ended first: B added to "A" gives "A\r\nB".
    at = changed.size();  // after the end of the last line
    if (!changed.empty() && changed.back() != '\n') {
      changed += "\r\n";
      at = changed.size();
    }
  }
  changed.insert(at, inserted);
  page.SetText(changed);
}

}  // namespace qv
