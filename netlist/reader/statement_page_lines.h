#pragma once
// Line operations on a text page (the page's TextBuffer) used by the reader and by the
// write-back of analysis statements into a SPICE text.
#include <cstddef>

#include "core/text_buffer.h"

namespace qv {

inline constexpr std::size_t kPageLineBufferSize = 2048;
inline constexpr int kInsertLineEnd = 128;  // InsertTextPageLine: end the text with CR LF

int GetTextPageLineCount(const TextBuffer& page);

// The line's text without its line end, cut to size - 1 characters; returns the buffer.
char* GetEditorLineText(const TextBuffer& page, int line, char* buffer, std::size_t size);

// True unless the line (read into a 2048-character buffer) begins, after white space,
// with "*" or ";". An empty line counts as a statement line.
bool IsStatementTextLine(const TextBuffer& page, int line);

// Removes the line with its line end; the last line is removed to the end of the text.
void DeleteTextPageLine(TextBuffer& page, int line);

// Inserts the text, its line ends made CR LF, at the start of the line (after the end of
// the last line when the line does not exist); with kInsertLineEnd a CR LF follows it.
void InsertTextPageLine(TextBuffer& page, int line, const char* text, int mode);

}  // namespace qv
