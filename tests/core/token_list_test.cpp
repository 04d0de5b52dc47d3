/*
 * Covers the token list, which splits a statement into reusable text items, and the character and
 * line buffers tested beside it. Split starts the list afresh and then tokenizes, while Tokenize
 * can be called directly on a new list. The list holds more items than tokens, so count() and
 * TokenCount() differ, and the item after the last token reads as an empty text that serves as the
 * end marker. Capacities count bytes including the terminator.
 */
#include "core/token_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/mem_alloc.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

std::vector<std::string> Tokens(const TokenList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.TokenCount(); ++i) out.push_back(list.Token(i));
  return out;
}

struct TokenCase {
  const char* text;
  int flags;
  std::vector<std::string> expected;
};

// GoogleTest finds this overload by the argument's type and uses it to print a failing case as its
// statement text.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, SplitsIntoExpectedTokens) {
  const TokenCase& c = GetParam();
  TokenList list;
  ASSERT_EQ(list.Tokenize(c.text, c.flags), kMsgOk);
  EXPECT_EQ(Tokens(list), c.expected) << c.text;
  // The end marker follows the last token.
  EXPECT_STREQ(list.Token(static_cast<int>(c.expected.size())), "");
}

// A leading asterisk yields no tokens and a semicolon ends the statement. After IMPORT, in either
// case, the text up to the first comma is one token and the rest up to the matching parenthesis
// another, so "V(1)" stays whole. A sign belongs to a number only in its exponent: "2E+3" is one
// token but "1n+2" is three, unless name characters make up labels.
INSTANTIATE_TEST_SUITE_P(
    Statements, TokenizeTest,
    ::testing::Values(
        TokenCase{"", 0, {}},
        TokenCase{"* R1 1 2 10K", 0, {}},
        TokenCase{"R1 N1 N2 10K", 0, {"R1", "N1", "N2", "10K"}},
        TokenCase{"V1 1 0 PULSE(0 5 1n) ; note", 0,
                  {"V1", "1", "0", "PULSE", "(", "0", "5", "1n", ")"}},
        TokenCase{"1.5e-3V 10KOHM 2E+3 .5 3EX", 0, {"1.5e-3V", "10KOHM", "2E+3", ".5", "3EX"}},
        TokenCase{"IMPORT(a.txt,V(1))", 0, {"IMPORT", "(", "a.txt", ",", "V(1)", ")"}},
        TokenCase{"import (f 1,g(h(2)))x", 0, {"import", "(", "f 1", ",", "g(h(2))", ")", "x"}},
        TokenCase{"IMPORT(noComma) y", 0, {"IMPORT", "(", "noComma", ")", "y"}},
        TokenCase{"\"quoted text\" \"open", 0, {"\"quoted text\"", "\"open"}},
        TokenCase{"a=b,c", 0, {"a", "=", "b", ",", "c"}},
        TokenCase{"X1.node:2 $g _h", 0, {"X1.node:2", "$g", "_h"}},
        TokenCase{"#lab:el ?x 'q", 0, {"#lab:", "el", "?x", "'q"}},
        TokenCase{"1n+2 -3", 0, {"1n", "+", "2", "-", "3"}},
        TokenCase{"1n+2 -3", TokenList::kLabelsFromNameChars, {"1n+2", "-3"}},
        TokenCase{"  a  b", TokenList::kSkipWhiteSpace, {"a", "b"}}));

TEST(TokenListTest, SplitResetsAndReusesBuffers) {
  TokenList list;
  ASSERT_EQ(list.Split("C1 1 2 1u", 0), kMsgOk);
  // Four tokens are stored, yet at least 100 items exist, since items are made in bulk.
  EXPECT_GE(list.count(), 100);
  const char* firstBuffer = list.Item(0).text;
  ASSERT_EQ(list.Split("C2 3 4", 0), kMsgOk);
  EXPECT_EQ(Tokens(list), (std::vector<std::string>{"C2", "3", "4"}));
  EXPECT_EQ(list.Item(0).text, firstBuffer);  // no new allocation for a short token
}

TEST(TokenListTest, GrowsBeforeRunningOut) {
  TokenList list;
  ASSERT_EQ(list.Grow(100), kMsgOk);
  std::string text;
  // 120 tokens do not fit the 100 items made above, so the list has to grow while tokenizing; with
  // ten spare that makes at least 130.
  for (int i = 0; i < 120; ++i) text += "t" + std::to_string(i) + " ";
  ASSERT_EQ(list.Tokenize(text.c_str(), 0), kMsgOk);
  ASSERT_EQ(list.TokenCount(), 120);
  EXPECT_STREQ(list.Token(119), "t119");
  EXPECT_GE(list.count(), 130);  // always ten spare items
}

TEST(TokenListTest, ShrinkItemsAfterALongToken) {
  TokenList list;
  std::string longQuote = "\"" + std::string(500, 'x') + "\"";
  ASSERT_EQ(list.Split(("A " + longQuote).c_str(), 0), kMsgOk);
  // The token keeps both quotes: 500 + 2 = 502 characters.
  EXPECT_GE(list.Item(1).capacity, 502);
  list.ShrinkItems();
  EXPECT_EQ(list.Item(1).capacity, 1);
  EXPECT_STREQ(list.Token(1), "");
  // "A" and its terminator take 2 bytes.
  EXPECT_EQ(list.Item(0).capacity, 2);  // small buffers stay
}

TEST(TokenListTest, InsertMovesTokensUp) {
  TokenList list;
  ASSERT_EQ(list.Split("A B C", 0), kMsgOk);
  ASSERT_EQ(list.Insert(1, "X"), kMsgOk);
  EXPECT_EQ(Tokens(list), (std::vector<std::string>{"A", "X", "B", "C"}));
  // Index 4 equals the token count, so this insertion appends.
  ASSERT_EQ(list.Insert(4, "Z"), kMsgOk);
  EXPECT_EQ(Tokens(list), (std::vector<std::string>{"A", "X", "B", "C", "Z"}));
  // A null text empties the item but keeps its buffer.
  EXPECT_STREQ(list.SetItem(0, nullptr, -1), "");
  EXPECT_EQ(list.Item(0).capacity >= 2, true);
}

TEST(TokenListTest, OutOfMemoryIsReported) {
  test::RecordingUi ui;
  TokenList list;
  FailNextHeapRequestsForTest(2);
  EXPECT_EQ(list.Tokenize("R1 1 2", 0), kMsgOutOfMemory);
  ResetAllState();
  // The same list must work again after a failed call, without being rebuilt.
  EXPECT_EQ(list.Tokenize("R1 1 2", 0), kMsgOk);
  EXPECT_EQ(list.TokenCount(), 3);
}

TEST(CharBufferTest, ReserveAssignAppend) {
  CharBuffer b;
  EXPECT_EQ(b.Reserve(4), kMsgOk);
  EXPECT_STREQ(b.text, "");
  EXPECT_STREQ(b.Assign("hello"), "hello");
  // "hello" needs 5 + 1 bytes, so the 4 reserved before are outgrown.
  EXPECT_EQ(b.capacity, 6);
  EXPECT_STREQ(b.Append(" world"), "hello world");
  b.Free();
  EXPECT_EQ(b.text, nullptr);
  EXPECT_EQ(b.capacity, 0);
}

TEST(TextBufferTest, LinesAndInsertion) {
  TextBuffer t;
  // An empty buffer still counts as one line.
  EXPECT_EQ(t.LineCount(), 1);
  t.SetText("R1 1 0 1k\r\nC1 1 0 1u\r\n.END");
  EXPECT_EQ(t.LineCount(), 3);
  EXPECT_EQ(t.Line(1), "C1 1 0 1u");
  EXPECT_EQ(t.Line(2), ".END");
  EXPECT_EQ(t.Line(3), "");
  const unsigned before = t.ChangeCount();
  t.InsertLine(2, ".MODEL D1 D");
  EXPECT_EQ(t.Line(2), ".MODEL D1 D");
  EXPECT_EQ(t.Line(3), ".END");
  t.InsertLine(99, "* tail");
  // The position 99 is past the end, so the line is appended. ".END" had no line break and is
  // given one first; otherwise the two lines would run together.
  EXPECT_EQ(t.Text(), "R1 1 0 1k\r\nC1 1 0 1u\r\n.MODEL D1 D\r\n.END\r\n* tail\r\n");
  EXPECT_GT(t.ChangeCount(), before);
  EXPECT_TRUE(t.IsModified());
}

TEST(TextBufferTest, ReplaceAfterKeepsTheLeadAndAppends) {
  struct Case {
    std::size_t keep;
    const char* expected;
  } cases[] = {
      {6, "REPORTrun 2"},        // the report kept, the old run text replaced
      {0, "run 2"},              // nothing kept
      {99, "REPORTrun 1run 2"},  // more than the text: all of it kept
  };
  for (const Case& c : cases) {
    TextBuffer t;
    t.SetText("REPORTrun 1");
    t.SetModified(false);
    const unsigned before = t.ChangeCount();
    t.ReplaceAfter(c.keep, "run 2");
    EXPECT_EQ(t.Text(), c.expected) << c.keep;
    // Cutting the tail and appending the new text count as a single change.
    EXPECT_EQ(t.ChangeCount(), before + 1) << c.keep;
    EXPECT_TRUE(t.IsModified());
  }
}

}  // namespace
}  // namespace qv
