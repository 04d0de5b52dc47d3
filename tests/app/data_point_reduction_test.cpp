// Data point reduction keeps every n-th stored point of each analog curve, in place, and
// the first and last point of every branch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "plot/g2d_doc.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

class DataPointReductionTest : public test::TextCircuitFixture {};

TEST_F(DataPointReductionTest, EveryNthPointOfEachBranchAndItsEndsStay) {
  // Three branches of 23 points: kept 0, 10, 20 and 22 of each.
  CG2DDoc& a = Run("r\nV1 A 0 0\nV2 B 0 0\nR1 A OUT 1K\nR2 B OUT 1K\n.DC V1 0 11 0.5 V2 0 2 1\n.PRINT DC V(OUT)\n", 2);
  ASSERT_EQ(a.BranchCount(), 3);
  std::vector<std::vector<std::pair<double, double>>> before(3);
  for (int b = 0; b < 3; ++b) {
    ASSERT_EQ(a.BranchPointCount(0, b), 23);
    for (int i = 0; i < 23; ++i) before[b].push_back({a.BranchPointValue(0, b, 0, i), a.BranchPointValue(0, b, 1, i)});
  }
  ASSERT_TRUE(a.ReduceDataPoints(10));
  for (int b = 0; b < 3; ++b) {
    ASSERT_EQ(a.BranchPointCount(0, b), 4) << b;
    const int kept[4] = {0, 10, 20, 22};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(a.BranchPointValue(0, b, 0, k), before[b][kept[k]].first) << b << " " << k;
      EXPECT_EQ(a.BranchPointValue(0, b, 1, k), before[b][kept[k]].second) << b << " " << k;
    }
  }
  EXPECT_EQ(a.Panel(0).lastPoint, 11);
  EXPECT_FALSE(a.ReduceDataPoints(1));
}

TEST_F(DataPointReductionTest, TransientTimeColumnFollowsTheCurve) {
  CG2DDoc& a = Run("r\nV1 1 0 PULSE(0 1 0 1U 1U 1 2)\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 10U 1M\n.PRINT TRAN V(2)\n", 0);
  const int n = a.BranchPointCount(0, 0);
  ASSERT_GT(n, 30);
  std::vector<std::pair<double, double>> before;
  for (int i = 0; i < n; ++i) before.push_back({a.BranchPointValue(0, 0, 0, i), a.BranchPointValue(0, 0, 1, i)});
  ASSERT_TRUE(a.ReduceDataPoints(7));
  const int m = a.BranchPointCount(0, 0);
  EXPECT_EQ(m, (n - 1) / 7 + 1 + ((n - 1) % 7 ? 1 : 0));
  for (int k = 0; k < m; ++k) {
    const int old = k * 7 < n - 1 ? k * 7 : n - 1;
    EXPECT_EQ(a.BranchPointValue(0, 0, 0, k), before[old].first) << k;
    EXPECT_EQ(a.BranchPointValue(0, 0, 1, k), before[old].second) << k;
  }
}

}  // namespace
}  // namespace qv
