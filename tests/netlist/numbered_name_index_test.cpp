// The name index of node and part names: numbered names ("12", "RS7", "X1.N3") in arrays
// by family, the others hashed. Whatever goes where, it must answer as a map from names
// to their latest rows does.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "netlist/reader/numbered_name_index.h"

namespace qv {
namespace {

// A table of names read as the compiler's node table is read: a row it no longer has
// answers a name no look-up asks for.
struct Rows {
  std::vector<std::string> names;
  std::string_view operator()(int row) const {
    return row < static_cast<int>(names.size()) ? std::string_view(names[static_cast<std::size_t>(row)])
                                                : std::string_view("\0", 1);
  }
};

struct Indexed {
  NumberedNameIndex index;
  Rows rows;
  std::map<std::string, int> truth;  // each name's latest row

  int Add(const std::string& name) {
    rows.names.push_back(name);
    const int row = static_cast<int>(rows.names.size()) - 1;
    index.Assign(name, row, rows);
    truth[name] = row;
    return row;
  }
  void ExpectAll(const std::vector<std::string>& absent) const {
    for (const auto& [name, row] : truth) EXPECT_EQ(index.Find(name, rows), row) << name;
    for (const std::string& name : absent) EXPECT_EQ(index.Find(name, rows), -1) << name;
  }
};

// Names that differ in leading zeros, case, family or scope, bare numbers, names with the
// number inside, numbers too long or far beyond their family: all stay apart, and a later
// row of a name replaces the earlier one.
TEST(NumberedNameIndex, EveryKindOfNameFindsItsLatestRow) {
  Indexed t;
  const std::vector<std::string> names = {
      "0",    "1",       "10",      "010",      "01",    "R1",       "r1",         "R01",
      "R10",  "RS1",     "RP1",     "X1.R1",    "X1.N1", "X2.N1",    "N",          "N1A",
      "1N",   "OUT",     "",        "$G_VDD",   "R0",    "N999999999", "N1000000000", "N99999999999",
      "N5000000", "R1",  "10",      "X1.R1",    "$G_VDD2"};
  for (const std::string& name : names) t.Add(name);
  t.ExpectAll({"2", "R2", "R001", "X1.R2", "X3.N1", "N2", "RS", "N5000001", "00"});
}

// Thousands of names in order, in reverse, interleaved over families and with gaps grow
// the arrays many times; more families than the arrays take, and sparse numbers, go to
// the hashed names. A random mix checks against the map after every few additions.
TEST(NumberedNameIndex, LargeAndMixedNamingsAnswerAsAMap) {
  Indexed t;
  for (int n = 1; n <= 20000; ++n) {
    t.Add(std::to_string(n));
    t.Add("RS" + std::to_string(n));
    t.Add("RP" + std::to_string(20001 - n));
  }
  for (int scope = 0; scope < 100; ++scope) t.Add("X" + std::to_string(scope) + ".N1");
  for (long n = 7; n < 900000000; n *= 3) t.Add("SPARSE" + std::to_string(n));
  t.ExpectAll({"20001", "RS20001", "RP0", "X100.N1", "SPARSE8", "X1.N2"});

  std::mt19937 random(28);
  const char* const families[] = {"", "R", "C", "X1.", "X1.X2.N", "Q"};
  for (int i = 0; i < 20000; ++i) {
    const std::string family = families[random() % 6];
    const unsigned n = random() % 3 == 0 ? random() % 100000000 : random() % 30000;
    t.Add(family + std::to_string(n));
    if (i % 500 == 0) t.ExpectAll({});
  }
  t.ExpectAll({});
}

// AddIfAbsent keeps the row a name has and gives a new name the row offered, whether the
// name is numbered, hashed, sparse or of a family past the limit.
TEST(NumberedNameIndex, AddIfAbsentKeepsTheFirstRow) {
  Indexed t;
  std::mt19937 random(7);
  for (int i = 0; i < 30000; ++i) {
    const unsigned kind = random() % 4;
    const unsigned n = random() % 2000;
    const std::string name = kind == 0   ? std::to_string(n)
                             : kind == 1 ? "RS" + std::to_string(n)
                             : kind == 2 ? "OUT_" + std::to_string(n) + "X"
                                         : "F" + std::to_string(random() % 100) + "." + std::to_string(n * 100000);
    t.rows.names.push_back(name);
    const int offered = static_cast<int>(t.rows.names.size()) - 1;
    const auto [it, added] = t.truth.try_emplace(name, offered);
    EXPECT_EQ(t.index.AddIfAbsent(name, offered, t.rows), it->second) << name;
    (void)added;
  }
  t.ExpectAll({"2000", "RS2000", "OUT_1", "F100.0"});
}

// Rows the table lost (a compile cut back the previous one's names) are not found, and
// the same name given a row again is found there; after Clear nothing is found.
TEST(NumberedNameIndex, LostRowsAndClear) {
  Indexed t;
  for (const char* name : {"1", "2", "R1", "OUT", "N70000"}) t.Add(name);
  t.rows.names.resize(2);
  EXPECT_EQ(t.index.Find("1", t.rows), 0);
  EXPECT_EQ(t.index.Find("2", t.rows), 1);
  for (const char* name : {"R1", "OUT", "N70000"}) EXPECT_EQ(t.index.Find(name, t.rows), -1) << name;
  t.truth.clear();
  t.truth["1"] = 0;
  t.truth["2"] = 1;
  t.Add("R1");
  t.Add("N70000");
  t.ExpectAll({"OUT"});
  t.index.Clear();
  for (const char* name : {"1", "2", "R1", "N70000"}) EXPECT_EQ(t.index.Find(name, t.rows), -1) << name;
  t.truth.clear();
  t.Add("R1");
  t.ExpectAll({"1"});
}

}  // namespace
}  // namespace qv
