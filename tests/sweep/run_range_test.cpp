// The runs that make one curve of a derived window, for the layouts of the edge cases:
// temperatures and Monte Carlo cases, nested stepping entries, and a range cut short.
#include <gtest/gtest.h>

#include "sweep/run_range.h"

namespace qv {
namespace {

std::vector<int> Runs(const RunRange& r) {
  std::vector<int> runs;
  for (int i = r.first; i <= r.last; i += r.step) runs.push_back(i);
  return runs;
}

TEST(RunRange, TemperaturesAndMonteCarloCases) {
  RunLayout layout;  // temperatures 27 and 50, three cases each: G = 3, six runs
  layout.runCount = 6;
  layout.temperatureCount = 2;
  layout.monteCarloOn = true;
  layout.monteCarloCases = 3;
  BranchChoices choices;
  choices.temperature = 1;
  EXPECT_EQ(Runs(GetRunRange(layout, choices, kRunVariableCase)), (std::vector<int>{3, 4, 5}));
  choices = BranchChoices{};
  choices.monteCarloCase = 2;
  EXPECT_EQ(Runs(GetRunRange(layout, choices, kRunVariableTemperature)), (std::vector<int>{2, 5}));
  EXPECT_EQ(FirstAxisVariable(layout), kRunVariableTemperature);
  EXPECT_EQ(SecondAxisVariable(layout), kRunVariableCase);
  choices.temperature = kAllChoice;
  const AllValues all = CountAllValues(layout, choices, kRunVariableCase);
  EXPECT_EQ(all.count, 2);
  EXPECT_EQ(all.variable, kRunVariableTemperature);
}

// A Monte Carlo run over two temperatures that stopped after five of its six runs: the
// runs stay grouped by the case count, so the second temperature holds runs 3 and 4.
TEST(RunRange, RunStoppedEarlyKeepsItsTemperatureGroups) {
  RunLayout layout;
  layout.runCount = 5;
  layout.temperatureCount = 2;
  layout.monteCarloOn = true;
  layout.monteCarloCases = 3;
  EXPECT_EQ(layout.GroupSize(), 3);
  EXPECT_EQ(layout.GroupCount(), 2);
  BranchChoices choices;
  choices.temperature = 1;
  const RunRange second = GetRunRange(layout, choices, kRunVariableCase);
  EXPECT_EQ(Runs(second), (std::vector<int>{3, 4}));
  EXPECT_TRUE(second.cut);
  choices = BranchChoices{};
  choices.monteCarloCase = 2;
  EXPECT_EQ(Runs(GetRunRange(layout, choices, kRunVariableTemperature)), (std::vector<int>{2}));
  // Stepping of 2 x 3 cases over two temperatures, stopped after 8 runs: the group is the
  // product of the case counts.
  RunLayout stepped;
  stepped.runCount = 8;
  stepped.temperatureCount = 2;
  stepped.steppingOn = true;
  stepped.caseCounts = {2, 3};
  EXPECT_EQ(stepped.GroupSize(), 6);
  choices = BranchChoices{};
  choices.temperature = 1;
  EXPECT_EQ(Runs(GetRunRange(stepped, choices, kRunVariableEntry + 1)), (std::vector<int>{6, 7}));
  stepped.simultaneous = true;
  EXPECT_EQ(stepped.GroupSize(), 2);
}

TEST(RunRange, NestedEntriesAndACutRange) {
  RunLayout layout;  // two entries of 3 and 4 values, nested: S(0) = 4, twelve runs
  layout.runCount = 12;
  layout.steppingOn = true;
  layout.caseCounts = {3, 4};
  EXPECT_EQ(layout.Stride(0), 4);
  BranchChoices choices;
  choices.stepping[0] = 2;
  EXPECT_EQ(Runs(GetRunRange(layout, choices, kRunVariableEntry + 1)), (std::vector<int>{8, 9, 10, 11}));
  choices = BranchChoices{};
  choices.stepping[1] = 1;
  EXPECT_EQ(Runs(GetRunRange(layout, choices, kRunVariableEntry)), (std::vector<int>{1, 5, 9}));
  // A run that was stopped early: the range is cut and says so.
  layout.runCount = 10;
  EXPECT_FALSE(GetRunRange(layout, choices, kRunVariableEntry).cut);
  layout.runCount = 9;
  const RunRange cut = GetRunRange(layout, choices, kRunVariableEntry);
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(Runs(cut), (std::vector<int>{1, 5}));
  EXPECT_TRUE(IsAxisVariableIdle(layout, kRunVariableCase));
  EXPECT_FALSE(IsAxisVariableIdle(layout, kRunVariableEntry + 1));
  EXPECT_TRUE(IsAxisVariableIdle(layout, kRunVariableEntry + 2));
  EXPECT_EQ(SecondAxisVariable(layout), kRunVariableEntry + 1);
}

}  // namespace
}  // namespace qv
