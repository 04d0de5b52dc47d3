/*
 * Checks the scanner that cuts statement text into words, values and keywords, and the checks
 * built around it. A scan call moves the caller's own pointer past what it took, so the tests
 * compare both the word and the text that is left. Words too long for their buffer are cut in the
 * copy but passed whole in the source. The functions that find bad syntax return
 * kMsgAlreadyReported, and the message they showed is read from a RecordingUi.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/state_registry.h"
#include "netlist/reader/statement_scan.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

struct WordCase {
  const char* text;
  // When true, comments and the "+" that continues a statement on the next line are passed over;
  // when false, the line feed is still skipped like a blank but "+" is read as text.
  bool comments;
  const char* word;
  const char* rest;  // what the pointer is left at
};

class NextWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(NextWordTest, TakesOneWordAndLeavesThePointerAfterIt) {
  const WordCase& c = GetParam();
  char word[kWordBufferSize];
  const char* p = c.text;
  NextWord(word, p, c.comments);
  EXPECT_STREQ(word, c.word);
  EXPECT_STREQ(p, c.rest);
}

// An operator inside a word does not end it, while "(", "=", "," and a blank do. A "*" opens a
// comment line even when blanks stand before it. Empty text gives an empty word, which callers can
// use as their end test.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextWordTest,
    ::testing::Values(
        WordCase{"  Q1(", false, "Q1", "("},
        WordCase{"=5", false, "", "=5"},                            // pointer does not move
        WordCase{"R1 1 0", false, "R1", " 1 0"},
        WordCase{"1+2*X rest", false, "1+2*X", " rest"},            // a sum without blanks is one word
        WordCase{"A.B_C$%/D,E", false, "A.B_C$%/D", ",E"},
        WordCase{"\n+ 10K", true, "10K", ""},                       // the next line continues
        WordCase{"\n+ 10K", false, "+", " 10K"},                    // without comments "+" is a word
        WordCase{" ; note\n+ 5", true, "5", ""},                   // ";" comment to its line end
        WordCase{"\n* comment line\n+ 7", true, "7", ""},          // whole "*" comment line
        WordCase{"\n  * c\n  + 8 9", true, "8", " 9"},
        WordCase{"", true, "", ""}));

TEST(NextWordTest, LongWordIsCutToTheBufferAndFullyPassed) {
  std::string text(250, 'A');
  text += " NEXT";
  const char* p = text.c_str();
  char word[kWordBufferSize];
  // Filling the buffer first means the length checked below can only come from a terminator that
  // NextWord wrote.
  std::memset(word, 'x', sizeof word);
  NextWord(word, p, false);
  EXPECT_EQ(std::strlen(word), kWordBufferSize - 1);
  EXPECT_STREQ(p, " NEXT");  // the cut tail never reads as the next word
  NextWord(word, p, false);
  EXPECT_STREQ(word, "NEXT");
}

TEST(NextWordTest, SmallBuffersAreNeverOverrun) {
  char guard[16];
  std::memset(guard, '#', sizeof guard);
  char word[4];
  const char* p = "ABCDEFGH";
  NextWord(word, sizeof word, p, false);
  EXPECT_STREQ(word, "ABC");
  for (char c : guard) EXPECT_EQ(c, '#');
  // One byte has room for the terminator alone, yet the pointer must still pass all of "XYZ".
  char none[1];
  p = "XYZ";
  NextWord(none, sizeof none, p, false);
  EXPECT_STREQ(none, "");
  EXPECT_STREQ(p, "");
}

TEST(NextValueWordTest, TakesNestedBraceGroupsWhole) {
  char word[kWordBufferSize];
  // The first "}" closes only the inner group, so the braces have to be counted to reach the one
  // that matches the opening "{".
  const char* p = "  {A*{B+1}} rest";
  NextValueWord(word, p, false);
  EXPECT_STREQ(word, "{A*{B+1}}");
  EXPECT_STREQ(p, " rest");

  p = "{A+(B";  // never closes: to the end
  NextValueWord(word, p, false);
  EXPECT_STREQ(word, "{A+(B");
  EXPECT_STREQ(p, "");

  // A value that does not begin with a brace is read as an ordinary word, so the group after the
  // blank is left alone.
  p = "PLAIN {X}";
  NextValueWord(word, p, false);
  EXPECT_STREQ(word, "PLAIN");
}

TEST(NextValueWordTest, LongBraceGroupIsCutButPassedWhole) {
  // The group is 302 characters long with its braces; its cut copy has no closing brace, but the
  // pointer still lands after the real one.
  std::string text = "{" + std::string(300, 'B') + "} TAIL";
  const char* p = text.c_str();
  char word[kWordBufferSize];
  NextValueWord(word, p, false);
  EXPECT_EQ(std::strlen(word), kWordBufferSize - 1);
  EXPECT_STREQ(p, " TAIL");
}

// A std::string target has no fixed size, so nothing is cut here.
TEST(NextWordToStringTest, KeepsLongWordsWhole) {
  std::string text(500, 'W');
  const char* p = text.c_str();
  std::string word;
  NextWordToString(false, p, word);
  EXPECT_EQ(word.size(), 500u);
}

TEST(ScannerNesting, AnInnerScanDoesNotMoveTheOuterOne) {
  // The outer scan walks a statement; for each value it starts an inner scan over the
  // value's brace group. Positions belong to the callers, so both stay consistent.
  const char* outer = ".PARAM A={X {Y}} B={Z}";
  char word[kWordBufferSize];
  std::string names;
  NextWord(word, outer, false);
  EXPECT_STREQ(word, ".PARAM");
  for (;;) {
    NextWord(word, outer, false);
    // An empty word marks the end of the statement and is the loop's only regular exit.
    if (!*word) break;
    names += word;
    ASSERT_EQ(*outer, '=');
    // NextWord stops at "=" without passing it, so the caller must step over it before reading the
    // value.
    ++outer;
    char value[kWordBufferSize];
    NextValueWord(value, outer, false);
    // Starts behind the opening brace: for "{X {Y}}" the inner scan yields "X", while outer
    // already stands at " B={Z}".
    const char* inner = value + 1;
    char innerWord[kWordBufferSize];
    NextWord(innerWord, inner, false);  // nested scan over the group
    names += ":";
    names += innerWord;
    names += " ";
  }
  EXPECT_EQ(names, "A:X B:Z ");
}

TEST(ExpectEqualsTest, PassesEqualsAndFollowingCommentsOrReports) {
  // The recorder is not handed to the calls below, so it has to exist before them to catch their
  // messages.
  test::RecordingUi ui;
  const char* p = "=\n+ 5";
  EXPECT_EQ(ExpectEquals(p, nullptr), kMsgOk);
  EXPECT_STREQ(p, "5");
  // A blank before "=" is not skipped, so the caller must already stand on the sign.
  p = " =5";
  EXPECT_EQ(ExpectEquals(p, nullptr), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgExpecting);
  EXPECT_EQ(ui.messages[0].formatted, "Expecting '='.");
}

TEST(CheckNoExtraTextTest, OnlyCommentsMayRemain) {
  test::RecordingUi ui;
  EXPECT_EQ(CheckNoExtraText("  ; trailing\n* line\n+ ", nullptr), kMsgOk);
  // The message quotes the text without its leading blanks. The single recorded message also
  // proves that the call above, with comments and a bare "+", stayed silent.
  EXPECT_EQ(CheckNoExtraText("  IC=3", nullptr), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].formatted, "Extra text 'IC=3' found.");
}

TEST(ReadBraceGroupTest, TakesTheGroupAndCountsIt) {
  test::RecordingUi ui;
  // The scanner starts with an item count of 0; a successful read raises it by one, and the nested
  // group is not counted separately.
  StatementScanner scanner{"{A+{B}} {C}", 0};
  std::string group;
  ASSERT_EQ(ReadBraceGroup(scanner, group), kMsgOk);
  EXPECT_EQ(group, "{A+{B}}");
  EXPECT_STREQ(scanner.position, " {C}");
  EXPECT_EQ(scanner.itemCount, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ReadBraceGroupTest, ReportsTheMissingBrace) {
  test::RecordingUi ui;
  std::string group;
  StatementScanner notOpen{"A}", 0};
  EXPECT_EQ(ReadBraceGroup(notOpen, group), kMsgAlreadyReported);
  // Two braces open and one closes, so the group is still one level deep at the end of the text.
  StatementScanner notClosed{"{A+{B}", 0};
  EXPECT_EQ(ReadBraceGroup(notClosed, group), kMsgAlreadyReported);
  EXPECT_STREQ(notClosed.position, "{A+{B}");  // unchanged after a failure
  EXPECT_EQ(notClosed.itemCount, 0);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].formatted, "Expecting '{'.");
  EXPECT_EQ(ui.messages[1].formatted, "Expecting '}'.");
}

TEST(StartsWithNumberTest, SignsAndPointsMustReachADigit) {
  EXPECT_TRUE(StartsWithNumber("-.5"));
  EXPECT_TRUE(StartsWithNumber("10K"));
  EXPECT_TRUE(StartsWithNumber("+1E3"));
  EXPECT_FALSE(StartsWithNumber("-A"));
  EXPECT_FALSE(StartsWithNumber("NAME"));
  // Signs and a point alone are not a number, because no digit follows them.
  EXPECT_FALSE(StartsWithNumber("+-."));
  EXPECT_FALSE(StartsWithNumber(""));
}

TEST(JoinContinuationLinesTest, DropsMarksAndLineFeeds) {
  // The line feed with its "+" mark, and the "\r\n" before "X", each leave a single blank between
  // the words; the final line feed leaves nothing.
  std::string text = "R1 1 0\n+ 10K\r\nX\n";
  EXPECT_STREQ(JoinContinuationLines(text.data()), "R1 1 0 10K X");
}

TEST(CommandLineTest, CommandMustEndAtAWordBoundary) {
  EXPECT_TRUE(IsEndsLine(".ends"));
  EXPECT_TRUE(IsEndsLine(".ENDS;note"));
  EXPECT_TRUE(IsEndsLine(".ENDS X1"));
  EXPECT_FALSE(IsEndsLine(".ENDSX"));
  // ".END" is only a beginning of ".ENDS" and must not match. Letter case is ignored, and ";" ends
  // the command just as a blank does.
  EXPECT_FALSE(IsEndsLine(".END"));
  EXPECT_TRUE(IsSubcktLine(".Subckt AMP 1 2"));
  EXPECT_FALSE(IsSubcktLine(".SUBCKTS"));
}

TEST(KeywordLookupTest, FrequencyOptionsAndAnalysisKinds) {
  // The order of this array is the expected index of each option. Unlike the command checks, both
  // lookups are case-sensitive and give -1 for lower-case names.
  const char* options[] = {"MAG", "DB", "DEG", "RAD", "R_I"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FreqOptionIndex(options[i]), i);
  EXPECT_EQ(FreqOptionIndex("db"), -1);
  EXPECT_EQ(AnalysisKindFromName("TRAN"), 0);
  EXPECT_EQ(AnalysisKindFromName("AC"), 1);
  // AC and NOISE share kind 1, so the result is not a unique number for each name.
  EXPECT_EQ(AnalysisKindFromName("NOISE"), 1);
  EXPECT_EQ(AnalysisKindFromName("DC"), 2);
  EXPECT_EQ(AnalysisKindFromName("DISTO"), 3);
  EXPECT_EQ(AnalysisKindFromName("tran"), -1);
}

}  // namespace
}  // namespace qv
