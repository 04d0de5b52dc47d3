// Lists whose nodes come from the shared node pools behave as ordinary lists: values stay
// intact however nodes are made, freed, reused and moved between lists.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "core/node_pool_allocator.h"

namespace qv {
namespace {

struct Record {
  std::string text;
  double value = 0;
  int number = 0;
};
using RecordList = std::list<Record, NodePoolAllocator<Record>>;

TEST(NodePoolAllocator, ListsKeepTheirValuesThroughFreeAndReuse) {
  RecordList list;
  for (int n = 0; n < 20000; ++n)
    list.push_back({"record with a text longer than the small buffer " + std::to_string(n), n * 0.5, n});
  // Every other node back to the pool, then as many new ones.
  for (auto it = list.begin(); it != list.end();) {
    it = list.erase(it);
    if (it != list.end()) ++it;
  }
  for (int n = 0; n < 10000; ++n) list.push_front({"new " + std::to_string(n), -1.0, -n});
  ASSERT_EQ(list.size(), 20000u);
  int expectedNew = 9999;
  int expectedOld = 1;
  for (const Record& r : list) {
    if (r.value < 0) {
      EXPECT_EQ(r.text, "new " + std::to_string(expectedNew));
      EXPECT_EQ(r.number, -expectedNew--);
    } else {
      EXPECT_EQ(r.number, expectedOld);
      EXPECT_EQ(r.value, expectedOld * 0.5);
      expectedOld += 2;
    }
  }
}

TEST(NodePoolAllocator, NodesMoveBetweenLists) {
  RecordList a, b;
  for (int n = 0; n < 100; ++n) a.push_back({std::to_string(n), 0, n});
  b.splice(b.end(), a, std::next(a.begin(), 10), std::next(a.begin(), 20));
  EXPECT_EQ(a.size(), 90u);
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(b.front().number, 10);
  EXPECT_EQ(b.back().number, 19);
  RecordList copy = b;
  b.clear();
  EXPECT_EQ(copy.back().text, "19");
}

}  // namespace
}  // namespace qv
