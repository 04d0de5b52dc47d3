#include "netlist/reader/netlist_reader.h"

#include <cstring>
#include <new>

#include "core/char_class.h"
#include "core/report_message.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_text.h"
#include "core/key_writers.h"
#include "netlist/reader/statement_tables.h"

namespace qv {
namespace {

constexpr char kExtensionMarker[] = ";$QVE";     // the program's own comment (stepping data)
constexpr char kDialectMarker[] = ";$SpiceType=";
// The dialect trailer is searched in this many bytes at the end of a file: the longest
// trailer, ";$SpiceType=AMBIGUOUS" with CR LF, is 23 bytes, and trailing blanks or an
// empty last line may follow it.
constexpr std::size_t kDialectTailBytes = 128;

bool IsWhite(char c) { return IsInClass(c, kClassWhiteSpace); }
char Upper(char c) { return UpperChar(c); }

bool StartsWithNoCase(const char* text, std::size_t available, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (available < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  return true;
}

void CutTrailingWhite(std::string& text) {
  std::size_t length = text.size();
  while (length > 0 && IsWhite(text[length - 1])) --length;
  text.resize(length);
}

// The end of the part of a statement that is upper-cased: the whole statement, except the
// message of a .WARNING statement (only its command letters are folded).
std::size_t FoldedLength(const std::string& text) {
  return IsTextCommand(text.c_str(), kTextCmdWarning) ? std::strlen(".WARNING") : text.size();
}

// Every white-space character becomes a blank, and the first foldedLength characters are
// upper-cased, in one pass; leading blanks go, and trailing ones unless they are kept.
// Runs inside the statement stay.
void NormalizeBlanks(std::string& text, bool keepTrailing, std::size_t foldedLength) {
  char* const p = text.data();
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = i < foldedLength ? Upper(p[i]) : p[i];
    p[i] = IsWhite(c) ? ' ' : c;
  }
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) first = text.size();
  text.erase(0, first);
  if (!keepTrailing) CutTrailingWhite(text);
}

// The source text of the statement read last and how it was read, so that its words can
// be had as written (file names keep their case) without copying every statement.
struct LastStatementSource {
  std::string_view text;
  bool raw = false, keepTrailing = false;
  std::size_t length = 0;  // of the statement handed out
};
LastStatementSource g_lastStatement;

// spare: an earlier statement's text, whose room the new one reuses.
MessageId ReadStatementText(NetlistSource& source, StatementHandle& handle, int flags, std::string spare) {
  const std::string_view text = SourceText(source);
  const std::size_t length = text.size();
  source.statementLine = source.line;
  std::size_t first = source.sourceOffset;
  while (first < length && (text[first] == ' ' || text[first] == '\t')) ++first;
  if (first >= length) {
    source.sourceOffset = length;
    return kMsgEndOfInput;
  }
  const bool commentStatement =
      (text[first] == ';' || text[first] == '*') &&
      !StartsWithNoCase(text.data() + first, length - first, kExtensionMarker);

  // Scan to the end of the statement. runStart: where the trailing run of comment and
  // empty lines began (npos while the last line read was a statement or "+" line).
  std::size_t end = length;
  std::size_t runStart = std::string::npos;
  int runLine = 0;
  std::size_t scan = first;
  for (;;) {
    std::size_t lineFeed = text.find('\n', scan);
    if (lineFeed == std::string::npos) break;
    ++source.line;
    std::size_t next = lineFeed + 1;
    while (next < length && (text[next] == ' ' || text[next] == '\t')) ++next;
    if (next >= length) break;
    char c = text[next];
    if (c == '+') {
      runStart = std::string::npos;
    } else if (c == '\r' || c == '\n' || c == ';' || c == '*') {
      if (runStart == std::string::npos) {
        runStart = lineFeed + 1;
        runLine = source.line;
      }
    } else {
      end = lineFeed + 1;
      break;
    }
    scan = next;
  }
  if ((flags & kReadStopBeforeComments) && !commentStatement && runStart != std::string::npos) {
    end = runStart;
    source.line = runLine;
  }
  source.sourceOffset = end;

  if ((flags & kReadDotOnly) && !IsFileSource(source) && text[first] != '.')
    return kMsgOk;  // dropped: the handle stays empty

  std::string& statement = handle.emplace(std::move(spare));
  statement.assign(text, first, end - first);
  // A statement of one line without tabs or ';' and not starting with '*' has nothing
  // for the comment pass to blank but its line end (most lines of a large netlist).
  std::size_t specials = 0;  // tabs, ';' and line feeds
  for (char& c : statement) {
    if (c == '\r') c = ' ';
    else specials += c == '\t' || c == ';' || c == '\n';
  }
  const bool raw = (flags & kReadRaw) != 0;
  const bool plainLine = !raw && statement.front() != '*' &&
                         (specials == 0 || (specials == 1 && statement.back() == '\n'));
  if (plainLine) {
    if (statement.back() == '\n') statement.back() = ' ';
  } else if (!(raw && Compile().g_keepRawStatements)) {
    BlankStatementComments(statement.data(), statement.size(), raw);
  }
  if (!(flags & kReadKeepTrailing)) CutTrailingWhite(statement);
  if (raw) return kMsgOk;
  const bool fold = (flags & kReadFoldCase) || !Compile().g_keepStatementCase;
  NormalizeBlanks(statement, (flags & kReadKeepTrailing) != 0, fold ? FoldedLength(statement) : 0);
  g_lastStatement = {text.substr(first, end - first), raw, (flags & kReadKeepTrailing) != 0, statement.size()};
  return kMsgOk;
}

// The dialect named by a ";$SpiceType=" trailer at the end of the text, or 19606.
int DialectFromTrailer(std::string_view text) {
  std::size_t tailStart = text.size() > kDialectTailBytes ? text.size() - kDialectTailBytes : 0;
  std::string tail(text.substr(tailStart));
  for (char& c : tail) c = Upper(c);
  std::string marker = kDialectMarker;
  for (char& c : marker) c = Upper(c);
  std::size_t at = tail.rfind(marker);
  if (at == std::string::npos) return kDialectUndetermined;
  std::size_t nameStart = at + marker.size();
  std::size_t nameEnd = tail.find_first_of("\r\n", nameStart);
  if (nameEnd == std::string::npos) nameEnd = tail.size();
  std::string_view name(tail.data() + nameStart, nameEnd - nameStart);
  while (!name.empty() && IsWhite(name.back())) name.remove_suffix(1);
  while (!name.empty() && IsWhite(name.front())) name.remove_prefix(1);
  return SpiceDialectFromName(name);
}

}  // namespace

std::string LastStatementAsWritten() {
  const LastStatementSource& last = g_lastStatement;
  std::string text(last.text);
  for (char& c : text)
    if (c == '\r') c = ' ';
  BlankStatementComments(text.data(), text.size(), last.raw);
  if (!last.keepTrailing) CutTrailingWhite(text);
  NormalizeBlanks(text, last.keepTrailing, 0);
  // The same steps as the read but the case: the same length, or not the statement.
  if (text.size() != last.length) return {};
  return text;
}

MessageId ReadStatement(NetlistSource& source, StatementHandle& handle, int flags) {
  std::string spare;  // the last statement's room, for the next one (no allocation per line)
  if (handle) spare = std::move(*handle);
  handle.reset();
  if (source.error) return source.error;
  if (!IsSourceOpen(source)) return kMsgEndOfInput;
  try {
    return ReadStatementText(source, handle, flags, std::move(spare));
  } catch (const std::bad_alloc&) {
    handle.reset();
    CloseSource(source);
    ReportMessage("E", kMsgOutOfMemory);
    return kMsgAlreadyReported;
  }
}

MessageId ReadNextStatement(NetlistSource& source, StatementHandle& handle) {
  if (source.dialect == kDialectUndetermined) DetectSpiceDialect(source);
  MessageId result = ReadStatement(source, handle, kReadFoldCase);
  if (result && result != kMsgEndOfInput && IsTextPageSource(source))
    SelectDocumentStatementLines(source.sourceDocument, source.page, source.statementLine);
  if (result || !handle || source.dialect != kDialectHSpice) return result;
  bool inDoubleQuotes = false, braceOpen = false;
  for (char& c : *handle) {
    if (c == '"') {
      inDoubleQuotes = !inDoubleQuotes;
    } else if (c == '\'' && !inDoubleQuotes) {
      c = braceOpen ? '}' : '{';
      braceOpen = !braceOpen;
    }
  }
  return kMsgOk;
}

void BlankStatementComments(char* text, std::size_t length, bool keepLayout) {
  bool lineStart = true;
  std::size_t i = 0;
  auto blankToLineEnd = [&] {
    while (i < length && text[i] != '\n') text[i++] = ' ';
  };
  while (i < length) {
    char c = text[i];
    if (c == '\t') {
      text[i++] = ' ';
    } else if (c == '\n') {
      if (!keepLayout) text[i] = ' ';
      ++i;
      while (i < length && (text[i] == ' ' || text[i] == '\t')) text[i++] = ' ';
      if (i < length && text[i] == '+') {
        if (!keepLayout) text[i] = ' ';
        ++i;
        lineStart = false;
      } else {
        lineStart = true;
      }
    } else if (lineStart && c == '*') {
      blankToLineEnd();
    } else if (!keepLayout && c == ';' &&
               !StartsWithNoCase(text + i, length - i, kExtensionMarker)) {
      blankToLineEnd();
    } else {
      lineStart = false;
      ++i;
    }
  }
}

void DetectSpiceDialect(NetlistSource& source) {
  int dialect = kDialectUndetermined;
  if (IsTextPageSource(source)) dialect = DocumentSpiceDialect(source.sourceDocument);
  else if (IsFileSource(source)) dialect = DialectFromTrailer(SourceText(source));
  if (dialect == kDialectUndetermined) dialect = Compile().g_defaultSpiceDialect;
  if (dialect == kDialectUndetermined) dialect = kDialectAmbiguous;
  source.dialect = dialect;
}

bool SourceHasMoreLines(const NetlistSource& source) {
  if (source.error) return true;  // the next read reports it
  bool textLeft = source.sourceText && source.sourceOffset < source.sourceLength;
  if (IsTextPageSource(source)) {
    int limit = source.pageLineCount ? source.pageLineCount : CountTextLines(SourceText(source));
    return source.line < limit && textLeft;
  }
  return textLeft;
}

}  // namespace qv
