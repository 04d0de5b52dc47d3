#pragma once
// The words of subcircuit statements (X calls and .SUBCKT headers): node names, keywords,
// parameter names, "=" and values. A value in braces or parentheses is one word however
// many blanks or commas it holds.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Splits at blanks and commas; "=" is a word of its own; "{...}", "(...)" and "\"...\""
// groups stay inside the word they begin or continue.
std::vector<std::string> SplitSubcktWords(std::string_view text);

// One parameter assignment of a call or header: NAME = VALUE.
struct SubcktAssignment {
  std::string name;
  std::string value;
};

// Reads "NAME = VALUE" items from words[position] on until a word that is not followed by
// "=" (position is left there). A name followed by something other than "=" ends the
// items; missingValue receives the name when "=" stands at the end without a value.
std::vector<SubcktAssignment> ReadAssignments(const std::vector<std::string>& words,
                                              std::size_t& position, std::string& missingValue);

// The keywords that switch the mode of a call or header ("PARAMS:", "TEXT:", "OPTIONAL:").
bool IsSubcktKeyword(std::string_view word);

}  // namespace qv
