/*
 * Checks a table that keeps part pointers under dotted names, where a name is given either as a
 * scope number plus a local name or as one whole text. The scopes are hand-filled rows of path and
 * caller that Insert and Find receive through Source(). Most checks store a name in one form and
 * look it up in the other, so both forms must lead to the same entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "netlist/reader/part_name_chars.h"
#include "netlist/reader/scoped_name_table.h"
#include "tests/netlist/hand_scopes.h"

namespace qv::test {
namespace {

bool UpperLabelChar(char c) { return !(c >= 'a' && c <= 'z') && c != '\0' && IsLabelChar(c, kNameAllowDot); }

TEST(NameHashTest, ExtendingAHashEqualsHashingTheWholeText) {
  const std::string whole = "X1.X22.XAMP.R17";
  // Runs to whole.size() inclusive, so the 15 characters are cut in 16 places, among them an empty
  // start and an empty rest.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut)
    EXPECT_EQ(NameHash::Extend(NameHash::Of(whole.substr(0, cut)), std::string_view(whole).substr(cut)),
              NameHash::Of(whole))
        << cut;
  EXPECT_NE(NameHash::Of("X1.R1"), NameHash::Of("X1.R2"));
  EXPECT_NE(NameHash::Of("AB"), NameHash::Of("BA"));
  EXPECT_NE(NameHash::Of("R1"), NameHash::Of("R1."));
}

class ScopedNameTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The number is the index of the caller's row, -1 for none. Tests name scopes by position, so
    // a new row belongs at the end.
    scopes_.rows = {{"", -1},        {"", -1},           {"X1", 1},     {"X1.X2", 2},
                    {"X1.X2.X3", 3}, {"Y9", 4},          {"X1.X2Z", 3}, {"", 1},
                    {"X1.X2.X3", 1}, {"Q#1", 1},         {"Q#1.X5", 9}};
  }
  // Makes distinct pointers that serve as marks only. They point at ints, so nothing may read a
  // CircuitElement through them, and n must stay below the 20 elements of parts_.
  CircuitElement* Part(int n) { return reinterpret_cast<CircuitElement*>(&parts_[static_cast<std::size_t>(n)]); }

  HandScopes scopes_;
  ScopedNameTable<CircuitElement*> table_{UpperLabelChar, nullptr};
  std::vector<int> parts_ = std::vector<int>(20);
};

TEST_F(ScopedNameTableTest, LocalNamesAreFoundByScopeAndByWholeName) {
  // Each scope's R1: paths that extend their caller's, a path that does not (Y9 called from
  // X1.X2.X3), one that only starts like its caller's (X1.X2Z), an empty path, and a path
  // equal to another scope's that names a different caller.
  for (int s : {2, 3, 4, 5, 6, 7}) ASSERT_TRUE(table_.Insert(scopes_.Source(), s, "R1", Part(s)));
  EXPECT_EQ(table_.Count(), 6);
  for (int s : {2, 3, 4, 5, 6, 7}) {
    // Scope 7 has an empty path, which gives ".R1": the dot stays, and the bare "R1" below is a
    // different name.
    const std::string whole = scopes_.rows[static_cast<std::size_t>(s)].first + ".R1";
    EXPECT_EQ(table_.Find(scopes_.Source(), s, "R1"), Part(s)) << s;
    EXPECT_EQ(table_.FindWhole(whole), Part(s)) << whole;
    EXPECT_EQ(table_.WholeName(s, "R1"), whole) << s;
  }
  // Scope 8 writes the same whole names as scope 4.
  EXPECT_EQ(table_.Find(scopes_.Source(), 8, "R1"), Part(4));
  for (const char* absent : {"X1.X2", "X1.X2.R", "1.X2.R1", ".X1.X2.R1", "X1..R1", "X1.X2.X3.R1.", "R1", "X2.R1"})
    EXPECT_EQ(table_.FindWhole(absent), nullptr) << absent;
  EXPECT_EQ(table_.Find(scopes_.Source(), 2, "R2"), nullptr);
  EXPECT_EQ(table_.Find(scopes_.Source(), 3, "r1"), nullptr);  // callers upper-case first
}

TEST_F(ScopedNameTableTest, OneWholeNameWrittenFromTwoScopesIsOneName) {
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 3, "R1", Part(1)));   // X1.X2.R1
  // Scope 2 has the path X1, so X1 + X2.R1 spells what scope 3 wrote as X1.X2 + R1. The later
  // insert overwrites the pointer.
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 2, "X2.R1", Part(2)));  // the same name
  EXPECT_EQ(table_.Count(), 1);
  EXPECT_EQ(table_.Find(scopes_.Source(), 3, "R1"), Part(2));
  EXPECT_EQ(table_.FindWhole("X1.X2.R1"), Part(2));
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 8, "R1", Part(3)));   // X1.X2.X3.R1
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 4, "R1", Part(4)));
  EXPECT_EQ(table_.Count(), 2);
  EXPECT_EQ(table_.Find(scopes_.Source(), 8, "R1"), Part(4));
  EXPECT_TRUE(table_.Replace("X1.X2.X3.R1", Part(5)));
  EXPECT_EQ(table_.Find(scopes_.Source(), 4, "R1"), Part(5));
  EXPECT_FALSE(table_.Replace("X1.X2.X3.R2", Part(6)));
}

TEST_F(ScopedNameTableTest, NamesOutsideTheAlphabetAreNeitherStoredNorFound) {
  // Insert returns true although it stores nothing, so true does not promise that the name can be
  // found afterwards.
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 2, "R#1", Part(1)));
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 9, "R1", Part(2)));   // Q#1.R1
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 10, "R1", Part(3)));  // its callee
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 2, "", Part(4)));
  EXPECT_EQ(table_.Count(), 0);
  EXPECT_EQ(table_.Find(scopes_.Source(), 2, "R#1"), nullptr);
  EXPECT_EQ(table_.Find(scopes_.Source(), 9, "R1"), nullptr);
  EXPECT_EQ(table_.FindWhole("Q#1.R1"), nullptr);
  EXPECT_FALSE(table_.HasPrefix(scopes_.Source(), 1));
  // HasPrefix answers for the scope's path, not for stored names: row 9 gives true while the table
  // is empty, and row 1, with its empty path, gives false.
  EXPECT_TRUE(table_.HasPrefix(scopes_.Source(), 9));
  EXPECT_FALSE(table_.HasPrefix(scopes_.Source(), 99));  // a scope the circuit does not have
  EXPECT_EQ(table_.Find(scopes_.Source(), 99, "R1"), nullptr);
}

TEST_F(ScopedNameTableTest, ClearedTableReadsItsScopesAgain) {
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 3, "R1", Part(1)));
  table_.Clear();
  EXPECT_EQ(table_.Count(), 0);
  // If Clear kept what the table had read about scope 3, the next insert would still be filed as
  // X1.X2.R1.
  scopes_.rows[3].first = "X1.X7";  // a new compile numbers its scopes afresh
  ASSERT_TRUE(table_.Insert(scopes_.Source(), 3, "R1", Part(2)));
  EXPECT_EQ(table_.FindWhole("X1.X7.R1"), Part(2));
  EXPECT_EQ(table_.FindWhole("X1.X2.R1"), nullptr);
}

// With every hash alike, names are told apart by their comparison alone: from the end,
// local name, then each scope's tail up the callers.
TEST_F(ScopedNameTableTest, NamesWhoseHashesAgreeAreComparedPieceByPiece) {
  ScopedNameTable<CircuitElement*> colliding(UpperLabelChar, nullptr, 0);
  for (int s : {2, 3, 4, 5, 6, 7}) ASSERT_TRUE(colliding.Insert(scopes_.Source(), s, "R1", Part(s)));
  ASSERT_TRUE(colliding.Insert(scopes_.Source(), 3, "R2", Part(10)));
  ASSERT_TRUE(colliding.Insert(scopes_.Source(), 2, "X2.R2", Part(11)));  // the same name as X1.X2.R2
  // Six names end in R1 and the two R2 inserts spell one name, which makes seven.
  EXPECT_EQ(colliding.Count(), 7);
  for (int s : {2, 3, 4, 5, 6, 7}) {
    EXPECT_EQ(colliding.Find(scopes_.Source(), s, "R1"), Part(s)) << s;
    EXPECT_EQ(colliding.FindWhole(scopes_.rows[static_cast<std::size_t>(s)].first + ".R1"), Part(s)) << s;
  }
  EXPECT_EQ(colliding.Find(scopes_.Source(), 3, "R2"), Part(11));
  EXPECT_EQ(colliding.Find(scopes_.Source(), 8, "R1"), Part(4));
  // X2.X2.R1 differs from a stored name in its first piece alone, so a comparison from the end
  // that stopped early would accept it.
  for (const char* absent : {"X1.X3.R1", "X2.X2.R1", "X1.X2.R3", "Y1.R1", "X1.X2.X4.R1", "R1", ".R2", "X1.R2"})
    EXPECT_EQ(colliding.FindWhole(absent), nullptr) << absent;
  EXPECT_EQ(colliding.Find(scopes_.Source(), 2, "R3"), nullptr);
  EXPECT_EQ(colliding.Find(scopes_.Source(), 6, "R2"), nullptr);
}

TEST_F(ScopedNameTableTest, ManyNamesSurviveTheTableGrowing) {
  std::vector<int> many(5000);
  for (int i = 0; i < 5000; ++i)
    ASSERT_TRUE(table_.Insert(scopes_.Source(), 2 + i % 3, "R" + std::to_string(i), reinterpret_cast<CircuitElement*>(&many[i])));
  EXPECT_EQ(table_.Count(), 5000);
  // Lookups begin after the last insert, so early entries must have outlived the growth. For i = 4
  // the scope is 2 + 4 % 3 = 3 and the name X1.X2.R4.
  for (int i = 0; i < 5000; ++i) {
    const std::string whole = scopes_.rows[static_cast<std::size_t>(2 + i % 3)].first + ".R" + std::to_string(i);
    ASSERT_EQ(table_.FindWhole(whole), reinterpret_cast<CircuitElement*>(&many[i])) << whole;
  }
}

}  // namespace
}  // namespace qv::test
