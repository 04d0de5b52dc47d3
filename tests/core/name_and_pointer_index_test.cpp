// The open-addressed indexes of large compiles: names of a table's rows (kept once, in
// the rows) and pointers to small values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/huge_page_allocator.h"
#include "core/pointer_map.h"
#include "core/row_name_index.h"

namespace qv {
namespace {

// A table of names; NameOf reads its rows as the compiler's node table is read.
struct Rows {
  std::vector<std::string> names;
  struct NameOf {
    const std::vector<std::string>* names;
    std::string_view operator()(int row) const {
      return row < static_cast<int>(names->size()) ? std::string_view((*names)[static_cast<std::size_t>(row)])
                                                   : std::string_view("\0", 1);
    }
  };
  NameOf Names() const { return NameOf{&names}; }
  int Add(RowNameIndex& index, std::string name) {
    names.push_back(std::move(name));
    const int row = static_cast<int>(names.size()) - 1;
    index.Assign(names.back(), row, Names());
    return row;
  }
};

// Names that differ only in case, in their scope prefix or in leading zeros, and names that
// are prefixes of one another, are different names.
TEST(RowNameIndex, NamesThatDifferInAnyCharacterStayApart) {
  RowNameIndex index;
  Rows rows;
  const std::vector<std::string> names = {"R1",   "r1",    "X1.R1", "X2.R1", "X1.X2.R1", "0010", "10",
                                          "N",    "N1",    "N10",   "",      "A B",    "$G_VDD", "X1.$G_VDD",
                                          "NODE_WITH_A_NAME_LONGER_THAN_SIXTEEN", "NODE_WITH_A_NAME_LONGER_THAN_SIXTEEM"};
  for (const std::string& name : names) rows.Add(index, name);
  EXPECT_EQ(index.Count(), names.size());
  for (std::size_t row = 0; row < names.size(); ++row) EXPECT_EQ(index.Find(names[row], rows.Names()), static_cast<int>(row)) << names[row];
  EXPECT_EQ(index.Find("R2", rows.Names()), -1);
  EXPECT_EQ(index.Find("X1.R", rows.Names()), -1);
  EXPECT_EQ(index.Find("x1.r1", rows.Names()), -1);
}

// A name given to a later row is found there, as a map assignment would do; the index does
// not grow for it.
TEST(RowNameIndex, ALaterRowOfTheSameNameReplacesTheEarlier) {
  RowNameIndex index;
  Rows rows;
  rows.Add(index, "OUT");
  rows.Add(index, "IN");
  const int later = rows.Add(index, "OUT");
  EXPECT_EQ(index.Find("OUT", rows.Names()), later);
  EXPECT_EQ(index.Count(), 2u);
}

// Many names (the index doubles many times) stay findable; after Clear none is.
TEST(RowNameIndex, GrowsAndClears) {
  RowNameIndex index;
  Rows rows;
  for (int n = 0; n < 50000; ++n) rows.Add(index, "N" + std::to_string(n));
  for (int n = 0; n < 50000; n += 997) EXPECT_EQ(index.Find("N" + std::to_string(n), rows.Names()), n);
  EXPECT_EQ(index.Find("N50000", rows.Names()), -1);
  index.Clear();
  EXPECT_EQ(index.Count(), 0u);
  EXPECT_EQ(index.Find("N1", rows.Names()), -1);
}

// A row the table no longer holds (cut back after a compile) is not found.
TEST(RowNameIndex, RowsTheTableLostAreNotFound) {
  RowNameIndex index;
  Rows rows;
  rows.Add(index, "A");
  rows.Add(index, "B");
  rows.names.resize(1);
  EXPECT_EQ(index.Find("A", rows.Names()), 0);
  EXPECT_EQ(index.Find("B", rows.Names()), -1);
}

// The index of the expression compiler's tables: names compare without case, and the
// first row of a name stays the one found (as a search from the table's start would).
TEST(RowNameIndexNoCase, FindsAnyCaseAndKeepsTheFirstRowOfAName) {
  RowNameIndexNoCase index;
  std::vector<std::string> names = {"0", "In", "OUT", "in", "x1.Node_With_A_Long_Name", "R{1}"};
  const Rows::NameOf nameOf{&names};
  for (std::size_t row = 0; row < names.size(); ++row) index.AddIfAbsent(names[row], static_cast<int>(row), nameOf);
  EXPECT_EQ(index.Count(), 5u);
  EXPECT_EQ(index.Find("IN", nameOf), 1);
  EXPECT_EQ(index.Find("in", nameOf), 1);
  EXPECT_EQ(index.Find("out", nameOf), 2);
  EXPECT_EQ(index.Find("X1.NODE_WITH_A_LONG_NAME", nameOf), 4);
  EXPECT_EQ(index.Find("r{1}", nameOf), 5);
  // Only a-z fold: '[' (0x5B) is not '{' (0x7B), and names of other lengths differ.
  EXPECT_EQ(index.Find("R[1]", nameOf), -1);
  EXPECT_EQ(index.Find("OUT ", nameOf), -1);
  EXPECT_EQ(index.Find("OU", nameOf), -1);
}

// Arrays that grow past a huge page keep their values, and the large block starts on a
// huge-page boundary; small arrays work as with the standard allocator.
TEST(HugePageAllocator, ArraysKeepTheirValuesAcrossTheHugePageSize) {
  std::vector<std::int32_t, HugePageAllocator<std::int32_t>> values;
  const int count = static_cast<int>(3 * kHugePageBytes / sizeof(std::int32_t));
  for (int i = 0; i < count; ++i) values.push_back(i * 7);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePageBytes, 0u);
  for (int i = 0; i < count; i += 4093) ASSERT_EQ(values[static_cast<std::size_t>(i)], i * 7);
  values.resize(10);
  values.shrink_to_fit();
  EXPECT_EQ(values.back(), 63);
}

TEST(PointerMap, KeepsTheFirstValueOfEachKey) {
  std::vector<int> keys(10000);
  PointerMap<int> map;
  for (std::size_t n = 0; n < keys.size(); ++n) EXPECT_TRUE(map.TryEmplace(&keys[n], static_cast<int>(n)));
  EXPECT_FALSE(map.TryEmplace(&keys[5], -1));
  EXPECT_FALSE(map.TryEmplace(nullptr, 1));
  EXPECT_EQ(map.Count(), keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n) {
    const int* value = map.Find(&keys[n]);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, static_cast<int>(n));
  }
  int other = 0;
  EXPECT_EQ(map.Find(&other), nullptr);
  EXPECT_EQ(map.Find(nullptr), nullptr);
}

}  // namespace
}  // namespace qv
