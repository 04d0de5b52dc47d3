#pragma once
// Netlist input sources: the SPICE reader never reads a file directly; it reads through a
// KeyedFile attached to a disk file, to an in-memory text, or to one text page of an open
// circuit document. Sources are stacked in the include stack (compile_state.h) so that
// .INCLUDE files nest.
#include <string_view>

#include "core/keyed_file.h"
#include "core/message_id.h"

namespace qv {

using NetlistSource = KeyedFile;

// SPICE dialect ids: every source, circuit document and SPICE export carries one.
inline constexpr int kDialectSpice2G = 19601;
inline constexpr int kDialectPSpice = 19602;
inline constexpr int kDialectSpice3 = 19603;
inline constexpr int kDialectHSpice = 19604;
inline constexpr int kDialectAmbiguous = 19605;
inline constexpr int kDialectUndetermined = kDialectNotDetected;

// End of input of a line or statement read.
inline constexpr MessageId kMsgEndOfInput = kMsgErrorLoadingFile;

// What the reader needs to know of the circuit documents whose text pages it reads.
// Installed by the document layer; without it a document counts as a SPICE text window
// (kind 2) whose dialect is not determined.
struct NetlistDocumentHooks {
  int (*windowKind)(const void* document) = nullptr;   // 1 schematic, 2 SPICE text
  int (*spiceDialect)(const void* document) = nullptr;  // the document's stored dialect
  // Selects the statement around a line in the page's editor, when the document has a
  // view (after a read error, so the user sees where it happened).
  void (*selectStatementLines)(void* document, int page, int line) = nullptr;
};
void SetNetlistDocumentHooks(const NetlistDocumentHooks& hooks);
const NetlistDocumentHooks& GetNetlistDocumentHooks();
int DocumentWindowKind(const void* document);
int DocumentSpiceDialect(const void* document);
void SelectDocumentStatementLines(void* document, int page, int line);

// The three kinds of source, told apart by what is attached.
inline bool IsTextPageSource(const NetlistSource& source) { return source.sourceDocument != nullptr; }
inline bool IsFileSource(const NetlistSource& source) {
  return !source.sourceDocument && source.handle != nullptr;
}
inline bool IsSourceOpen(const NetlistSource& source) {
  return source.mode != kFileClosed || source.sourceText || source.sourceDocument;
}

// Attaches an in-memory text; the caller keeps the text alive while it is read.
void OpenMemorySource(NetlistSource& source, std::string_view text);

// Attaches the text of a document's text page, held by the caller: the reader reads the
// page from that text, counting its lines against the line limit (0: all lines).
void OpenTextPageSource(NetlistSource& source, std::string_view pageText, void* document,
                        int pageIndex, int lineLimit = 0);

// Opens a disk file (or the open document that holds it) for the reader and holds its
// text in memory. A failure is kept as the source's error and returned.
MessageId OpenFileSource(NetlistSource& source, const std::string& path);

// Closes the source and clears it for its next use (the kept error and a loaded text go
// too); returns what Close returned.
MessageId CloseSource(NetlistSource& source);

// The text the reader walks: the in-memory source (empty when none).
inline std::string_view SourceText(const NetlistSource& source) {
  return source.sourceText ? std::string_view(source.sourceText, source.sourceLength)
                           : std::string_view();
}

// Number of lines of a text: line feeds plus one, as the editor counts them.
int CountTextLines(std::string_view text);

}  // namespace qv
