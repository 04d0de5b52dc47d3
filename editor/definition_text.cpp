/*
 * Finds, builds, renames and stores the text blocks of .SUBCKT and .DEFINE statements. A lookup
 * scans the text pages for the command and name and yields a Span of line numbers, which is turned
 * into CR LF text for the caller or handed to WriteSpan to be replaced. The rename and name
 * functions work on plain strings and touch no document. A Span counts lines of the text as it was
 * when scanned, so it must be used before that page is edited.
 */
#include "editor/definition_text.h"

#include <cctype>

#include "circuit/cir_doc.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "editor/model_name_list.h"
#include "netlist/reader/compile_document.h"
#include "netlist/statements/library_lookup.h"

namespace qv {
namespace {

std::string JoinCrLf(const std::vector<std::string>& lines, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i <= last && i < lines.size(); ++i) text += lines[i] + (i < last ? "\r\n" : "");
  return text;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first word of a line and the word after it.
std::string WordAt(const std::string& line, std::size_t from, std::size_t* end = nullptr) {
  const std::size_t start = line.find_first_not_of(" \t", from);
  if (start == std::string::npos) {
    if (end) *end = line.size();
    return {};
  }
  std::size_t stop = line.find_first_of(" \t", start);
  if (stop == std::string::npos) stop = line.size();
  if (end) *end = stop;
  return line.substr(start, stop - start);
}

bool IsCommandLine(const std::string& line, const char* command, const std::string& name) {
  std::size_t end = 0;
  if (!EqualNoCase(WordAt(line, 0, &end), command)) return false;
  // An empty name accepts any statement of the command, which the library branch of
  // FindSubcktDefinition relies on.
  return name.empty() || EqualNoCase(WordAt(line, end), name);
}

bool IsContinuationLine(const std::string& line) {
  const std::size_t k = line.find_first_not_of(" \t");
  return k != std::string::npos && line[k] == '+';
}

// Where a definition stands on a text page: lines first..last.
struct Span {
  int page = -1;
  std::size_t first = 0, last = 0;
};

// The .SUBCKT name line through its matching .ENDS (nested blocks counted).
std::size_t SubcktEnd(const std::vector<std::string>& lines, std::size_t first) {
  // Counts nesting: with .SUBCKT A, .SUBCKT B, .ENDS, .ENDS the depth runs 1, 2, 1, 0 and the
  // fourth line is the end.
  int depth = 0;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string word = Upper(WordAt(lines[i], 0));
    if (word == ".SUBCKT") ++depth;
    if (word == ".ENDS" && --depth <= 0) return i;
  }
  // A block without its closing .ENDS reaches to the last line of the text. The list must not be
  // empty here, or the subtraction would wrap round.
  return lines.size() - 1;
}

// A define statement: its line and the '+' lines after it.
std::size_t DefineEnd(const std::vector<std::string>& lines, std::size_t first) {
  std::size_t last = first;
  while (last + 1 < lines.size() && IsContinuationLine(lines[last + 1])) ++last;
  return last;
}

template <typename EndOf>
Span FindOwnSpan(CCirDoc& document, const char* command, const std::string& name, EndOf endOf) {
  for (int page = 0; page < static_cast<int>(document.circuit.pages.size()); ++page) {
    const CircuitPage& p = document.circuit.pages[static_cast<std::size_t>(page)];
    if (p.type != kPageText || !p.text) continue;
    const std::vector<std::string> lines = TextLinesOf(p.text->Text());
    // The first match in page order wins; a later definition of the same name is not reached.
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (IsCommandLine(lines[i], command, name)) return Span{page, i, endOf(lines, i)};
  }
  return {};
}

// Replaces the span (or appends after the last line holding text of the "Text" page).
bool WriteSpan(CCirDoc& document, const Span& span, const std::string& text) {
  const int page = span.page >= 0 ? span.page : document.FindTextPage();
  TextBuffer* buffer = page >= 0 ? document.PageText(page) : nullptr;
  if (!buffer) return false;
  std::vector<std::string> lines = TextLinesOf(buffer->Text());
  // Rejoining the lines would lose whether the page ended in a line end, so that is noted here and
  // restored below.
  const bool endsWithLineEnd = !buffer->Text().empty() && buffer->Text().back() == '\n';
  // Blank lines at the end of the new text are dropped, so storing the same block again and again
  // does not push the following lines down.
  std::vector<std::string> added = TextLinesOf(text);
  while (!added.empty() && added.back().find_first_not_of(" \t") == std::string::npos) added.pop_back();
  std::size_t at = 0;
  if (span.page >= 0) {
    at = span.first;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(span.first),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(span.last + 1, lines.size())));
  } else {
    at = lines.size();
    while (at > 0 && lines[at - 1].find_first_not_of(" \t") == std::string::npos) --at;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += lines[i] + (i + 1 < lines.size() || endsWithLineEnd ? "\r\n" : "");
  buffer->SetText(joined);
  document.SetDirty(1);
  return true;
}

}  // namespace

FoundDefinition FindSubcktDefinition(CCirDoc& document, const std::string& name) {
  FoundDefinition found;
  // A blank name is refused here because IsCommandLine would take an empty one as a match for any
  // .SUBCKT.
  if (WordAt(name, 0).empty()) return found;
  if (const Span own = FindOwnSpan(document, ".SUBCKT", name, SubcktEnd); own.page >= 0) {
    const std::vector<std::string> lines = TextLinesOf(document.PageText(own.page)->Text());
    found.found = true;
    found.text = JoinCrLf(lines, own.first, own.last);
    return found;
  }
  CompileDocument compile;
  PrepareLibraryLookup(document, compile);
  const std::optional<SubcktPlace> place = FindLibrarySubckt(compile, name);
  if (!place || !place->text || place->offset >= place->text->size()) return found;
  const std::vector<std::string> lines = TextLinesOf(place->text->substr(place->offset));
  if (lines.empty() || !IsCommandLine(lines[0], ".SUBCKT", {})) return found;
  found.found = true;
  found.text = JoinCrLf(lines, 0, SubcktEnd(lines, 0));
  found.file = place->file;
  return found;
}

std::string SubcktSkeleton(const std::string& name, const std::vector<std::string>& pins) {
  const std::string shown = name.empty() ? "Name" : name;
  std::string text = ".SUBCKT " + shown + " ";
  for (const std::string& pin : pins) text += pin + " ";
  return text + "\r\n.ENDS " + shown;
}

std::string RenameSubcktText(const std::string& text, const std::string& name) {
  std::vector<std::string> lines = TextLinesOf(text);
  int depth = 0;
  for (std::string& line : lines) {
    std::size_t end = 0;
    const std::string word = Upper(WordAt(line, 0, &end));
    // Only the outermost block is renamed. The depth is raised even when the test fails, so an
    // inner .SUBCKT takes it from 1 to 2 and the inner .ENDS back to 1, which leaves that .ENDS as
    // it was.
    if (word == ".SUBCKT" && depth++ == 0) {
      std::size_t nameEnd = 0;
      const std::string old = WordAt(line, end, &nameEnd);
      line = line.substr(0, end) + " " + name + (old.empty() ? std::string() : line.substr(nameEnd));
    } else if (word == ".ENDS" && --depth == 0) {
      line = line.substr(0, end) + " " + name;
    }
  }
  return lines.empty() ? text : JoinCrLf(lines, 0, lines.size() - 1);
}

// The place is found by the name argument, not by the name inside text, so a block whose text was
// renamed overwrites the old definition when the caller passes the old name.
bool StoreSubcktDefinition(CCirDoc& document, const std::string& name, const std::string& text) {
  return WriteSpan(document, FindOwnSpan(document, ".SUBCKT", name, SubcktEnd), text);
}

std::string StimulusDefineName(const std::string& command) {
  std::string name;
  for (char c : command)
    if (c != ' ' && c != '\t') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "1 in" has become "1IN" here and turns into "_1IN", since a digit cannot begin a define name.
  // A command of blanks stays empty.
  if (!name.empty() && !std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') name.insert(0, "_");
  return name;
}

FoundDefinition FindDefineStatement(CCirDoc& document, const std::string& name) {
  FoundDefinition found;
  if (name.empty()) return found;
  if (const Span own = FindOwnSpan(document, ".DEFINE", name, DefineEnd); own.page >= 0) {
    found.found = true;
    found.text = JoinCrLf(TextLinesOf(document.PageText(own.page)->Text()), own.first, own.last);
  }
  return found;
}

std::string DefineNameOfText(const std::string& text) {
  const std::string first = TextLinesOf(text).empty() ? std::string() : TextLinesOf(text)[0];
  std::size_t end = 0;
  if (!EqualNoCase(WordAt(first, 0, &end), ".define")) return {};
  const std::string name = WordAt(first, end);
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return {};
  // For ".define A=5" the word is "A=5", whose "=" makes the whole name invalid, so the result is
  // empty and not "A".
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
  return name;
}

std::string DefineBodyOfText(const std::string& text) {
  std::string body;
  bool firstLine = true;
  // ".define IN 0ns 0" followed by "+ 10ns 1" gives "0ns 0 10ns 1". Blank lines are passed over
  // without ending the statement.
  for (std::string line : TextLinesOf(text)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::size_t end = 0;
    if (firstLine && EqualNoCase(WordAt(line, 0, &end), ".define")) {
      WordAt(line, end, &end);  // the name
      line = line.substr(end);
    } else if (IsContinuationLine(line)) {
      line = line.substr(line.find('+') + 1);
    } else if (!firstLine) {
      break;  // the next statement
    }
    firstLine = false;
    TrimSpace(line);
    if (!line.empty()) body += (body.empty() ? "" : " ") + line;
  }
  return body;
}

std::string RenameDefineText(const std::string& text, const std::string& name) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  const std::string rest = start == std::string::npos ? std::string() : text.substr(start);
  // The command is 7 characters long and must be followed by a blank, a line end or nothing, so
  // ".defined X" is not taken for a .define.
  if (!StartsWithNoCase(rest, ".define") || (rest.size() > 7 && rest[7] != ' ' && rest[7] != '\t' && rest[7] != '\r' &&
                                             rest[7] != '\n'))
    return ".define " + name;
  const std::size_t lineEnd = rest.find_first_of("\r\n");
  const std::string first = rest.substr(0, lineEnd);
  const std::string after = lineEnd == std::string::npos ? std::string() : rest.substr(lineEnd);
  std::size_t nameEnd = 0;
  const std::string old = WordAt(first, 7, &nameEnd);
  // A statement without a name (".define" alone, or its value right after) gets one.
  if (old.empty() || old != DefineNameOfText(first)) {
    // With the new name X, ".define 5k" has the word "5k", which is no valid name, so it is kept
    // as the value and the result is ".define X 5k".
    std::string value = first.substr(7);
    TrimSpace(value);
    return first.substr(0, 7) + " " + name + (value.empty() ? std::string() : " " + value) + after;
  }
  // The command keeps its own letter case, and everything after the old name, continuation lines
  // included, is carried over unchanged.
  return first.substr(0, 7) + " " + name + first.substr(nameEnd) + after;
}

bool StoreDefineStatement(CCirDoc& document, const std::string& name, const std::string& text) {
  return WriteSpan(document, FindOwnSpan(document, ".DEFINE", name, DefineEnd), text);
}

}  // namespace qv
