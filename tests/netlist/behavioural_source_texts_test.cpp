// The texts of table, frequency-table and z-domain sources: the bracket and character
// check of a table, its rows with the end rows doubled and sorted, and the z-domain
// rewrite into a Laplace expression.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/builders/build_behavioural_sources.h"

namespace qv {
namespace {

TEST(BehaviouralSourceTexts, TableTextsAreCheckedForBracketsAndExpressions) {
  struct Case {
    const char* text;
    MessageId result;
    const char* what;
    char character;
  } cases[] = {
      {"(0,0) (1,1) (2,4)", 0, "", 0},
      {"0,0 1,{2*K}", 0, "", 0},
      {"-1,-2E-3 1.5,+2", 0, "", 0},
      {"0,0 1,2*X", kMsgTableExpression, "", 0},
      {"{0,0", kMsgTableBracket, "Missing", '}'},
      {"(0,0))", kMsgTableBracket, "Extra", ')'},
      {"(0,0}", kMsgTableBracket, "Missing", ')'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string what;
    char character = 0;
    EXPECT_EQ(CheckTableText(c.text, &what, &character), c.result);
    if (c.result == kMsgTableBracket) {
      EXPECT_EQ(what, c.what);
      EXPECT_EQ(character, c.character);
    }
  }
}

// The table 0,0 1,1 2,4 yields five entries, the lowest and highest rows doubled, also
// when it is written out of order.
TEST(BehaviouralSourceTexts, TableRowsAreSortedWithTheirEndsDoubled) {
  std::vector<std::vector<double>> rows;
  ASSERT_EQ(ParseTableRows("2,4 0,0 1,1", 2, rows), 0);
  const std::vector<std::vector<double>> expected = {{0, 0}, {0, 0}, {1, 1}, {2, 4}, {2, 4}};
  EXPECT_EQ(rows, expected);
  ASSERT_EQ(ParseTableRows("(10, -3, -45) (1, 0, 0)", 3, rows), 0);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(ParseTableRows("0,0 1", 2, rows), kMsgTableSyntax);
  EXPECT_EQ(ParseTableRows("", 2, rows), kMsgTableSyntax);
}

TEST(BehaviouralSourceTexts, ZDomainTextsBecomeLaplaceExpressions) {
  EXPECT_EQ(ExpandZTransform("1/(1-0.5*Z)", "1MEG"), "1/(1-0.5*(EXP(S/(1MEG))))");
  EXPECT_EQ(ExpandZTransform("ZETA+Z", "1K"), "ZETA+(EXP(S/(1K)))");
  EXPECT_EQ(ExpandZTransform("Z", "1K"), "(EXP(S/(1K)))");
}

}  // namespace
}  // namespace qv
