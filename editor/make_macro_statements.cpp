/*
 * Gathers the .MODEL and .DEFINE statements a macro needs from its source circuit.
 * ModelAndDefineStatements reads the text pages line by line, tracking subcircuit depth and
 * whether the last statement is being carried; CopyModelStatements puts the result on the macro's
 * first text page and adds matching grid texts. A statement is recognised by its first word alone,
 * compared without case.
 */
#include "editor/make_macro_statements.h"

#include <sstream>

#include "core/text_utils.h"

namespace qv {
namespace {

// The first word of a statement line, without leading blanks.
std::string_view FirstWord(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t(", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool IsCarriedStatement(std::string_view line) {
  const std::string_view word = FirstWord(line);
  return EqualNoCase(word, ".MODEL") || EqualNoCase(word, ".DEFINE");
}

}  // namespace

std::string ModelAndDefineStatements(CCirDoc& source) {
  std::string statements;
  for (int page = 0; page < static_cast<int>(source.circuit.pages.size()); ++page) {
    if (source.circuit.pages[static_cast<std::size_t>(page)].type != kPageText) continue;
    const TextBuffer* text = source.PageText(page);
    if (!text) continue;
    // Depth starts again on each page, so a .SUBCKT left open does not hide the next page's
    // statements.
    int depth = 0;
    bool carrying = false;
    std::istringstream lines(text->Text());
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find_first_not_of(" \t");
      // A continuation line belongs to the statement above it and is kept only if that one was; a
      // blank or other line in between ends the carrying.
      if (first != std::string::npos && line[first] == '+') {
        if (carrying) statements += line + "\r\n";
        continue;
      }
      carrying = false;
      const std::string_view word = FirstWord(line);
      if (EqualNoCase(word, ".SUBCKT")) ++depth;
      else if (EqualNoCase(word, ".ENDS")) depth = depth > 0 ? depth - 1 : 0;
      else if (depth == 0 && IsCarriedStatement(line)) {
        statements += line.substr(first) + "\r\n";
        carrying = true;
      }
    }
  }
  return statements;
}

void CopyModelStatements(CCirDoc& macro, CCirDoc& source) {
  const std::string statements = ModelAndDefineStatements(source);
  for (int page = 0; page < static_cast<int>(macro.circuit.pages.size()); ++page)
    if (macro.circuit.pages[static_cast<std::size_t>(page)].type == kPageText) {
      if (TextBuffer* text = macro.PageText(page)) text->SetText(statements);
      break;
    }
  for (const GridTextRecord& t : source.circuit.gridTexts) {
    // Selected texts are left out because MakeMacro copies those itself.
    if ((t.style.flags & 1) || !IsCarriedStatement(t.text)) continue;
    GridTextRecord copy = t;
    copy.page = 0;
    copy.style.flags = 0;
    macro.circuit.gridTexts.push_back(std::move(copy));
  }
}

}  // namespace qv
