#pragma once
// The physical line reader and the logical statement reader of the SPICE text reader.
// A statement is its first line plus every following line that (after blanks and tabs)
// is empty, begins with "+" (continuation) or begins with ";" or "*" (comment line);
// statements reach their handlers with the lines joined and the comments blanked.
#include <cstddef>
#include <optional>
#include <string>

#include "core/message_id.h"
#include "netlist/reader/netlist_source.h"

namespace qv {

// Flags of ReadStatement, combinable.
inline constexpr int kReadRaw = 1;               // no case folding, no blank compression
inline constexpr int kReadDotOnly = 2;           // memory and page sources: drop non-dot statements
inline constexpr int kReadKeepTrailing = 4;      // keep trailing white space
inline constexpr int kReadStopBeforeComments = 8;  // trailing comment lines stay for the next read
inline constexpr int kReadFoldCase = 16;         // fold the case even when it is kept otherwise

// The statement text a read hands back; empty (no value) when a statement was dropped.
using StatementHandle = std::optional<std::string>;

// The physical line reader is ReadLine (core/keyed_file.h) over the same sources.

// One logical statement into handle (previous contents dropped). 0, 15007 at the end of
// the input, the source's stored error, or 15055 after an out-of-memory report.
MessageId ReadStatement(NetlistSource& source, StatementHandle& handle, int flags);

// The statement read last with the case of its source (a word at an offset of the
// statement is the same word as written: file names keep their case); empty when it
// cannot be had. Valid until the next read.
std::string LastStatementAsWritten();

// The reader's standard entry: determines the source's dialect on first use, reads with
// kReadFoldCase (a read error in a text page selects the statement's lines in its
// editor), and in an HSPICE source turns single quotes outside double-quoted text
// into "{" and "}" alternately.
MessageId ReadNextStatement(NetlistSource& source, StatementHandle& handle);

// Blanks the comments of a statement in place: tabs become blanks; unless the layout is
// kept, line feeds and the "+" marks after them become blanks and a ";" comment (except
// the ";$QVE" extension comment) is blanked to its line end; a "*" at a line start blanks
// the rest of its line.
void BlankStatementComments(char* text, std::size_t length, bool keepLayout);

// Sets the source's dialect: a text page takes its document's dialect, a file the name
// of its ";$SpiceType=" trailer; otherwise the default dialect preference, and 19605
// (ambiguous) when that is not determined either.
void DetectSpiceDialect(NetlistSource& source);

// True while the source has text left to read.
bool SourceHasMoreLines(const NetlistSource& source);

}  // namespace qv
