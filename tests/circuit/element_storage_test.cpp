// The compact members of circuit elements and attributes: a part's pin node list (inside
// the element up to four pins, on the heap beyond) and an attribute's free name.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "circuit/circuit_element.h"

namespace qv {
namespace {

std::vector<int> Pins(const PinNodeList& list) { return list; }

// Counts 0..9 cross the inline limit both ways; every operation must keep the values a
// std::vector<int> would hold.
TEST(PinNodeListTest, BehavesLikeAVectorAcrossTheInlineLimit) {
  for (int first = 0; first <= 9; ++first) {
    for (int second = 0; second <= 9; ++second) {
      std::vector<int> expected(static_cast<std::size_t>(first));
      for (int i = 0; i < first; ++i) expected[static_cast<std::size_t>(i)] = 10 * i + 1;
      PinNodeList list = expected;
      ASSERT_EQ(Pins(list), expected);

      expected.resize(static_cast<std::size_t>(second), -7);
      list.resize(static_cast<std::size_t>(second), -7);
      EXPECT_EQ(Pins(list), expected) << first << " then " << second;
      EXPECT_EQ(list.size(), expected.size());
      EXPECT_EQ(list.empty(), expected.empty());

      PinNodeList copy = list;  // a copy owns its pins
      if (!copy.empty()) copy[0] = 999;
      EXPECT_EQ(Pins(list), expected);
      PinNodeList moved = std::move(list);
      EXPECT_EQ(Pins(moved), expected);
      EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
      list = moved;
      list.shrink_to_fit();
      EXPECT_EQ(list, expected);
      EXPECT_TRUE(list == moved);

      list.assign(static_cast<std::size_t>(first), 3);
      EXPECT_EQ(Pins(list), std::vector<int>(static_cast<std::size_t>(first), 3));
    }
  }
}

TEST(PinNodeListTest, WritesThroughIterationAndChecksAt) {
  PinNodeList list{4, 5, 6, 7, 8, 9};
  for (int& node : list) node = -node;
  EXPECT_EQ(list, (std::vector<int>{-4, -5, -6, -7, -8, -9}));
  EXPECT_EQ(list.at(5), -9);
  EXPECT_THROW(static_cast<void>(list.at(6)), std::out_of_range);
  list = {1, 2};
  EXPECT_EQ(list.at(1), 2);
  EXPECT_THROW(static_cast<void>(list.at(2)), std::out_of_range);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

TEST(RareTextTest, HoldsAFreeAttributeName) {
  AttributeRecord a;
  EXPECT_FALSE(a.HasKey());
  EXPECT_STREQ(a.keyName.c_str(), "");
  a.keyName = "Param:X";
  EXPECT_TRUE(a.HasKey());
  AttributeRecord copy = a;
  a.keyName = "Param:Y";
  EXPECT_EQ(copy.keyName.str(), "Param:X");  // a copy owns its text
  const std::string& read = a.keyName;
  EXPECT_EQ(read, "Param:Y");
  a.keyName = "";
  EXPECT_TRUE(a.keyName.empty());
  EXPECT_FALSE(a.HasKey());
  copy.keyName.clear();
  EXPECT_FALSE(copy.HasKey());
}

}  // namespace
}  // namespace qv
