#pragma once
// Small in-place functions on terminated texts: trimming, case mapping, searching,
// wildcard matching, brace and parenthesis matching, a tokenizer with a remembered
// position and a natural-order comparison. None of them allocates. Functions that edit
// in place return the text; finders return a position in it (or null).
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_class.h"

namespace qv {

inline constexpr int kFormatTextMax = 1370;  // characters FormatText keeps

// Trimming and editing (white space is class 0x40000; blanks are ' ' only).
char* TrimRightSpace(char* text);
char* TrimLeftSpace(char* text);
char* TrimSpace(char* text);
char* TrimRightBlanks(char* text);
char* TrimLeftBlanks(char* text);
char* TrimBlanks(char* text);
char* CollapseBlanks(char* text);  // runs of blanks become one blank
char* ReplaceChar(char* text, char from, char to);
char* RemoveChar(char* text, char c);
char* RemoveWhiteSpace(char* text);
char* AppendChar(char* text, char c);        // text must have room for one more byte
char* PadToWidth(char* text, int width);     // text must hold width + 1 bytes
char* StripQuotes(char* text);               // leading '"' and then a final '"'
char* UnquoteText(char* text);               // same as StripQuotes
char* SplitAtChar(char* text, char c);       // cuts at the first c; the rest or null

// Copying and case.
char* CopyTextN(char* destination, const char* source, std::size_t size);
char* CopyUntilChar(char* destination, const char* source, char c);
char* CopyFirstWord(char* destination, const char* source);
char* CopyUpper(char* destination, const char* source);  // null source gives ""
char* CopyUpperOutsideQuotes(char* destination, const char* source);
// Copies while the characters have a bit of the mask, at most size - 1 of them, and
// terminates; size 0 copies nothing. Returns the source position where copying stopped.
const char* CopyWhileInClass(char* destination, const char* source, CharClassMask mask,
                             std::size_t size);
// The first character without a bit of the mask (never past the terminator).
const char* SkipCharsInClass(const char* text, CharClassMask mask);
inline char* SkipCharsInClass(char* text, CharClassMask mask) {
  return const_cast<char*>(SkipCharsInClass(static_cast<const char*>(text), mask));
}
void SkipWhiteSpaceCursor(const char*& cursor);
void SkipWhiteSpaceCursor(char*& cursor);
void SkipBlanksAndCommas(const char*& cursor);
void SkipBlanksAndCommas(char*& cursor);
void SwapDoubles(double& a, double& b);

// Formatting. FormatText formats through a local buffer of kFormatTextMax characters
// (longer results are cut), so the destination must hold kFormatTextMax + 1 bytes.
char* FormatText(char* destination, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Bounded printf; the last byte of the destination is always 0. Returns the number of
// characters stored.
int FormatTextN(char* destination, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Bounded printf over an argument list that a variadic caller collected.
int FormatArgList(char* destination, std::size_t size, const char* format, va_list args);

// Searching and testing.
const char* FindTextNoCase(const char* text, const char* pattern);
inline char* FindTextNoCase(char* text, const char* pattern) {
  return const_cast<char*>(FindTextNoCase(static_cast<const char*>(text), pattern));
}
const char* FindCharNoCase(const char* text, char c);
inline char* FindCharNoCase(char* text, char c) {
  return const_cast<char*>(FindCharNoCase(static_cast<const char*>(text), c));
}
bool AllCharsInClass(const char* text, CharClassMask mask);  // "" counts as true
bool IsAllDigits(const char* text);                           // non-empty, 0-9 only
std::size_t TrailingDigitsStart(const char* text);
// 0 when the text matches the pattern ('*' matches the rest, '?' one character, and a
// pattern that ends early matches any longer text), else 1.
int WildcardMismatch(const char* pattern, const char* text);
const char* FindParenEnd(const char* text);
inline char* FindParenEnd(char* text) {
  return const_cast<char*>(FindParenEnd(static_cast<const char*>(text)));
}
const char* FindBraceEnd(const char* text);
inline char* FindBraceEnd(char* text) {
  return const_cast<char*>(FindBraceEnd(static_cast<const char*>(text)));
}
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
