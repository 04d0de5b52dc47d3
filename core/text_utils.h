#pragma once
// Small functions on texts: blank collapsing, bounded copies, case-free search and
// comparison, wildcard matching, natural order, a tokenizer with a remembered position,
// and string forms of trimming, case mapping and line splitting. The functions on
// terminated texts never allocate.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_class.h"

namespace qv {

// Editing in place.
char* CollapseBlanks(char* text);  // runs of blanks become one blank
// Copies at most size - 1 characters and terminates; size 0 copies nothing.
char* CopyTextN(char* destination, const char* source, std::size_t size);

// Searching and testing.
const char* FindTextNoCase(const char* text, const char* pattern);
bool IsAllDigits(const char* text);                           // non-empty, 0-9 only
std::size_t TrailingDigitsStart(const char* text);
// 0 when the text matches the pattern ('*' matches the rest, '?' one character, and a
// pattern that ends early matches any longer text), else 1.
int WildcardMismatch(const char* pattern, const char* text);
// Natural order: digit runs compare by value, the rest without case; R2 < R10, and an
// empty text orders after every non-empty one.
int CompareNatural(const char* a, const char* b);
// Splits the text at characters of the delimiter mask, remembering the position between
// calls (pass null to continue). With kClassOpenBrace in the mask, {...} groups stay
// inside a token. Overwrites the delimiter after each token with a terminator.
char* NextToken(char* text, CharClassMask mask);

// Case-insensitive comparison through UpperCaseTable (negative, 0, positive).
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// std::string forms of the common edits, for records that keep their texts as strings.
std::string& TrimSpace(std::string& text);
std::string& MakeUpper(std::string& text);
// The text's lines, a carriage return before each line feed dropped.
std::vector<std::string> TextLinesOf(const std::string& text);

}  // namespace qv
