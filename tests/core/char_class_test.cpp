/*
 * Checks the character class table bit by bit and the case tables byte by byte against
 * expectations written out by hand. ClassTable pairs each of the 32 mask bits with its members,
 * and the first test tries all 256 bytes on every row, so a missing member fails just as an extra
 * one does.
 */
#include "core/char_class.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// Members of each class bit, written out independently of the table's construction.
struct ClassMembers {
  CharClassMask bit;
  std::string members;  // "\0" written as a real NUL through std::string(…, n)
};

std::string Letters() {
  std::string s;
  for (char c = 'A'; c <= 'Z'; ++c) s += c;
  for (char c = 'a'; c <= 'z'; ++c) s += c;
  return s;
}
const std::string kDigits = "0123456789";
// Built by count, because a literal would end at the NUL and leave the string empty.
const std::string kNul(1, '\0');

std::vector<ClassMembers> ClassTable() {
  const std::string letters = Letters();
  std::string printable;
  for (int c = 32; c <= 126; ++c) printable += static_cast<char>(c);
  return {
      {0x1, letters + kDigits + "$%*+-/_"},
      {0x2, letters + kDigits + "_"},
      {0x4, letters + "_"},
      {0x8, letters + kDigits + "$%*+-/_."},
      {0x10, kDigits + "+-.eE"},
      {0x20, std::string(" \t\n\v\f\r(") + kNul},
      {0x40, kDigits + "+-."},
      {0x80, " \"(),={|}"},
      {0x100, letters + kDigits},
      {0x200, ""},
      {0x400, "."},
      {0x800, kDigits},
      {0x1000, "&*+-/^|~"},
      {0x2000, "!<=>"},
      {0x4000, "01FRX"},
      {0x8000, ")"},
      {0x10000, std::string(",=()[]<>") + kNul},
      {0x20000, std::string(",=()[]<>% ") + kNul},
      {0x40000, "\t\n\v\f\r "},
      {0x80000, kNul},
      {0x100000, kDigits + "abcdefABCDEF"},
      {0x200000, "("},
      {0x400000, "="},
      {0x800000, "abcdefghijklmnopqrstuvwxyz"},
      {0x1000000, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {0x2000000, printable},
      {0x4000000, std::string(" ,=()[]<>^~*/+-'!|&\x01\x02") + kNul},
      {0x8000000, " "},
      {0x10000000, ","},
      {0x20000000, "{"},
      {0x40000000, "}"},
      {0x80000000, "01234567"},
  };
}

TEST(CharClassTable, EveryBitHasExactlyItsMembers) {
  for (const ClassMembers& row : ClassTable()) {
    for (int c = 0; c < 256; ++c) {
      // find looks at stored characters and not at the terminator, so byte 0 matches only in rows
      // that add kNul.
      bool expected = row.members.find(static_cast<char>(c)) != std::string::npos;
      bool actual = (CharClassTable[c] & row.bit) != 0;
      EXPECT_EQ(actual, expected) << "bit 0x" << std::hex << row.bit << " byte " << std::dec
                                  << c;
    }
  }
}

TEST(CharClassTable, KnownMasks) {
  // The full stop belongs to 0x8, 0x10, 0x40, 0x400 and the printable bit 0x2000000, which add up
  // to 0x2000458.
  EXPECT_EQ(CharClassTable['.'], 0x2000458u);
  EXPECT_EQ(CharClassTable[0], 0x40B0020u);
  EXPECT_EQ(CharClassTable['A'], 0x310010Fu);
  EXPECT_EQ(CharClassTable['_'], 0x200000Fu);
}

TEST(CharClassTable, HighBytesHaveNoClass) {
  for (int c = 128; c < 256; ++c) EXPECT_EQ(CharClassTable[c], 0u) << c;
}

TEST(CaseTables, MapOnlyAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    int up = (c >= 'a' && c <= 'z') ? c - 32 : c;
    int low = (c >= 'A' && c <= 'Z') ? c + 32 : c;
    EXPECT_EQ(UpperCaseTable[c], up) << c;
    EXPECT_EQ(LowerCaseTable[c], low) << c;
  }
  // Where char is signed this value is negative, so the lookup must convert it to 0..255 before
  // indexing.
  EXPECT_EQ(UpperChar('\xE4'), '\xE4');
  EXPECT_TRUE(IsInClass('e', kClassNumberChar));
  // Byte 255 has no class bit, so even a mask of all bits finds nothing.
  EXPECT_FALSE(IsInClass('\xFF', 0xFFFFFFFFu));
}

}  // namespace
}  // namespace qv
