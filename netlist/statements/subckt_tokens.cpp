/*
 * Cuts the text of subcircuit statements into words and reads assignments from them.
 * SplitSubcktWords makes the word list, and ReadAssignments then moves a caller's position through
 * it, stopping at a keyword so that the caller can switch mode and call again. Keywords match in
 * upper case only.
 */
#include "netlist/statements/subckt_tokens.h"

namespace qv {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// The end of a group that opens at text[i] (the index after its closing character, or the
// text's end when it does not close).
std::size_t GroupEnd(std::string_view text, std::size_t i) {
  // Only the kind of bracket that opened the group is counted: "{a{b}c}" ends at its second "}"
  // and gives 7. Quotes do not nest.
  const char open = text[i];
  if (open == '"') {
    std::size_t close = text.find('"', i + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
  }
  const char close = open == '{' ? '}' : ')';
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    else if (text[i] == close && --depth == 0) return i + 1;
  }
  return text.size();
}

}  // namespace

std::vector<std::string> SplitSubcktWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '=') {
      words.emplace_back("=");
      ++i;
      continue;
    }
    const std::size_t start = i;
    // A group is skipped in one jump, so separators and "=" inside it do not cut the word: "V={A,
    // B}" gives "V", "=" and "{A, B}".
    while (i < text.size() && !IsSeparator(text[i]) && text[i] != '=') {
      if (text[i] == '{' || text[i] == '(' || text[i] == '"') i = GroupEnd(text, i);
      else ++i;
    }
    words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::vector<SubcktAssignment> ReadAssignments(const std::vector<std::string>& words,
                                              std::size_t& position, std::string& missingValue) {
  std::vector<SubcktAssignment> items;
  missingValue.clear();
  while (position < words.size() && !IsSubcktKeyword(words[position])) {
    if (position + 1 >= words.size() || words[position + 1] != "=") break;
    // Another "=" or a keyword in the value's place also counts as a missing value. The items read
    // so far are returned, with position still on the name.
    if (position + 2 >= words.size() || words[position + 2] == "=" || IsSubcktKeyword(words[position + 2])) {
      missingValue = words[position];
      return items;
    }
    items.push_back({words[position], words[position + 2]});
    position += 3;
  }
  return items;
}

bool IsSubcktKeyword(std::string_view word) {
  return word == "PARAMS:" || word == "TEXT:" || word == "OPTIONAL:";
}

}  // namespace qv
