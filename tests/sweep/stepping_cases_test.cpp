// The step arithmetic, the values read from an entry's texts, the validation of a set and
// the order in which nested and simultaneous entries run through their cases.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "sweep/stepping_cases.h"
#include "sweep/stepping_range.h"
#include "sweep/temperature_list.h"

namespace qv {
namespace {

// Targets that are plain doubles, one per entry (by address of the entry).
class RecordingTargets final : public SteppingTargets {
 public:
  // Keyed by address, so a value is found only while its entry stays where it is: a copied entry
  // or a reallocated vector has other keys. Reading an entry that was never written creates it
  // with 0.
  std::map<const SteppingEntry*, double> values;
  MessageId Read(SteppingEntry& e, double& value) override {
    value = values[&e];
    return kMsgOk;
  }
  MessageId Write(SteppingEntry& e, double value, bool) override {
    values[&e] = value;
    return kMsgOk;
  }
};

// Builds an enabled component entry and evaluates its texts at once, so caseCount is ready for the
// caller. Texts that do not evaluate fail the test here, which is why the tests of bad texts fill
// their entries by hand. The entry is marked bound directly, since there is no circuit to look the
// name up in.
SteppingEntry Entry(std::uint32_t method, const char* from, const char* to = "", const char* step = "",
                    const char* name = "R1") {
  SteppingEntry e;
  e.flags = kStepEnabled | kStepComponent | method;
  e.name = name;
  e.fromText = from;
  e.toText = to;
  e.stepText = step;
  EXPECT_EQ(EvaluateSteppingValues(e), kMsgOk) << from;
  e.bound = 1;
  return e;
}

// Runs one entry through all its cases and returns the values written to its target. The first
// AdvanceStepping after InitStepping sets the first case, so caseCount calls cover the list
// exactly. Values are looked up by the address of the vector's element, not of the parameter e.
std::vector<double> Cases(SteppingEntry e) {
  std::vector<SteppingEntry> entries{e};
  RecordingTargets targets;
  EXPECT_EQ(InitStepping(entries, false, targets), kMsgOk);
  std::vector<double> values;
  for (int i = 0; i < entries[0].caseCount; ++i) {
    bool regenerate = false;
    EXPECT_EQ(AdvanceStepping(entries, false, targets, regenerate), kMsgOk);
    values.push_back(targets.values[&entries[0]]);
  }
  return values;
}

TEST(SteppingCases, LinearAndLogStepsRunFromFromToToAndEndOnTo) {
  // The direction comes from the two ends, not from the step: 10 to 0 by 3 counts down, and a log
  // factor of 0.1 from 1 to 1000 multiplies by 10. A last step that would pass To is shortened to
  // land on it, giving 10, 7, 4, 1, 0 or, for 1 to 3 by factor 10, just 1 and 3. Empty list items
  // are skipped.
  struct Case {
    std::uint32_t method;
    const char *from, *to, *step;
    std::vector<double> values;
  } cases[] = {
      {kStepLinear, "10", "0", "3", {10, 7, 4, 1, 0}},
      {kStepLinear, "0", "1", "5", {0, 1}},
      {kStepLinear, "0", "10", "3", {0, 3, 6, 9, 10}},
      {kStepLinear, "1", "1", "0", {1}},
      {kStepLog, "1", "1000", "0.1", {1, 10, 100, 1000}},
      {kStepLog, "1000", "1", "10", {1000, 100, 10, 1}},
      {kStepLog, "1", "3", "10", {1, 3}},
      {kStepList, "1k, 2k,,3MEG", "", "", {1000, 2000, 3e6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.step);
    const std::vector<double> values = Cases(Entry(c.method, c.from, c.to, c.step));
    ASSERT_EQ(values.size(), c.values.size());
    // The limit is relative for large values, and the added 1 keeps it above zero where the
    // expected value is 0.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-9 * (1 + std::fabs(c.values[i])));
  }
  // Both ends count: ten steps make eleven values.
  EXPECT_EQ(CountLinearSteps(0, 10, 1), 11);
}

// A define's list keeps its items as texts; commas inside parentheses do not split.
TEST(SteppingCases, SymbolicListsKeepTheirItemTexts) {
  SteppingEntry e;
  e.flags = kStepEnabled | kStepSymbolic | kStepList;
  // Covers three rules at once: blanks around an item are trimmed, the comma in (2,3) belongs to
  // its item, and the empty item between two commas is dropped, leaving three.
  e.fromText = "1k, (2,3) ,,4";
  ASSERT_EQ(EvaluateSteppingValues(e), kMsgOk);
  EXPECT_EQ(e.listItemTexts, (std::vector<std::string>{"1k", "(2,3)", "4"}));
  EXPECT_EQ(e.caseCount, 3);
}

TEST(SteppingCases, BadTextsAreRefusedWithTheirMessages) {
  // A zero step is refused only when there is a distance to cover; 1 to 1 by 0 is a valid single
  // case above. The log rows are ranges that multiplying cannot cover: it never leaves or reaches
  // 0, never gets from -1 to 10 by a positive factor, and stands still with a factor of 1.
  struct Case {
    std::uint32_t method;
    const char *from, *to, *step;
    MessageId error;
  } cases[] = {
      {kStepLinear, "1", "2", "0", kMsgIllegalStepValue},
      {kStepLinear, "x(", "2", "1", kMsgIllegalFromValue},
      {kStepLinear, "1", "", "1", kMsgIllegalToValue},
      {kStepList, "", "", "", kMsgMissingListValues},
      {kStepLog, "0", "10", "2", kMsgLogZeroEnd},
      {kStepLog, "-1", "10", "2", kMsgLogSameSign},
      {kStepLog, "1", "10", "1", kMsgLogStep},
  };
  for (const Case& c : cases) {
    SteppingEntry e;
    e.flags = kStepEnabled | kStepComponent | c.method;
    e.fromText = c.from;
    e.toText = c.to;
    e.stepText = c.step;
    EXPECT_EQ(EvaluateSteppingValues(e), c.error) << c.from << " " << c.to << " " << c.step;
  }
}

TEST(SteppingCases, MoreThanAThousandCasesAreRefusedNotWrapped) {
  // 1000 cases are the most one entry may have. The next entry, with 1001, still evaluates without
  // an error; it is the validation of the set that refuses it.
  std::vector<SteppingEntry> entries{Entry(kStepLinear, "1", "1000", "1")};
  EXPECT_EQ(entries[0].caseCount, 1000);
  EXPECT_EQ(ValidateSteppingCounts(entries, false).error, kMsgOk);
  entries[0] = Entry(kStepLinear, "1", "1001", "1");
  EXPECT_EQ(entries[0].caseCount, 1001);
  EXPECT_EQ(ValidateSteppingCounts(entries, false).error, kMsgSteppingCaseLimit);
  // A step so small that the count would overflow stops at the cap.
  entries[0] = Entry(kStepLinear, "0", "1", "1e-300");
  // The true count would be about 1e300, far beyond an int. Holding it one above the limit keeps
  // it representable and still too large to pass validation.
  EXPECT_EQ(entries[0].caseCount, kMaxSteppingCases + 1);
  EXPECT_EQ(ValidateSteppingCounts(entries, false).error, kMsgSteppingCaseLimit);
  // Nested entries multiply; a product past the branch limit is refused.
  entries.assign(3, Entry(kStepLinear, "1", "1000", "1"));
  // The three copies need different names, or they would count as one parameter stepped twice.
  // Each is within its own limit, but together they make 1000 * 1000 * 1000 branches.
  for (int i = 0; i < 3; ++i) entries[static_cast<std::size_t>(i)].name = "R" + std::to_string(i);
  EXPECT_EQ(ValidateSteppingCounts(entries, false).error, kMsgSteppingBranchLimit);
}

TEST(SteppingCases, DuplicatesAndUnequalSimultaneousCountsAreRefused) {
  // Names and parameters differ only in letter case, R1.Value against r1.value, and must still be
  // taken as the same target.
  std::vector<SteppingEntry> entries{Entry(kStepList, "1,2,3"), Entry(kStepList, "1,2", "", "", "r1")};
  entries[0].parameter = "Value";
  entries[1].parameter = "value";
  SteppingValidation v = ValidateSteppingCounts(entries, false);
  EXPECT_EQ(v.error, kMsgSteppedTwice);
  // Zero-based, and it points at the later entry of the pair.
  EXPECT_EQ(v.failedEntry, 1);
  entries[1].parameter.clear();  // "R1" and "R1.Value" are different names
  v = ValidateSteppingCounts(entries, false);
  EXPECT_EQ(v.error, kMsgOk);
  // Nested counts multiply, 3 * 2 = 6. The same two entries fail as simultaneous ones below,
  // because entries that move together need equal counts.
  EXPECT_EQ(v.caseCount, 6);
  v = ValidateSteppingCounts(entries, true);
  EXPECT_EQ(v.error, kMsgSimultaneousCounts);
  EXPECT_NE(v.text.find("steps=3"), std::string::npos);
  EXPECT_NE(v.text.find("steps=2"), std::string::npos);
}

// Nested: the higher-indexed entry is the inner loop; simultaneous: all move together.
TEST(SteppingCases, NestedAndSimultaneousOrders) {
  for (bool simultaneous : {false, true}) {
    // Entry B gets a third value in the simultaneous round, since unequal counts would be refused
    // by the validation.
    std::vector<SteppingEntry> entries{Entry(kStepList, "1,2,3", "", "", "A"),
                                       Entry(kStepList, simultaneous ? "10,20,30" : "10,20", "", "", "B")};
    RecordingTargets targets;
    // Neither number occurs in the lists, so finding them again at the end proves a restore and
    // not a leftover case. They must be set before InitStepping, while the targets still hold
    // their original values.
    targets.values[&entries[0]] = -1;  // the values from before stepping
    targets.values[&entries[1]] = -2;
    const SteppingValidation v = ValidateSteppingCounts(entries, simultaneous);
    ASSERT_EQ(v.error, kMsgOk);
    ASSERT_EQ(InitStepping(entries, simultaneous, targets), kMsgOk);
    std::vector<std::pair<double, double>> order;
    for (int i = 0; i < v.caseCount; ++i) {
      bool regenerate = false;
      ASSERT_EQ(AdvanceStepping(entries, simultaneous, targets, regenerate), kMsgOk);
      order.emplace_back(targets.values[&entries[0]], targets.values[&entries[1]]);
    }
    const std::vector<std::pair<double, double>> expected =
        simultaneous ? std::vector<std::pair<double, double>>{{1, 10}, {2, 20}, {3, 30}}
                     : std::vector<std::pair<double, double>>{{1, 10}, {1, 20}, {2, 10}, {2, 20}, {3, 10}, {3, 20}};
    EXPECT_EQ(order, expected);
    // Here the targets hold the last case, 3 and 20, or 3 and 30 when simultaneous.
    RestoreStepping(entries, targets);
    EXPECT_EQ(targets.values[&entries[0]], -1);
    EXPECT_EQ(targets.values[&entries[1]], -2);
  }
}

TEST(TemperatureList, RangesRunUpFromTheSecondNumberListsAsWritten) {
  // Methods 0 and 2 read the text as high, low, step: 100,0,30 gives 0, 30, 60, 90 and then the
  // high end 100, and without a step only the two ends remain. Method 2 multiplies, so 1000,10,10
  // gives 10, 100, 1000. Method 1 takes three numbers as three temperatures.
  struct Case {
    const char* text;
    int method;
    std::vector<double> values;
  } cases[] = {
      {"27", 0, {27}},
      {"100,0,25", 0, {0, 25, 50, 75, 100}},
      {"100,0,30", 0, {0, 30, 60, 90, 100}},
      {"100,0", 0, {0, 100}},
      {"1000,10,10", 2, {10, 100, 1000}},
      {"27,50,100", 1, {27, 50, 100}},
  };
  for (const Case& c : cases) {
    std::vector<double> values;
    ASSERT_EQ(BuildTemperatureList(c.text, c.method, values), kMsgOk) << c.text;
    ASSERT_EQ(values.size(), c.values.size()) << c.text;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-9) << c.text;
  }
  std::vector<double> values;
  // A low end of 0 cannot be multiplied upward, so the log method refuses what the linear one
  // accepts.
  EXPECT_EQ(BuildTemperatureList("100,0,10", 2, values), kMsgLogZeroEnd);
}

}  // namespace
}  // namespace qv
