// The arithmetic of printouts: sheets of a schematic page, tiles of several windows on
// one page, text pagination and the split of header and text lines.
#include <gtest/gtest.h>

#include "app/print_layout.h"

namespace qv {
namespace {

TEST(SchematicSheetsTest, APageTwoAndAHalfSheetsWideAndOnePointTwoHighPrintsSixSheetsRowByRow) {
  // Partial sheets round up: 2500 / 1000 gives 3 columns and 1200 / 1000 gives 2 rows.
  const SheetGrid grid = SchematicSheets(2500, 1200, 1000, 1000);
  EXPECT_EQ(grid.columns, 3);
  EXPECT_EQ(grid.rows, 2);
  ASSERT_EQ(grid.sheets.size(), 6u);
  // The sheet in row r and column c is at index r * columns + c, so index 3 begins the second row
  // at x 0, y 1000.
  const int expected[6][2] = {{0, 0}, {1000, 0}, {2000, 0}, {0, 1000}, {1000, 1000}, {2000, 1000}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(grid.sheets[i].x, expected[i][0]) << i;
    EXPECT_EQ(grid.sheets[i].y, expected[i][1]) << i;
  }
}

TEST(SchematicSheetsTest, NeighbouringSheetsNeitherOverlapNorLeaveAGap) {
  // Sizes that do not divide the page: 5000 / 1123 is about 4.45, so 5 columns, and 3000 / 794
  // about 3.78, so 4 rows.
  const int sheetWidth = 1123, sheetHeight = 794;
  const SheetGrid grid = SchematicSheets(5000, 3000, sheetWidth, sheetHeight);
  ASSERT_EQ(grid.columns, 5);
  ASSERT_EQ(grid.rows, 4);
  // Within a row y stays the same and x moves by one sheet; where y changes, a new row has begun
  // and only the step in y is checked.
  for (std::size_t i = 1; i < grid.sheets.size(); ++i) {
    const SheetOrigin a = grid.sheets[i - 1], b = grid.sheets[i];
    if (b.y == a.y) EXPECT_EQ(b.x - a.x, sheetWidth);  // the next sheet starts where this one ends
    else EXPECT_EQ(b.y - a.y, sheetHeight);
  }
  // The last sheet still covers the drawing's far corner.
  EXPECT_GE(grid.sheets.back().x + sheetWidth, 5000);
  // The last sheet starts at x 4 * 1123 = 4492 and y 3 * 794 = 2382, so it reaches 5615 and 3176.
  EXPECT_GE(grid.sheets.back().y + sheetHeight, 3000);
}

TEST(SchematicSheetsTest, EdgeCases) {
  struct Case {
    long long w, h;
    int sw, sh, columns, rows;
  };
  const Case cases[] = {
      {1000, 1000, 1000, 1000, 1, 1},  // exactly one sheet
      {1001, 1000, 1000, 1000, 2, 1},  // one unit more needs a second sheet
      {1, 1, 1000, 1000, 1, 1},
      {0, 500, 1000, 1000, 0, 0},      // nothing to print
      {500, 500, 0, 1000, 0, 0},       // no sheet size (no printer)
  };
  // A zero in the page or the sheet size must give an empty grid, with 0 columns and 0 rows, and
  // no division by it.
  for (const Case& c : cases) {
    const SheetGrid grid = SchematicSheets(c.w, c.h, c.sw, c.sh);
    EXPECT_EQ(grid.columns, c.columns) << c.w << "x" << c.h;
    EXPECT_EQ(grid.rows, c.rows) << c.w << "x" << c.h;
    EXPECT_EQ(static_cast<int>(grid.sheets.size()), c.columns * c.rows);
  }
}

TEST(TileItemsTest, ColumnsOfTheTilingRule) {
  // Items per column for n items.
  struct Case {
    int n;
    std::vector<int> columns;
  };
  // In these cases the number of columns is the whole part of the square root of n, and an item
  // left over goes to the last column: 7 gives 2 columns of 3 and 4, 10 gives 3, 3 and 4.
  const Case cases[] = {{1, {1}}, {2, {2}}, {3, {3}}, {4, {2, 2}}, {5, {2, 3}}, {7, {3, 4}}, {9, {3, 3, 3}}, {10, {3, 3, 4}}};
  for (const Case& c : cases) {
    const std::vector<PrintTile> tiles = TileItems(c.n);
    ASSERT_EQ(static_cast<int>(tiles.size()), c.n);
    // Runs on across the columns, because tiles are stored column by column, each from top to
    // bottom.
    std::size_t k = 0;
    const double width = 1.0 / c.columns.size();
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      for (int j = 0; j < c.columns[i]; ++j, ++k) {
        EXPECT_DOUBLE_EQ(tiles[k].left, i * width) << c.n << " item " << k;
        EXPECT_DOUBLE_EQ(tiles[k].right, (i + 1) * width) << c.n << " item " << k;
        // Each column divides the full height by its own count, so for 5 items the tiles on the
        // left are 1/2 high and those on the right 1/3.
        EXPECT_DOUBLE_EQ(tiles[k].top, static_cast<double>(j) / c.columns[i]) << c.n << " item " << k;
        EXPECT_DOUBLE_EQ(tiles[k].bottom, static_cast<double>(j + 1) / c.columns[i]) << c.n << " item " << k;
      }
    }
  }
  EXPECT_TRUE(TileItems(0).empty());
}

TEST(TileItemsTest, FractionsApplyToTheAreaTruncated) {
  // The area is 1000 wide and 700 high and does not start at 0, so the fractions apply to its size
  // and its origin is added. A third of 700 is 233.33 and two thirds 466.67, cut to 233 and 466;
  // rounding would give 467.
  const PixelRect area{10, 20, 1010, 720};
  const PixelRect r = ApplyTileFractions(area, PrintTile{0.5, 1.0 / 3, 1, 2.0 / 3});
  EXPECT_EQ(r.left, 510);
  EXPECT_EQ(r.top, 20 + 233);
  EXPECT_EQ(r.right, 1010);
  EXPECT_EQ(r.bottom, 20 + 466);
}

TEST(PaginateTextTest, LinesPerPageLeaveRoomForHeaderAndFooter) {
  // 62 lines fit; one header and one footer line leave 60 for the text.
  TextPagination p = PaginateText(130, 62 * 10, 10, 1, 1);
  // 620 / 10 is 62 lines, less one for the header and one for the footer. The 130 lines then fill
  // 60 + 60 + 10.
  EXPECT_EQ(p.linesPerPage, 60);
  EXPECT_EQ(p.pages, 3);  // the last page holds 10 lines
  // A header of two lines takes one more.
  p = PaginateText(130, 62 * 10, 10, StoredLineCount("$<$user\\n$company"), 1);
  // 62 - 2 - 1: the stored header counts as two lines because of its escape. No text at all gives
  // no pages, not one empty page.
  EXPECT_EQ(p.linesPerPage, 59);
  EXPECT_EQ(PaginateText(0, 620, 10, 1, 1).pages, 0);
}

TEST(StoredLinesTest, TheEscapeSplitsLines) {
  // The stored text holds a backslash followed by the letter n, not a line feed. A backslash
  // before another letter stays as it is, as the last check shows.
  EXPECT_EQ(StoredLines("$<$user\\n$company"), (std::vector<std::string>{"$<$user", "$company"}));
  EXPECT_EQ(StoredLineCount("$|Page $Page"), 1);
  EXPECT_EQ(StoredLineCount("a\\nb\\nc"), 3);
  EXPECT_EQ(StoredLines("back\\slash"), (std::vector<std::string>{"back\\slash"}));
}

TEST(SplitAlignedLineTest, PartsOfAHeaderLine) {
  struct Case {
    const char* line;
    const char* left;
    const char* centre;
    const char* right;
  };
  // Text before a marker, or without one, belongs to the left part. The markers may come in either
  // order, and a dollar sign followed by something else, as in $5, is plain text.
  const Case cases[] = {
      {"plain", "plain", "", ""},
      {"$|Page 2", "", "Page 2", ""},
      {"$<left$|mid$>right", "left", "mid", "right"},
      {"$>r$<l", "l", "", "r"},
      {"cost $5", "cost $5", "", ""},
  };
  for (const Case& c : cases) {
    const AlignedParts p = SplitAlignedLine(c.line);
    EXPECT_EQ(p.left, c.left) << c.line;
    EXPECT_EQ(p.centre, c.centre) << c.line;
    EXPECT_EQ(p.right, c.right) << c.line;
  }
}

TEST(SplitStatementCommentTest, CommentsBeginAtASemicolonOrALeadingStar) {
  struct Case {
    const char* line;
    const char* statement;
    const char* comment;
  };
  // A star starts a comment only as the first character that is not blank, so the product in
  // V=2*V(3) stays in the statement. Blanks before the comment stay with the statement, and a tab
  // comes back as one space.
  const Case cases[] = {
      {"R1 1 2 1K ; load", "R1 1 2 1K ", "; load"},
      {"* title line", "", "* title line"},
      {"   * indented", "   ", "* indented"},
      {"B1 1 0 V=2*V(3)", "B1 1 0 V=2*V(3)", ""},
      {"R1\t1 2 ;x", "R1 1 2 ", ";x"},
  };
  for (const Case& c : cases) {
    std::string statement, comment;
    SplitStatementComment(c.line, statement, comment);
    EXPECT_EQ(statement, c.statement) << c.line;
    EXPECT_EQ(comment, c.comment) << c.line;
  }
}

}  // namespace
}  // namespace qv
