/*
 * Splits the clicked line at blanks to find the word, then walks up over continuation lines to
 * find the statement it belongs to. Lines of a subcircuit definition are ruled out first, and
 * every early return leaves taken false.
 */
#include "editor/probe_text_words.h"

#include <cctype>
#include <strings.h>

namespace qv {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips at most one leading blank: " R1 A" gives R1, while two leading blanks give an empty word.
std::string FirstWord(const std::string& line) {
  std::size_t start = line.empty() || !Blank(line[0]) ? 0 : 1;
  std::size_t end = start;
  while (end < line.size() && !Blank(line[end])) ++end;
  return line.substr(start, end - start);
}

// Whether the line lies inside a subcircuit definition (its .SUBCKT and .ENDS lines too).
bool InsideSubcircuit(const std::vector<std::string>& lines, int line) {
  int depth = 0;
  for (int i = 0; i <= line && i < static_cast<int>(lines.size()); ++i) {
    const std::string word = FirstWord(lines[static_cast<std::size_t>(i)]);
    if (strcasecmp(word.c_str(), ".SUBCKT") == 0) ++depth;
    // Tested after .SUBCKT has raised the depth and before .ENDS lowers it, which makes both
    // border lines count as inside.
    if (i == line) return depth > 0;
    // The depth stays at 0 on a stray .ENDS; a negative depth would hide the next definition.
    if (strcasecmp(word.c_str(), ".ENDS") == 0 && depth > 0) --depth;
  }
  return false;
}

}  // namespace

ProbeTextWords ProbeWordsAt(const std::vector<std::string>& lines, int line, int column) {
  ProbeTextWords result;
  if (line < 0 || line >= static_cast<int>(lines.size()) || column < 0 || column >= 1048) return result;
  if (InsideSubcircuit(lines, line)) return result;
  const std::string& text = lines[static_cast<std::size_t>(line)];
  std::size_t at = static_cast<std::size_t>(column);
  // Just past the end of a word still means that word.
  if ((at >= text.size() || Blank(text[at])) && at > 0 && at - 1 < text.size() && !Blank(text[at - 1])) --at;
  if (at >= text.size() || Blank(text[at])) return result;
  std::size_t start = at;
  while (start > 0 && !Blank(text[start - 1])) --start;
  std::size_t end = at;
  while (end < text.size() && !Blank(text[end])) ++end;
  result.word = text.substr(start, end - start);
  // The statement begins at the first line above that is no continuation.
  int first = line;
  while (first > 0 && !lines[static_cast<std::size_t>(first)].empty() && lines[static_cast<std::size_t>(first)][0] == '+')
    --first;
  const std::string& head = lines[static_cast<std::size_t>(first)];
  result.statement = FirstWord(head);
  const std::size_t nameStart = !head.empty() && Blank(head[0]) ? 1 : 0;
  // A continuation line can also have a word at its start, so the line must match too. In "R1 A B"
  // column 1 is on the name, column 3 is not.
  result.onName = first == line && start == nameStart;
  result.taken = true;
  return result;
}

}  // namespace qv
