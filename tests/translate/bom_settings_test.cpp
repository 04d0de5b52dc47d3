// The bill-of-materials settings: defaults, single-column reset, the [BOM] key lines in both
// directions, and the cell formats of the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "translate/bom_report.h"
#include "translate/bom_settings.h"

namespace qv {
namespace {

// Looks for a whole line, so the key, its spelling and its value must all match.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The equals sign is part of the search, so Map 1 does not match a line that starts with Map 10=.
bool HasKey(const std::vector<std::string>& lines, const std::string& key) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(key + "=", 0) == 0; });
}

TEST(BomSettings, DefaultsWriteTheirKeys) {
  const std::vector<std::string> lines = WriteBomSectionLines(BomSettings());
  EXPECT_TRUE(Has(lines, "Type.show=True"));
  EXPECT_TRUE(Has(lines, "Type.width=15"));
  // Type is written without an alignment or digits line, so a missing key has to mean the default
  // when the lines are read back.
  EXPECT_FALSE(HasKey(lines, "Type.alignment"));
  EXPECT_FALSE(HasKey(lines, "Type.digits"));
  EXPECT_TRUE(Has(lines, "Parts.alignment=Left"));
  EXPECT_TRUE(Has(lines, "TotalPower.width=11"));
  EXPECT_TRUE(Has(lines, "UnitCost.digits=4"));
  // An unnamed text user column writes its width only.
  EXPECT_TRUE(Has(lines, "User1.width=30"));
  EXPECT_FALSE(HasKey(lines, "User1.text"));
  EXPECT_FALSE(HasKey(lines, "User1.type"));
  EXPECT_FALSE(HasKey(lines, "User1.digits"));
  EXPECT_TRUE(Has(lines, "Sort=TYPE"));
  // Position 10 is the last one written. Position 11 has no line because it holds Parts, as the
  // sort and map test checks.
  EXPECT_TRUE(Has(lines, "Map 10=USER4"));
  EXPECT_FALSE(HasKey(lines, "Map 11"));
  EXPECT_EQ(lines.front(), "Type.show=True");
}

TEST(BomSettings, LinesReadBackToTheSameSettings) {
  // Each changed value differs from its default, so a key that is not written or not read shows up
  // as a difference.
  BomSettings s;
  s.userNames[1] = "TOLERANCE";
  s.columns[kBomUser2].kind = kBomKindNumber;
  s.columns[kBomUser2].digits = 3;
  s.columns[kBomUser2].alignment = kBomAlignCenter;
  s.columns[kBomValue].show = 0;
  s.columns[kBomType].alignment = kBomAlignLeft;
  s.sortColumn = kBomSortBase + kBomUser4;
  s.expand = 1;
  s.viewReport = 0;
  // Swapping two places keeps the order a full permutation, which a reader that discards
  // incomplete orders will accept.
  std::swap(s.order[0], s.order[8]);
  BomSettings back;
  ReadBomSectionLines(back, WriteBomSectionLines(s));
  // inUse is not set on the settings that were written; reading the lines turns it on.
  EXPECT_EQ(back.inUse, 1);
  EXPECT_EQ(back.userNames[1], "TOLERANCE");
  EXPECT_EQ(back.columns[kBomUser2].kind, kBomKindNumber);
  EXPECT_EQ(back.columns[kBomUser2].digits, 3);
  EXPECT_EQ(back.columns[kBomUser2].alignment, kBomAlignCenter);
  EXPECT_EQ(back.columns[kBomValue].show, 0);
  EXPECT_EQ(back.columns[kBomType].alignment, kBomAlignLeft);
  EXPECT_EQ(back.sortColumn, kBomSortBase + kBomUser4);
  EXPECT_EQ(back.expand, 1);
  EXPECT_EQ(back.viewReport, 0);
  EXPECT_TRUE(std::equal(std::begin(s.order), std::end(s.order), std::begin(back.order)));
}

TEST(BomSettings, SortAndMapValues) {
  // sort is the expected sortColumn, a column number added to kBomSortBase; order0 is the column
  // expected in the first place.
  struct Case { std::vector<std::string> lines; int sort; int order0; };
  const Case cases[] = {
      {{"Sort=qty"}, kBomSortBase + kBomQty, 0},
      {{"SORT=PARTS"}, kBomSortBase, 0},
      {{"Sort=User3"}, kBomSortBase + kBomUser3, 0},
      // Map lines for positions 0..9 only: the order is discarded as a whole.
      {{"Map 0=VALUE", "Map 1=TYPE", "Map 2=QTY", "Map 3=UNITPOWER", "Map 4=TOTALPOWER", "Map 5=UNITCOST",
        "Map 6=TOTALCOST", "Map 7=USER1", "Map 8=USER2", "Map 9=USER3"}, kBomSortBase, 0},
      {{"map 0=value", "Map 1=TYPE", "Map 2=QTY", "Map 3=UNITPOWER", "Map 4=TOTALPOWER", "Map 5=UNITCOST",
        "Map 6=TOTALCOST", "Map 7=USER1", "Map 8=USER2", "Map 9=USER3", "Map 10=USER4", "Map 12=TYPE",
        "Map -1=QTY", "Map 3=PARTS"}, kBomSortBase, kBomValue},
  };
  for (const Case& c : cases) {
    BomSettings s;
    // Keys and values match without regard to case. Sort=PARTS ends at the plain base value, the
    // same as with no Sort line, so Parts does not become the sort column. In the last case
    // positions 0 to 10 are all given, so the order is taken; the lines for 12 and -1 and the
    // later Map 3=PARTS do not spoil it.
    ReadBomSectionLines(s, c.lines);
    EXPECT_EQ(s.sortColumn, c.sort) << c.lines.front();
    EXPECT_EQ(s.order[0], c.order0) << c.lines.front();
    // Parts stays in the last place whatever the Map lines say.
    EXPECT_EQ(s.order[11], kBomParts);
  }
}

TEST(BomSettings, MalformedValuesLeaveTheSettings) {
  BomSettings s;
  // An unknown alignment or kind word and a width without a number leave the old value. A show
  // value of yes is different: it ends as 0, not as shown. Quotes around a name are removed, and a
  // width is read up to its first non-digit, so 25 chars gives 25.
  ReadBomSectionLines(s, {"Type.alignment=Middle", "User1.type=Float", "Qnt.width=wide", "Value.show=yes",
                          "User2.text=\"PRICE\"", "Nonsense=1", "Parts.width=25 chars"});
  EXPECT_EQ(s.columns[kBomType].alignment, kBomAlignRight);
  EXPECT_EQ(s.columns[kBomUser1].kind, kBomKindText);
  EXPECT_EQ(s.columns[kBomQty].width, 10);
  EXPECT_EQ(s.columns[kBomValue].show, 0);
  // User columns are numbered from 1 in the keys but from 0 in userNames, so User2 fills index 1.
  EXPECT_EQ(s.userNames[1], "PRICE");
  EXPECT_EQ(s.columns[kBomParts].width, 25);
}

TEST(BomSettings, ResettingOneColumnKeepsItsShowAndKind) {
  BomSettings s;
  // A reference into s, so the checks after the reset see the column itself and not an old copy.
  BomColumn& c = s.columns[kBomTotalPower];
  c.width = 3;
  c.digits = 7;
  c.alignment = kBomAlignLeft;
  c.show = 0;
  s.sortColumn = kBomSortBase + kBomQty;
  // Naming a column limits the reset to its width, digits and alignment; the sort column, which
  // belongs to the whole report, stays as set.
  ResetBomSettings(s, kBomTotalPower);
  EXPECT_EQ(c.width, 11);
  EXPECT_EQ(c.digits, 2);
  EXPECT_EQ(c.alignment, kBomAlignRight);
  EXPECT_EQ(c.show, 0);
  EXPECT_EQ(c.kind, kBomKindNumber);
  EXPECT_EQ(s.sortColumn, kBomSortBase + kBomQty);
}

TEST(BomCells, TextAndNumberFormats) {
  // A null text selects the number formatter; otherwise number is ignored.
  struct Case { int width, digits, alignment; double number; const char* text; const char* cell; };
  const Case cases[] = {
      {10, 4, kBomAlignRight, 12345.678, nullptr, "12345.6780 "},
      {8, 4, kBomAlignRight, 12345.678, nullptr, "12345.68 "},
      {10, 4, kBomAlignRight, 1e20, nullptr, " 1.000e+20 "},
      {10, 4, kBomAlignRight, -1e20, nullptr, " -1.00e+20 "},
      {6, 0, kBomAlignRight, 42.4, nullptr, "    42 "},
      {6, 2, kBomAlignLeft, 1.5, nullptr, "1.50   "},
      {6, 0, kBomAlignCenter, 0, "abc", " abc   "},
      {4, 0, kBomAlignLeft, 0, "abcdefg", "abcd "},
      {4, 0, kBomAlignRight, 0, "abcdefg", "abcd "},
      {4, 0, 0, 0, "abc", ""},
  };
  // Each filled cell is the width plus one closing blank. 12345.678 with four digits needs 10
  // places; at width 8 it loses two decimals and becomes 12345.68. 1e20 does not fit at width 10
  // and changes to exponent form, where a minus sign costs one more decimal. Centring abc in 6
  // puts one blank before it and two after. Text that is too long loses its end even when aligned
  // right, and alignment 0 gives an empty cell.
  for (const Case& c : cases) {
    BomColumn column;
    column.width = c.width;
    column.digits = c.digits;
    column.alignment = c.alignment;
    EXPECT_EQ(c.text ? FormatBomCell(column, c.text) : FormatBomNumberCell(column, c.number), c.cell)
        << c.width << " " << c.number;
  }
}

}  // namespace
}  // namespace qv
