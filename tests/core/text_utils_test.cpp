#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

// Runs an in-place edit on a copy of the input in a roomy buffer.
template <typename Edit>
std::string Edited(const char* input, Edit edit) {
  char buffer[256];
  std::strcpy(buffer, input);
  return edit(buffer);
}

struct EditCase {
  const char* name;
  char* (*edit)(char*);
  const char* input;
  const char* expected;
};

char* PadTo3(char* t) { return PadToWidth(t, 3); }
char* PadTo6(char* t) { return PadToWidth(t, 6); }
char* DotToComma(char* t) { return ReplaceChar(t, '.', ','); }
char* RemoveX(char* t) { return RemoveChar(t, 'x'); }
char* AppendZ(char* t) { return AppendChar(t, 'Z'); }

TEST(TextUtils, InPlaceEdits) {
  const EditCase cases[] = {
      {"TrimRightSpace", TrimRightSpace, " a b \t\r\n", " a b"},
      {"TrimLeftSpace", TrimLeftSpace, "\t\n a b ", "a b "},
      {"TrimSpace", TrimSpace, " \t a \r", "a"},
      {"TrimSpaceAllWhite", TrimSpace, " \t\r\n", ""},
      {"TrimRightBlanks", TrimRightBlanks, "a \t  ", "a \t"},
      {"TrimLeftBlanks", TrimLeftBlanks, "  \ta", "\ta"},
      {"TrimBlanks", TrimBlanks, "  a  ", "a"},
      {"CollapseBlanks", CollapseBlanks, "a   b", "a b"},
      {"CollapseBlanksEdges", CollapseBlanks, "  a  b  ", " a b "},
      {"CollapseBlanksEmpty", CollapseBlanks, "", ""},
      {"PadCut", PadTo3, "abcdef", "abc"},
      {"PadFill", PadTo6, "ab", "ab    "},
      {"ReplaceChar", DotToComma, "1.5.2", "1,5,2"},
      {"RemoveChar", RemoveX, "xaxbx", "ab"},
      {"RemoveWhiteSpace", RemoveWhiteSpace, " a\tb\r\nc ", "abc"},
      {"AppendChar", AppendZ, "ab", "abZ"},
      {"StripQuotes", StripQuotes, "\"abc\"", "abc"},
      {"StripQuotesOpenOnly", StripQuotes, "\"abc", "abc"},
      {"StripQuotesNotLeading", StripQuotes, "abc\"", "abc\""},
      {"UnquoteText", UnquoteText, "\"\"", ""},
  };
  for (const EditCase& c : cases) EXPECT_EQ(Edited(c.input, c.edit), c.expected) << c.name;
}

TEST(TextUtils, CollapseBlanksLeavesSharedEmptyTextAlone) {
  static const char kEmpty[] = "";  // read-only storage: writing would fault
  EXPECT_EQ(CollapseBlanks(const_cast<char*>(kEmpty)), kEmpty);
}

TEST(TextUtils, SplitAtChar) {
  char text[] = "key=value=x";
  char* rest = SplitAtChar(text, '=');
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(text, "key");
  EXPECT_STREQ(rest, "value=x");
  char none[] = "novalue";
  EXPECT_EQ(SplitAtChar(none, '='), nullptr);
  EXPECT_STREQ(none, "novalue");
}

TEST(TextUtils, BoundedCopies) {
  char d[8];
  std::memset(d, 'Q', sizeof d);
  CopyTextN(d, "abcdefghij", 4);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(d[4], 'Q');  // nothing written past size
  CopyUntilChar(d, "ab,cd", ',');
  EXPECT_STREQ(d, "ab");
  CopyFirstWord(d, "R1 1 2");
  EXPECT_STREQ(d, "R1");
  CopyUpper(d, "aBc1");
  EXPECT_STREQ(d, "ABC1");
  CopyUpper(d, nullptr);
  EXPECT_STREQ(d, "");
  char q[32];
  CopyUpperOutsideQuotes(q, "a \"bc\" d");
  EXPECT_STREQ(q, "A \"bc\" D");
}

TEST(TextUtils, CopyWhileInClass) {
  char d[8];
  const char* src = "abc123+x";
  const char* stop = CopyWhileInClass(d, src, kClassIdentChar, sizeof d);
  EXPECT_STREQ(d, "abc123");
  EXPECT_EQ(stop, src + 6);
  stop = CopyWhileInClass(d, src, kClassIdentChar, 3);
  EXPECT_STREQ(d, "ab");
  EXPECT_EQ(stop, src + 2);
  d[0] = 'Q';
  EXPECT_EQ(CopyWhileInClass(d, src, kClassIdentChar, 0), src);
  EXPECT_EQ(d[0], 'Q');
  // A mask that includes the NUL byte's class still stops at the terminator.
  const char* shortText = "  ";
  EXPECT_EQ(CopyWhileInClass(d, shortText, kClassSpaceNulParen, sizeof d), shortText + 2);
}

TEST(TextUtils, SkippingAndCursors) {
  const char* text = "  \t(x";
  EXPECT_EQ(SkipCharsInClass(text, kClassSpaceNulParen), text + 4);
  const char* empty = "";
  EXPECT_EQ(SkipCharsInClass(empty, kClassNul), empty);  // never past the terminator
  const char* cursor = " \t x";
  SkipWhiteSpaceCursor(cursor);
  EXPECT_EQ(*cursor, 'x');
  const char* list = " , ,\t5";
  SkipBlanksAndCommas(list);
  EXPECT_EQ(*list, '5');
  double a = 1, b = 2;
  SwapDoubles(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(TextUtils, Formatting) {
  std::vector<char> big(kFormatTextMax + 1);
  std::string longArg(2000, 'x');
  FormatText(big.data(), "%s", longArg.c_str());
  EXPECT_EQ(std::strlen(big.data()), static_cast<std::size_t>(kFormatTextMax));
  char small[6];
  EXPECT_EQ(FormatTextN(small, sizeof small, "%d-%s", 12, "abcdef"), 5);
  EXPECT_STREQ(small, "12-ab");
  EXPECT_EQ(FormatTextN(small, sizeof small, "%d", 7), 1);
  EXPECT_STREQ(small, "7");
}

TEST(TextUtils, Finders) {
  const char* text = "Hello World";
  EXPECT_EQ(FindTextNoCase(text, "WORLD"), text + 6);
  EXPECT_EQ(FindTextNoCase(text, "worlds"), nullptr);
  EXPECT_EQ(FindCharNoCase(text, 'w'), text + 6);
  EXPECT_EQ(FindCharNoCase(text, 'z'), nullptr);
  EXPECT_TRUE(AllCharsInClass("", kClassDigit));
  EXPECT_TRUE(AllCharsInClass("0x1F", kClassHexDigit | kClassLower));
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
}

TEST(TextUtils, TrailingDigitsStart) {
  EXPECT_EQ(TrailingDigitsStart("R12"), 1u);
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

TEST(TextUtils, ParenAndBraceEnds) {
  const char* text = "f(a(b)c)d";
  EXPECT_EQ(FindParenEnd(text), text + 8);
  const char* open = "(a(b)";
  EXPECT_EQ(FindParenEnd(open), open + 5);  // unbalanced: the end of the text
  const char* braces = "{x{y}}z";
  EXPECT_EQ(FindBraceEnd(braces), braces + 6);
}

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
    int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(TextUtils, NextTokenKeepsBraceGroups) {
  char text[] = "a, {b, c}, d";
  const CharClassMask mask = kClassComma | kClassBlank | kClassOpenBrace;
  EXPECT_STREQ(NextToken(text, mask), "a");
  EXPECT_STREQ(NextToken(nullptr, mask), "{b, c}");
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
  EXPECT_EQ(MakeUpper(s), "AB C");
  EXPECT_TRUE(EqualNoCase("Vout", "VOUT"));
  EXPECT_FALSE(EqualNoCase("Vout", "VOUT2"));
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
}

}  // namespace
}  // namespace qv
