#pragma once
// Character classes and case maps. Every lexical decision of the program (name
// character, number start, operator, delimiter, white space) is one look-up in
// CharClassTable; every case-insensitive comparison goes through UpperCaseTable.
// The tables are computed at compile time, so they are valid before any static
// initialiser runs and cost nothing at start-up.
#include <array>
#include <cstdint>

namespace qv {

using CharClassMask = std::uint32_t;

// Class bits. "Letters" are the ASCII letters only; bytes 128-255 have no class bits.
inline constexpr CharClassMask kClassNameChar = 0x1;          // letters, digits, $ % * + - / _
inline constexpr CharClassMask kClassIdentChar = 0x2;         // letters, digits, _
inline constexpr CharClassMask kClassIdentStart = 0x4;        // letters, _
inline constexpr CharClassMask kClassNameCharDot = 0x8;       // 0x1 and '.'
inline constexpr CharClassMask kClassNumberChar = 0x10;       // digits + - . e E
inline constexpr CharClassMask kClassSpaceNulParen = 0x20;    // white space, NUL, '('
inline constexpr CharClassMask kClassNumberStart = 0x40;      // digits + - .
inline constexpr CharClassMask kClassSeparator = 0x80;        // blank " ( ) , = { | }
inline constexpr CharClassMask kClassAlnum = 0x100;           // letters and digits
inline constexpr CharClassMask kClassNone = 0x200;            // no member
inline constexpr CharClassMask kClassDot = 0x400;             // '.'
inline constexpr CharClassMask kClassDigit = 0x800;           // 0-9
inline constexpr CharClassMask kClassOperator = 0x1000;       // & * + - / ^ | ~
inline constexpr CharClassMask kClassCompare = 0x2000;        // ! < = >
inline constexpr CharClassMask kClassDigitalLevel = 0x4000;   // 0 1 F R X
inline constexpr CharClassMask kClassCloseParen = 0x8000;     // ')'
inline constexpr CharClassMask kClassListDelimiter = 0x10000;       // , = ( ) [ ] < > NUL
inline constexpr CharClassMask kClassListDelimiterBlank = 0x20000;  // 0x10000, '%', blank
inline constexpr CharClassMask kClassWhiteSpace = 0x40000;    // tab LF VT FF CR blank
inline constexpr CharClassMask kClassNul = 0x80000;           // the NUL byte
inline constexpr CharClassMask kClassHexDigit = 0x100000;     // 0-9 a-f A-F
inline constexpr CharClassMask kClassOpenParen = 0x200000;    // '('
inline constexpr CharClassMask kClassEquals = 0x400000;       // '='
inline constexpr CharClassMask kClassLower = 0x800000;        // a-z
inline constexpr CharClassMask kClassUpper = 0x1000000;       // A-Z
inline constexpr CharClassMask kClassPrintable = 0x2000000;   // bytes 32 to 126
inline constexpr CharClassMask kClassExprDelimiter = 0x4000000;  // expression delimiters
inline constexpr CharClassMask kClassBlank = 0x8000000;       // ' '
inline constexpr CharClassMask kClassComma = 0x10000000;      // ','
inline constexpr CharClassMask kClassOpenBrace = 0x20000000;  // '{' (also NextToken's brace mode)
inline constexpr CharClassMask kClassCloseBrace = 0x40000000; // '}'
inline constexpr CharClassMask kClassOctalDigit = 0x80000000; // 0-7

namespace char_class_detail {

constexpr bool IsIn(unsigned c, const char* members, bool withNul = false) {
  if (c == 0) return withNul;
  for (const char* m = members; *m; ++m)
    if (static_cast<unsigned char>(*m) == c) return true;
  return false;
}

constexpr CharClassMask ClassOf(unsigned c) {
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  const bool letter = upper || lower;
  const bool digit = c >= '0' && c <= '9';
  const bool white = c == ' ' || (c >= 9 && c <= 13);
  CharClassMask m = 0;
  const bool nameChar = letter || digit || IsIn(c, "$%*+-/_");
  if (nameChar) m |= kClassNameChar;
  if (letter || digit || c == '_') m |= kClassIdentChar;
  if (letter || c == '_') m |= kClassIdentStart;
  if (nameChar || c == '.') m |= kClassNameCharDot;
  if (digit || IsIn(c, "+-.eE")) m |= kClassNumberChar;
  if (white || c == 0 || c == '(') m |= kClassSpaceNulParen;
  if (digit || IsIn(c, "+-.")) m |= kClassNumberStart;
  if (IsIn(c, " \"(),={|}")) m |= kClassSeparator;
  if (letter || digit) m |= kClassAlnum;
  if (c == '.') m |= kClassDot;
  if (digit) m |= kClassDigit;
  if (IsIn(c, "&*+-/^|~")) m |= kClassOperator;
  if (IsIn(c, "!<=>")) m |= kClassCompare;
  if (IsIn(c, "01FRX")) m |= kClassDigitalLevel;
  if (c == ')') m |= kClassCloseParen;
  if (IsIn(c, ",=()[]<>", true)) m |= kClassListDelimiter;
  if (IsIn(c, ",=()[]<>% ", true)) m |= kClassListDelimiterBlank;
  if (white) m |= kClassWhiteSpace;
  if (c == 0) m |= kClassNul;
  if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) m |= kClassHexDigit;
  if (c == '(') m |= kClassOpenParen;
  if (c == '=') m |= kClassEquals;
  if (lower) m |= kClassLower;
  if (upper) m |= kClassUpper;
  if (c >= 32 && c <= 126) m |= kClassPrintable;
  if (IsIn(c, " ,=()[]<>^~*/+-'!|&\x01\x02", true)) m |= kClassExprDelimiter;
  if (c == ' ') m |= kClassBlank;
  if (c == ',') m |= kClassComma;
  if (c == '{') m |= kClassOpenBrace;
  if (c == '}') m |= kClassCloseBrace;
  if (c >= '0' && c <= '7') m |= kClassOctalDigit;
  return m;
}

constexpr std::array<CharClassMask, 256> BuildClassTable() {
  std::array<CharClassMask, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = ClassOf(c);
  return t;
}

constexpr std::array<unsigned char, 256> BuildCaseTable(bool toUpper) {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    unsigned mapped = c;
    if (toUpper && c >= 'a' && c <= 'z') mapped = c - 'a' + 'A';
    if (!toUpper && c >= 'A' && c <= 'Z') mapped = c - 'A' + 'a';
    t[c] = static_cast<unsigned char>(mapped);
  }
  return t;
}

}  // namespace char_class_detail

inline constexpr std::array<CharClassMask, 256> CharClassTable =
    char_class_detail::BuildClassTable();
inline constexpr std::array<unsigned char, 256> UpperCaseTable =
    char_class_detail::BuildCaseTable(true);
inline constexpr std::array<unsigned char, 256> LowerCaseTable =
    char_class_detail::BuildCaseTable(false);

inline CharClassMask CharClassOf(char c) { return CharClassTable[static_cast<unsigned char>(c)]; }
inline bool IsInClass(char c, CharClassMask mask) { return (CharClassOf(c) & mask) != 0; }
inline char UpperChar(char c) {
  return static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
}

}  // namespace qv
