#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "solver/sparse_markowitz.h"

namespace qv {
namespace {

// The candidate index answers "highest position in [low, high] whose value is at most
// limit" as a scan of the values would, whether the answer lies among the next few
// positions, far below them, or nowhere, and while values change.
int HighestByScan(const std::vector<int>& values, int low, int high, int limit) {
  for (int p = high; p >= low; --p)
    if (values[p] <= limit) return p;
  return -1;
}

TEST(MarkowitzIndexTest, AgreesWithAScanWhileValuesChange) {
  for (const int size : {1, 7, 16, 17, 100, 1000}) {
    std::mt19937 random(static_cast<unsigned>(size));
    MarkowitzIndex index(size);
    std::vector<int> values(size + 1, MarkowitzIndex::kAbsent);
    // Mostly large values with rare small ones, so answers are sometimes far away.
    auto draw = [&random]() {
      const int kind = static_cast<int>(random() % 10);
      if (kind == 0) return MarkowitzIndex::kAbsent;
      return kind < 3 ? static_cast<int>(random() % 4) : 50 + static_cast<int>(random() % 50);
    };
    for (int p = 1; p <= size; ++p) index.Set(p, values[p] = draw());
    for (int round = 0; round < 2000; ++round) {
      const int p = 1 + static_cast<int>(random() % size);
      index.Set(p, values[p] = draw());
      const int a = 1 + static_cast<int>(random() % size), b = 1 + static_cast<int>(random() % size);
      const int low = std::min(a, b), high = std::max(a, b);
      const int limit = static_cast<int>(random() % 60);
      ASSERT_EQ(index.HighestAtMost(low, high, limit), HighestByScan(values, low, high, limit))
          << "size " << size << " [" << low << ", " << high << "] limit " << limit;
      ASSERT_EQ(index.HighestAtMost(high + 1, high, limit), -1) << "an empty range";
    }
  }
}

}  // namespace
}  // namespace qv
