// Stepping Dynamic AC through its frequency and temperature lists: the order of the runs
// that Start, Next and Previous make, and lists that give nothing to run.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/dynamic_ac_steps.h"

namespace qv {
namespace {

using Step = std::pair<double, double>;

TEST(DynamicAcSteps, NextAndPreviousWalkFrequenciesThenTemperatures) {
  DynamicAcSteps steps;
  ASSERT_TRUE(steps.Start("1k,10k", "27,50"));
  EXPECT_TRUE(steps.Steps());
  std::vector<Step> walked{{steps.Frequency(), steps.Temperature()}};
  for (int i = 0; i < 4; ++i) {
    steps.Next();
    walked.emplace_back(steps.Frequency(), steps.Temperature());
  }
  EXPECT_EQ(walked, (std::vector<Step>{{1e3, 27}, {1e4, 27}, {1e3, 50}, {1e4, 50}, {1e3, 27}}));
  // Previous right after Start wraps to the last of both lists.
  ASSERT_TRUE(steps.Start("1k,10k", "27,50"));
  steps.Previous();
  EXPECT_EQ(Step(steps.Frequency(), steps.Temperature()), Step(1e4, 50));
  steps.Previous();
  EXPECT_EQ(Step(steps.Frequency(), steps.Temperature()), Step(1e3, 50));
}

TEST(DynamicAcSteps, ListsWithoutValuesStartNothing) {
  DynamicAcSteps steps;
  EXPECT_FALSE(steps.Start("", "27"));
  EXPECT_FALSE(steps.active);
  EXPECT_FALSE(steps.Start("1k", ""));
  EXPECT_FALSE(steps.Start("1k,(", "27"));
  ASSERT_TRUE(steps.Start("1k", "27"));
  EXPECT_FALSE(steps.Steps()) << "one run: Start stays Start";
  steps.Next();
  EXPECT_EQ(steps.Frequency(), 1e3);
}

}  // namespace
}  // namespace qv
