/*
 * Picks apart single lines of circuit text and keeps help texts found there. ParseHelpCommand
 * appends to a table the caller owns and FindHelpText searches it, so lines must be parsed before
 * their keys can be found. The other two public functions keep no state and depend only on their
 * arguments.
 */
#include "circuit/definition_help.h"

#include <cctype>
#include <sstream>

namespace qv {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void CutAt(std::string& text, std::string_view marker) {
  if (const std::size_t at = text.find(marker); at != std::string::npos) text.resize(at);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string SubcktNameFromLine(std::string_view line) {
  std::string text = Upper(line);
  // Tabs become blanks first because the markers and the last-word search below look only for ' '.
  // "X1 in out amp PARAMS: gain=2" is cut to "X1 IN OUT AMP" and yields "AMP".
  for (char& c : text)
    if (c == '\t') c = ' ';
  CutAt(text, ";");
  CutAt(text, " TEXT:");
  CutAt(text, " PARAMS:");
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return {};
  return text.substr(blank + 1);
}

int StatementFirstLine(const std::vector<std::string>& lines, int line) {
  // A line past the end counts as the last one; with no lines this gives -1, which the return
  // turns into 0.
  if (line >= static_cast<int>(lines.size())) line = static_cast<int>(lines.size()) - 1;
  while (line > 0) {
    const std::string& text = lines[static_cast<std::size_t>(line)];
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    if (first >= text.size() || text[first] != '+') break;
    --line;
  }
  return line < 0 ? 0 : line;
}

bool ParseHelpCommand(HelpTextTable& table, std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  // The character after the word must be blank or absent, so ".HELPER" is refused.
  if (Upper(line.substr(at, 5)) != ".HELP" || (at + 5 < line.size() && !IsBlank(line[at + 5]))) return false;
  at += 5;
  while (at < line.size() && IsBlank(line[at])) ++at;
  std::size_t end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string key(line.substr(at, end - at));
  if (key.empty()) return false;
  std::string rest(line.substr(end));
  std::size_t from = 0;
  while (from < rest.size() && IsBlank(rest[from])) ++from;
  rest.erase(0, from);
  while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
  std::string text;
  // The size test keeps a lone quote from serving as both opening and closing quote.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') text = rest.substr(1, rest.size() - 2);
  else text = "Warning Missing Quotes on .help command for '" + key + "'.";
  // Both vectors grow together, since FindHelpText uses one index for both.
  table.keys.push_back(key);
  table.texts.push_back(text);
  return true;
}

std::string FindHelpText(const HelpTextTable& table, std::string_view key) {
  const std::string wanted = Upper(key);
  for (std::size_t i = 0; i < table.keys.size(); ++i)
    if (Upper(table.keys[i]) == wanted) return table.texts[i];
  return {};
}

}  // namespace qv
