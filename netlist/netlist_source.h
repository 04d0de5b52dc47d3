#pragma once
// A netlist input source: where the SPICE reader takes its text from. The reader never
// reads a file directly; it reads through one of these, attached to a disk file, to an
// in-memory text, or to one text page of an open circuit document. Sources are stacked in
// the include stack (compile_state.h) so that .INCLUDE files nest.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

// SPICE dialect ids: every source, circuit document and SPICE export carries one.
inline constexpr int kDialectSpice2G = 19601;
inline constexpr int kDialectPSpice = 19602;
inline constexpr int kDialectSpice3 = 19603;
inline constexpr int kDialectHSpice = 19604;
inline constexpr int kDialectAmbiguous = 19605;
inline constexpr int kDialectUndetermined = 19606;

// End of input of a line or statement read ("%EError in loading file %s." when shown).
inline constexpr MessageId kMsgEndOfInput = 15007;

enum class SourceKind { kClosed, kMemory, kTextPage, kFile };

struct NetlistSource {
  SourceKind kind = SourceKind::kClosed;
  MessageId error = kMsgOk;     // first error; every later read returns it at once
  int lineCounter = 0;          // physical lines consumed so far, from 0
  int statementStartLine = 0;   // lineCounter when the last statement began
  std::string fileName;         // used in error locations
  const void* document = nullptr;  // circuit document whose text page is read, or null
  int windowKind = 0;              // that document's window kind (1 schematic, 2 SPICE text)
  int documentDialect = kDialectUndetermined;  // the dialect stored in that document
  int pageIndex = 0;
  int pageLineLimit = 0;        // 0: the page's own line count
  // The text read. A disk file is loaded whole when it is opened, so that a statement can
  // be scanned ahead and taken in one piece; the reader treats the three kinds alike
  // except where the kind is named.
  std::string text;
  std::size_t position = 0;
  bool keepLongLines = false;   // a line longer than the caller's buffer is not skipped
  int dialect = kDialectUndetermined;

  bool IsOpen() const { return kind != SourceKind::kClosed; }
};

// Clears the source; its dialect becomes "not determined".
void InitSource(NetlistSource& source);

// Attaches an in-memory text (copied).
void OpenMemorySource(NetlistSource& source, std::string_view text);

// Attaches the text of one page of a circuit document. The caller passes the page's text
// with the document, its window kind, the page index, the document's stored dialect and
// the line limit (0: all lines of the page).
void OpenTextPageSource(NetlistSource& source, std::string_view pageText, const void* document,
                        int windowKind, int pageIndex, int documentDialect, int lineLimit = 0);

// Opens a disk file (already resolved to its real path). A failure is kept as the
// source's error (15950 + errno) and returned; the source then stays in the stack so
// that every read returns the error.
MessageId OpenFileSource(NetlistSource& source, const std::string& path);

// Detaches the text; returns the source's stored error.
MessageId CloseSource(NetlistSource& source);

// Number of lines of a text page: line feeds plus one, as the editor counts them.
int CountTextLines(std::string_view text);

}  // namespace qv
