/*
 * Checks the functions that count, read, classify, delete and insert the lines of a text page by
 * zero-based index, comparing the whole text after each edit.
 */
#include <gtest/gtest.h>

#include <string>

#include "netlist/reader/statement_page_lines.h"

namespace qv {
namespace {

TextBuffer Page(const char* text) {
  TextBuffer page;
  page.SetText(text);
  return page;
}

TEST(PageLinesTest, CountsAndReadsLines) {
  TextBuffer page = Page("title\r\n  * note\r\n\r\n; c\r\nR1 1 0 1");
  EXPECT_EQ(GetTextPageLineCount(page), 5);
  char buffer[4];
  // The 4-byte buffer holds three characters of "R1 1 0 1" plus the terminator.
  EXPECT_STREQ(GetEditorLineText(page, 4, buffer, sizeof buffer), "R1 ");  // cut, terminated
  EXPECT_TRUE(IsStatementTextLine(page, 0));
  EXPECT_FALSE(IsStatementTextLine(page, 1));
  EXPECT_TRUE(IsStatementTextLine(page, 2));  // an empty line counts
  EXPECT_FALSE(IsStatementTextLine(page, 3));
  EXPECT_TRUE(IsStatementTextLine(page, 4));
}

TEST(PageLinesTest, LongLinesAreCutToTheLineBuffer) {
  TextBuffer page = Page((std::string(5000, ' ') + "* far comment").c_str());
  EXPECT_TRUE(IsStatementTextLine(page, 0));  // the comment lies beyond 2048 characters
}

TEST(PageLinesTest, DeletesALineWithItsLineEnd) {
  TextBuffer page = Page("A\r\nB\r\nC");
  DeleteTextPageLine(page, 1);
  EXPECT_EQ(page.Text(), "A\r\nC");
  // Only the last line's own characters go, so the line end after "A" stays.
  DeleteTextPageLine(page, 1);  // the last line: to the end of the text
  EXPECT_EQ(page.Text(), "A\r\n");
  DeleteTextPageLine(page, 7);  // no such line
  EXPECT_EQ(page.Text(), "A\r\n");
}

TEST(PageLinesTest, InsertsWithCrLfLineEnds) {
  TextBuffer page = Page("A\r\nB");
  // The bare "\n" inside the inserted text is stored as "\r\n", and kInsertLineEnd adds another
  // after the final "0".
  InsertTextPageLine(page, 1, ".TRAN 1N 1U\n+ 0", kInsertLineEnd);
  EXPECT_EQ(page.Text(), "A\r\n.TRAN 1N 1U\r\n+ 0\r\nB");
  // An index past the end appends; "B" had no line end, so one is put before ".END" and, with flag
  // 0, none after it.
  InsertTextPageLine(page, 99, ".END", 0);
  EXPECT_EQ(page.Text(), "A\r\n.TRAN 1N 1U\r\n+ 0\r\nB\r\n.END");
  TextBuffer empty;
  InsertTextPageLine(empty, 0, "X", kInsertLineEnd);
  EXPECT_EQ(empty.Text(), "X\r\n");
}

}  // namespace
}  // namespace qv
