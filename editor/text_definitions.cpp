/*
 * Finds the line where a subcircuit called in a text is defined in that same text. The call is
 * first put together from its continuation lines and its subcircuit name extracted; the lines are
 * then searched from the top for a ".SUBCKT" with that name. Keywords and names are compared
 * without regard to case.
 */
#include "editor/text_definitions.h"

#include "circuit/definition_help.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// The statement beginning at `first`, its "+" lines joined, cut at ';'.
std::string StatementAt(const std::vector<std::string>& lines, int first) {
  std::string text = lines[static_cast<std::size_t>(first)];
  for (std::size_t i = static_cast<std::size_t>(first) + 1; i < lines.size(); ++i) {
    const std::string& next = lines[i];
    const std::size_t start = next.find_first_not_of(" \t");
    // A blank line ends the statement just as a line without '+' does.
    if (start == std::string::npos || next[start] != '+') break;
    text += " " + next.substr(start + 1);
  }
  if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos) text.resize(semicolon);
  return text;
}

}  // namespace

int SubcktDefinitionLine(const std::vector<std::string>& lines, int line) {
  if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
  // The caller may point at a "+" line, whose own first character says nothing about the kind of
  // statement.
  const int first = StatementFirstLine(lines, line);
  const std::string statement = StatementAt(lines, first);
  const std::size_t start = statement.find_first_not_of(" \t");
  if (start == std::string::npos || (statement[start] != 'X' && statement[start] != 'x')) return -1;
  const std::string name = SubcktNameFromLine(statement);
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const std::size_t at = text.find_first_not_of(" \t");
    // The length test makes sure that seven characters are there to compare.
    if (at == std::string::npos || text.size() - at < 7 || !EqualNoCase(text.substr(at, 7), ".SUBCKT")) continue;
    const std::size_t nameStart = text.find_first_not_of(" \t", at + 7);
    // A name starting right at the seventh character means a longer word, such as ".SUBCKTS", and
    // not the keyword.
    if (nameStart == std::string::npos || nameStart == at + 7) continue;
    const std::size_t nameEnd = text.find_first_of(" \t", nameStart);
    // A name without a blank after it runs to the end of the line. The first matching definition
    // wins if there are several.
    if (EqualNoCase(text.substr(nameStart, nameEnd == std::string::npos ? std::string::npos : nameEnd - nameStart), name))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qv
