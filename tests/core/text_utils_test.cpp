/*
 * Pins the edge cases of the text helpers: copying, searching, comparing, wildcard matching and
 * splitting. Several helpers change the caller's buffer, so their tests pass writable arrays or
 * strings instead of literals. Most cases sit in small tables of inputs with expected results.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(TextUtils, CollapseBlanks) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {{"a   b", "a b"}, {"  a  b  ", " a b "}, {"", ""}, {"a\t\tb", "a\t\tb"}};
  for (const auto& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.input);
    EXPECT_STREQ(CollapseBlanks(buffer), c.expected) << '"' << c.input << '"';
  }
}

TEST(TextUtils, CollapseBlanksLeavesSharedEmptyTextAlone) {
  static const char kEmpty[] = "";  // read-only storage: writing would fault
  EXPECT_EQ(CollapseBlanks(const_cast<char*>(kEmpty)), kEmpty);
}

TEST(TextUtils, BoundedCopies) {
  char d[8];
  std::memset(d, 'Q', sizeof d);
  // The size counts the terminator: 4 gives three characters and a zero in d[0] to d[3], so d[4]
  // keeps its Q.
  CopyTextN(d, "abcdefghij", 4);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(d[4], 'Q');  // nothing written past size
  d[0] = 'Q';
  CopyTextN(d, "abc", 0);
  EXPECT_EQ(d[0], 'Q');  // size 0 writes nothing, not even a terminator
}

TEST(TextUtils, Finders) {
  const char* text = "Hello World";
  EXPECT_EQ(FindTextNoCase(text, "WORLD"), text + 6);
  EXPECT_EQ(FindTextNoCase(text, "worlds"), nullptr);
  EXPECT_EQ(FindTextNoCase(text, ""), text);
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
}

TEST(TextUtils, TrailingDigitsStart) {
  EXPECT_EQ(TrailingDigitsStart("R12"), 1u);
  // With no trailing digits the result is the length of the text, so the digit part from there on
  // is empty.
  EXPECT_EQ(TrailingDigitsStart("ABC"), 3u);
  EXPECT_EQ(TrailingDigitsStart("123"), 0u);
  EXPECT_EQ(TrailingDigitsStart(""), 0u);
}

TEST(TextUtils, WildcardMismatch) {
  struct Case {
    const char* pattern;
    const char* text;
    int expected;
  } cases[] = {
      {"R*", "R1", 0},   {"R*", "RLOAD", 0}, {"R?", "R1", 0},  {"R?", "R12", 0},
      {"AB", "ABC", 0},  {"A??", "A", 0},    {"AB", "AC", 1},  {"ab", "AB", 0},
      {"A?C", "A", 1},   {"", "anything", 0}, {"X", "", 1},    {"*", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMismatch(c.pattern, c.text), c.expected) << c.pattern << " " << c.text;
}

// Digit runs compare by value, so "R2" comes before "R10". A text that ends first sorts after the
// longer one: "R1" comes before "R", and "x" before the empty text.
TEST(TextUtils, CompareNatural) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"x", "", -1},      {"", "x", 1},       {"", "", 0},       {"10", "9", 1},
      {"abc", "ABC", 0},  {"R2", "R10", -1},  {"R10", "R2", 1},  {"C1A", "C1B", -1},
      {"R1", "R", -1},    {"a1b2", "A1B2", 0}, {"Q", "R", -1},
  };
  for (const Case& c : cases) {
    int r = CompareNatural(c.a, c.b);
    // Only the sign of the result is relied on, so it is reduced to -1, 0 or 1.
    int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(TextUtils, NextTokenKeepsBraceGroups) {
  char text[] = "a, {b, c}, x{y {z}} w, d";
  // The open-brace class in the mask is what keeps a brace group whole. A null text continues in
  // the text of the previous call, so calls on two texts cannot be interleaved.
  const CharClassMask mask = kClassComma | kClassBlank | kClassOpenBrace;
  EXPECT_STREQ(NextToken(text, mask), "a");
  EXPECT_STREQ(NextToken(nullptr, mask), "{b, c}");
  EXPECT_STREQ(NextToken(nullptr, mask), "x{y {z}}");  // nested groups stay whole
  EXPECT_STREQ(NextToken(nullptr, mask), "w");
  EXPECT_STREQ(NextToken(nullptr, mask), "d");
  EXPECT_EQ(NextToken(nullptr, mask), nullptr);
  EXPECT_EQ(NextToken(nullptr, mask), nullptr);
}

TEST(TextUtils, NextTokenWithoutBraceModeSplitsInsideBraces) {
  char text[] = "  x{1 2}  ";
  const CharClassMask mask = kClassBlank;
  EXPECT_STREQ(NextToken(text, mask), "x{1");
  EXPECT_STREQ(NextToken(nullptr, mask), "2}");
  EXPECT_EQ(NextToken(nullptr, mask), nullptr);
}

TEST(TextUtils, StringForms) {
  std::string s = " \tab c\r\n";
  EXPECT_EQ(TrimSpace(s), "ab c");
  // Upper-casing gives "AB C" without the outer blanks because TrimSpace has already shortened s
  // in place.
  EXPECT_EQ(MakeUpper(s), "AB C");
  EXPECT_TRUE(EqualNoCase("Vout", "VOUT"));
  EXPECT_FALSE(EqualNoCase("Vout", "VOUT2"));
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  // A final line feed ends the last line; it does not start an empty one.
  EXPECT_EQ(TextLinesOf("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(TextLinesOf("x\r\n"), std::vector<std::string>{"x"});
  EXPECT_TRUE(TextLinesOf("").empty());
}

}  // namespace
}  // namespace qv
