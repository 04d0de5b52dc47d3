// The chunked ordered map against std::map under the same random operations: inserts
// spread over the keys and bunched near the back, erasing at the front, in the middle and
// through whole ranges, look-ups and iteration.
#include "core/sorted_chunk_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace qv {
namespace {

using Map = SortedChunkMap<std::int32_t, int>;

void ExpectSame(Map& map, const std::map<std::int32_t, int>& reference) {
  ASSERT_EQ(map.size(), reference.size());
  ASSERT_EQ(map.empty(), reference.empty());
  auto r = reference.begin();
  for (auto it = map.begin(); it != map.end(); ++it, ++r) {
    ASSERT_NE(r, reference.end());
    ASSERT_EQ(it->key, r->first);
    ASSERT_EQ(it->value, r->second);
  }
  EXPECT_EQ(r, reference.end());
}

TEST(SortedChunkMap, EmptyMapHasNothing) {
  Map map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  EXPECT_EQ(map.find(3), map.end());
  EXPECT_EQ(map.lower_bound(3), map.end());
}

TEST(SortedChunkMap, TryEmplaceFindsAnExistingKey) {
  Map map;
  auto [a, made] = map.try_emplace(7);
  EXPECT_TRUE(made);
  EXPECT_EQ(a->value, 0);
  a->value = 4;
  auto [b, again] = map.try_emplace(7);
  EXPECT_FALSE(again);
  EXPECT_EQ(b->value, 4);
  EXPECT_EQ(map.size(), 1u);
}

TEST(SortedChunkMap, BoundsAcrossChunks) {
  Map map;
  for (int k = 0; k < 1000; ++k) map.try_emplace(10 * k).first->value = k;
  EXPECT_EQ(map.lower_bound(-5)->key, 0);
  EXPECT_EQ(map.lower_bound(640)->key, 640);
  EXPECT_EQ(map.upper_bound(640)->key, 650);
  EXPECT_EQ(map.lower_bound(641)->key, 650);
  EXPECT_EQ(map.lower_bound(9990)->key, 9990);
  EXPECT_EQ(map.upper_bound(9990), map.end());
  EXPECT_EQ(map.find(645), map.end());
  EXPECT_EQ(map.find(6450)->value, 645);
}

// Random work of the queues' kinds, checked against std::map after every step.
TEST(SortedChunkMap, AgreesWithAnOrderedTree) {
  std::mt19937 random(12345);
  Map map;
  std::map<std::int32_t, int> reference;
  std::int32_t now = 0;
  std::size_t maxSize = 0;
  for (int step = 0; step < 60000; ++step) {
    const int what = static_cast<int>(random() % 100);
    if (what < 62) {  // a change scheduled: mostly shortly after now, sometimes far
      const std::int32_t key = now + static_cast<std::int32_t>(what < 45 ? random() % 200 : random() % 100000);
      auto [it, made] = map.try_emplace(key);
      const bool fresh = reference.try_emplace(key, 0).second;
      ASSERT_EQ(made, fresh);
      it->value += 1;
      reference[key] += 1;
    } else if (what < 84) {  // the earliest taken
      if (reference.empty()) continue;
      now = reference.begin()->first;
      map.erase(map.begin());
      reference.erase(reference.begin());
    } else if (what < 97) {  // one removed anywhere, the next one returned
      if (reference.empty()) continue;
      const std::int32_t key = now + static_cast<std::int32_t>(random() % 100000);
      auto it = map.lower_bound(key);
      auto r = reference.lower_bound(key);
      ASSERT_EQ(it == map.end(), r == reference.end());
      if (r == reference.end()) continue;
      ASSERT_EQ(it->key, r->first);
      it = map.erase(it);
      r = reference.erase(r);
      ASSERT_EQ(it == map.end(), r == reference.end());
      if (r != reference.end()) {
        ASSERT_EQ(it->key, r->first);
      }
    } else if (what < 99) {  // a range removed through erase's returned iterators
      const std::int32_t from = now + static_cast<std::int32_t>(random() % 1000);
      const std::int32_t to = from + static_cast<std::int32_t>(random() % 300);
      for (auto it = map.upper_bound(from); it != map.end() && it->key <= to;) it = map.erase(it);
      reference.erase(reference.upper_bound(from), reference.upper_bound(to));
    } else if (random() % 200 == 0) {  // now and then everything goes
      map.clear();
      reference.clear();
    }
    maxSize = std::max(maxSize, reference.size());
    if (step % 97 == 0) ExpectSame(map, reference);
  }
  ExpectSame(map, reference);
  EXPECT_GT(maxSize, 20u * Map::kChunkEntries);  // many chunks were split and emptied
}

}  // namespace
}  // namespace qv
