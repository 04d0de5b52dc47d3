// The analysis limits data: field parsing, the curve row table and the defaults filled in
// before a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/default_limits.h"
#include "analysis/limits_data.h"
#include "analysis/limits_parse.h"
#include "circuit/compiler_node_names.h"
#include "core/analysis_errors.h"
#include "core/number_eval.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// An evaluator that knows one function call, so that the split of a field at commas can
// be seen: "F(1,2)" is 12, anything else that is not a number fails.
std::vector<std::string> g_evaluated;
// Each text is recorded before the answer is chosen, so g_evaluated also holds the texts that
// fail. On failure *value is left as it was, which means the zeros that the tests see after a bad
// text must come from the parser and not from here.
MessageId FakeEvaluator(const char* text, int, double* value, unsigned*, unsigned*) {
  g_evaluated.push_back(text);
  if (std::string(text) == "F(1,2)") {
    *value = 12;
    return kMsgOk;
  }
  return kMsgLastError;
}

// The number evaluator and the node-name table live outside the fixture, so both are put back
// before and after each test. data_ needs no reset, because googletest builds a new fixture object
// for every test.
class LimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    CompilerNodes() = CompilerNodeNames{};
    g_evaluated.clear();
  }
  void TearDown() override {
    // Without this a later test would still call FakeEvaluator, and each text it passed on would
    // count as a failure unless it was "F(1,2)".
    SetNumberTextEvaluator(nullptr);
    CompilerNodes() = CompilerNodeNames{};
    ResetAllState();
  }
  // A compiled circuit's node-name table: entry 0 ground, then (name, node) pairs.
  void SetNodeNames(const std::vector<std::pair<std::string, int>>& names) {
    // assign() drops the former table, so a test may call this again to replace its circuit.
    // Listing one node number twice gives that node two names: {"1", 1} and {"A", 1} make node 1
    // known both by its number and as A.
    CompilerNodes().g_nodeNames.assign(1, NodeNameEntry{"0", 0, 1, 0});
    for (const auto& [name, node] : names)
      CompilerNodes().g_nodeNames.push_back(NodeNameEntry{name, node, 1, 0});
  }

  test::RecordingUi ui_;
  AnalysisLimitsData data_;
};

// When wantThird is false the parser gets a null third pointer and the third column is not
// compared.
struct NumbersCase {
  const char* text;
  bool wantThird;
  double first, second, third;
  int count;
};

TEST_F(LimitsTest, RangeTextsSplitIntoUpToThreeNumbers) {
  // The count is the number of values present, not the position of the last one. "5,,1" yields 5,
  // 0 and 1 but counts 2, because the empty middle part reads as 0 and is not counted.
  const NumbersCase cases[] = {
      {"1E8,1Meg", false, 1e8, 1e6, 0, 2},
      {"10,0,.5", true, 10, 0, 0.5, 3},
      {"5", true, 5, 0, 0, 1},
      {"5,,1", true, 5, 0, 1, 2},
      {"1,2,3,4", true, 1, 2, 3, 3},  // anything after a third comma is ignored
  };
  for (const NumbersCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at -1 shows that the parser writes every output it was given: for "5" the second
    // value has to come back as 0 and not stay as it was.
    double first = -1, second = -1, third = -1;
    int count = -1;
    EXPECT_EQ(ParseLimitsNumbers(c.text, &first, &second, c.wantThird ? &third : nullptr, &count),
              kMsgOk);
    EXPECT_DOUBLE_EQ(first, c.first);
    EXPECT_DOUBLE_EQ(second, c.second);
    if (c.wantThird) {
      EXPECT_DOUBLE_EQ(third, c.third);
    }
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(LimitsTest, ACommaInsideParenthesesDoesNotSplit) {
  SetNumberTextEvaluator(&FakeEvaluator);
  double first = 0, second = 0;
  int count = 0;
  EXPECT_EQ(ParseLimitsNumbers("F(1,2),0", &first, &second, nullptr, &count), kMsgOk);
  // The split gives "F(1,2)" and "0", yet just the first is recorded: a plain number is read
  // without asking the evaluator. A split at the inner comma would have put "F(1" here instead.
  EXPECT_EQ(g_evaluated, std::vector<std::string>{"F(1,2)"});
  EXPECT_DOUBLE_EQ(first, 12);
  EXPECT_DOUBLE_EQ(second, 0);
  EXPECT_EQ(count, 2);
}

TEST_F(LimitsTest, AFirstValueThatFailsEndsTheParse) {
  // The 7s prove that a failure clears the outputs. "X,2" fails at X, so the count ends at 0
  // although the 2 after the comma is a good number.
  double first = 7, second = 7;
  int count = 7;
  EXPECT_NE(ParseLimitsNumbers("X,2", &first, &second, nullptr, &count), kMsgOk);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 0);
  // With only the first value wanted the whole text is one number.
  EXPECT_NE(ParseLimitsNumbers("1,2", &first, nullptr, nullptr, &count), kMsgOk);
  EXPECT_EQ(ParseLimitsNumbers("2.5k", &first, nullptr, nullptr, &count), kMsgOk);
  EXPECT_DOUBLE_EQ(first, 2500);
}

TEST_F(LimitsTest, PointCountsAreAtLeastFiveAndABadFieldIsReportedOnce) {
  // ParsePointCount and ParseLimitsValue take a field index but no data object. They read from the
  // kind chosen here, so this call has to come first.
  ChooseLimitsTemplate(data_, kLimitsTransient, false, nullptr);
  std::string& points = data_.kinds[kLimitsTransient].fields[kTranPointCount];
  points = "3";
  EXPECT_EQ(ParsePointCount(kTranPointCount), 5);
  points = "100";
  EXPECT_EQ(ParsePointCount(kTranPointCount), 100);
  EXPECT_TRUE(ui_.messages.empty());
  points = "many";
  // A text that cannot be read gives the same 5 as a number that is too small. The difference is
  // the message, and the flag checked below, which keeps later bad fields quiet.
  EXPECT_EQ(ParsePointCount(kTranPointCount), 5);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(AnalysisErrors().g_setupErrorShown, 1);
  // Later parses of the same run give zeros without a message.
  double value = 9;
  data_.kinds[kLimitsTransient].fields[kTranTimeRange] = "alsobad";
  // The bad text still returns kMsgOk once the error has been shown, so a caller cannot tell this
  // 0 from a typed one by the result code. The 9 set above shows that the value really is
  // overwritten.
  EXPECT_EQ(ParseLimitsValue(kTranTimeRange, &value), kMsgOk);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(LimitsTest, TemplatesOfTheKinds) {
  // Probe mode changes the template id of the transient and DC kinds but not their field counts,
  // and distortion keeps 277 either way. The unknown kind 5 gives id 0, count 0 and a null field
  // pointer.
  const struct { int kind; bool probe; int id; int count; } cases[] = {
      {kLimitsTransient, false, 16072, 5}, {kLimitsAc, false, 16073, 6},
      {kLimitsDc, false, 16074, 7},        {kLimitsDistortion, false, 277, 7},
      {kLimitsTransient, true, 16075, 5},  {kLimitsDc, true, 16077, 7},
      {kLimitsDistortion, true, 277, 7},   {5, false, 0, 0},
  };
  for (const auto& c : cases) {
    int count = -1;
    std::string* fields = ChooseLimitsTemplate(data_, c.kind, c.probe, &count);
    EXPECT_EQ(LimitsGlobals().g_limitsTemplateId, c.id) << c.kind;
    EXPECT_EQ(count, c.count) << c.kind;
    EXPECT_EQ(fields == nullptr, c.count == 0) << c.kind;
  }
}

TEST_F(LimitsTest, DynamicModesReadTheirOwnTemperatureAndFrequency) {
  data_.kinds[kLimitsAc].fields[kAcTemperature] = "50";
  data_.dynamicAcTemperature = "75";
  ChooseLimitsTemplate(data_, kLimitsAc, false, nullptr);
  double value = 0;
  EXPECT_EQ(ParseLimitsValue(kAcTemperature, &value), kMsgOk);
  EXPECT_EQ(value, 50);
  // The field index stays the same, but the mode now sends the read to dynamicAcTemperature, so 75
  // replaces the 50 held in the field table.
  LimitsGlobals().g_dynamicMode = kDynamicAc;
  EXPECT_EQ(ParseLimitsValue(kAcTemperature, &value), kMsgOk);
  EXPECT_EQ(value, 75);
  // The mode is still kDynamicAc here. A running helper dialog outranks it, and the read goes back
  // to the kind's own field.
  LimitsGlobals().g_helperDialogRunning = true;
  EXPECT_EQ(ParseLimitsValue(kAcTemperature, &value), kMsgOk);
  EXPECT_EQ(value, 50);
}

TEST_F(LimitsTest, GrowingTheRowTableGivesNewRowsTheirInitialState) {
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsAc, 3), kMsgOk);
  ASSERT_EQ(data_.kinds[kLimitsAc].rows.size(), 3u);
  for (const LimitsRow& row : data_.kinds[kLimitsAc].rows) {
    EXPECT_EQ(row.style.lineWidth, 1);
    EXPECT_EQ(row.style.pointStyle, 3);
    EXPECT_EQ(row.style.curveStyle, -1);
    EXPECT_EQ(row.aliasId, -1);
    EXPECT_EQ(row.smithScaleFactor, "1");
    EXPECT_EQ(row.plotGroup, '\0');
  }
  data_.kinds[kLimitsAc].rows[0].yExpression = "V(1)";
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsAc, 5), kMsgOk);
  EXPECT_EQ(data_.kinds[kLimitsAc].rows[0].yExpression, "V(1)");  // old rows keep their texts
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsAc, 1), kMsgOk);
  EXPECT_EQ(data_.kinds[kLimitsAc].rows.size(), 1u);
  EXPECT_TRUE(data_.kinds[kLimitsTransient].rows.empty());
  // An invalid kind is answered with kMsgOutOfMemory, the same code for a bad index as its name
  // gives to a failed allocation.
  EXPECT_EQ(data_.SetLimitsRowCount(9, 1), kMsgOutOfMemory);
}

TEST_F(LimitsTest, RemovingARowMovesTheLaterRowsUp) {
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsDc, 3), kMsgOk);
  for (int i = 0; i < 3; ++i) data_.kinds[kLimitsDc].rows[i].yExpression = "V(" + std::to_string(i) + ")";
  data_.RemoveLimitsRow(kLimitsDc, 1);
  ASSERT_EQ(data_.kinds[kLimitsDc].rows.size(), 2u);
  EXPECT_EQ(data_.kinds[kLimitsDc].rows[1].yExpression, "V(2)");
  data_.RemoveLimitsRow(kLimitsDc, 7);  // out of range: nothing
  EXPECT_EQ(data_.kinds[kLimitsDc].rows.size(), 2u);
}

TEST_F(LimitsTest, NextFreeAliasIdIsTheSmallestUnusedPositiveNumber) {
  EXPECT_EQ(data_.NextFreeAliasId(kLimitsTransient), 1);
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsTransient, 4), kMsgOk);
  // 1 and 2 are taken and 4 lies beyond the gap, so the answer is 3 and not 5. The -1 is what a
  // new row carries before it gets an id, and it does not count as used.
  const int ids[] = {4, 1, 2, -1};
  for (int i = 0; i < 4; ++i) data_.kinds[kLimitsTransient].rows[i].aliasId = ids[i];
  EXPECT_EQ(data_.NextFreeAliasId(kLimitsTransient), 3);
}

TEST_F(LimitsTest, RowStylesAndFormatsComeFromThePreferences) {
  // LimitsDefaults() returns shared state by reference, so a copy is kept and written back on the
  // last line. The checks between are all EXPECTs, which carry on after a failure; a failing
  // ASSERT would leave the test before the restore.
  LimitsRowDefaults saved = LimitsDefaults();
  LimitsDefaults().curveStyles[2] = CurveStyle{5, 6, 2, 9, 1, 0, 4, 3};
  LimitsDefaults().slopeCalculation = 7;
  LimitsDefaults().formats.valueY.SetSpec("4E");
  LimitsRow row;
  // Index 12 is expected to pick up the style in slot 2, whose 6 then appears as the line colour.
  row.SetDefaultStyle(12);
  EXPECT_EQ(row.style.lineColor, 6);
  EXPECT_EQ(row.style.reserved, 0);  // the style word is cleared
  EXPECT_EQ(row.slopeCalculation, 7);
  EXPECT_TRUE(row.FillMissingFormats());
  EXPECT_STREQ(row.formats.valueY.specifier, "4E");
  EXPECT_FALSE(row.FillMissingFormats());
  LimitsRow copy;
  copy.CopyFrom(&row);
  EXPECT_EQ(copy.style, row.style);
  // Copying from null or from the row itself must leave the row as it is, hence the same
  // comparison again afterwards.
  copy.CopyFrom(nullptr);
  copy.CopyFrom(&copy);
  EXPECT_EQ(copy.style, row.style);
  LimitsDefaults() = saved;
}

TEST_F(LimitsTest, AcDefaultsGiveEachNamedNodeItsMagnitudeAndPhaseRows) {
  SetNodeNames({{"1", 1}, {"A", 1}, {"2", 2}, {"B", 2}});
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsAc, 4), kMsgOk);
  for (LimitsRow& row : data_.kinds[kLimitsAc].rows) row.plotGroup = '1';
  EXPECT_TRUE(DefaultLimits(data_, kLimitsAc));
  const std::vector<std::string> expected = {"db(v(A))", "ph(v(A))", "db(v(B))", "ph(v(B))"};
  // Rows are filled in pairs, magnitude then phase, before moving to the next node: rows 0 and 1
  // take node A, rows 2 and 3 take node B. The names are used and the numbers 1 and 2 are not.
  for (int i = 0; i < 4; ++i) {
    const LimitsRow& row = data_.kinds[kLimitsAc].rows[i];
    EXPECT_EQ(row.yExpression, expected[i]);
    EXPECT_EQ(row.xExpression, "F");
    EXPECT_EQ(row.aliasId, i + 1);
    EXPECT_EQ(row.xRange, "Auto");
    EXPECT_EQ(row.yRange, "Auto");
  }
  EXPECT_EQ(data_.kinds[kLimitsAc].fields[kAcFrequencyRange], "1E8,1Meg");
  EXPECT_EQ(data_.kinds[kLimitsAc].fields[kAcNoiseInput], "NONE");
  EXPECT_FALSE(DefaultLimits(data_, kLimitsAc));  // nothing left to fill
}

TEST_F(LimitsTest, TransientDefaultsUseNamedNodesThenNumberedOnesThenStop) {
  // Node 2 is the only one with a name besides its number, so row 0 gets OUT. Row 1 is skipped
  // without using up a node, then rows 2 and 3 take 1 and 3; node 2 does not come round again as
  // v(2).
  SetNodeNames({{"1", 1}, {"2", 2}, {"OUT", 2}, {"3", 3}});
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsTransient, 5), kMsgOk);
  std::vector<LimitsRow>& rows = data_.kinds[kLimitsTransient].rows;
  for (LimitsRow& row : rows) row.plotGroup = '1';
  rows[1].plotGroup = '0';  // "0" is not plotted
  rows[4].yExpression = "I(R1)";
  EXPECT_TRUE(DefaultLimits(data_, kLimitsTransient));
  EXPECT_EQ(rows[0].yExpression, "v(OUT)");
  EXPECT_EQ(rows[1].yExpression, "");
  EXPECT_EQ(rows[1].plotGroup, ' ');
  EXPECT_EQ(rows[2].yExpression, "v(1)");
  EXPECT_EQ(rows[3].yExpression, "v(3)");
  EXPECT_EQ(rows[3].xExpression, "T");
  // A row with its own expression keeps it and gets the rest of its defaults.
  EXPECT_EQ(rows[4].yExpression, "I(R1)");
  EXPECT_EQ(rows[4].xRange, "Auto");
  EXPECT_EQ(data_.kinds[kLimitsTransient].fields[kTranTimeRange], "1u");
}

TEST_F(LimitsTest, RowsBeyondTheLastNodeLoseTheirPlotGroup) {
  SetNodeNames({{"IN", 1}});
  ASSERT_EQ(data_.SetLimitsRowCount(kLimitsDc, 3), kMsgOk);
  std::vector<LimitsRow>& rows = data_.kinds[kLimitsDc].rows;
  for (LimitsRow& row : rows) row.plotGroup = '2';
  // The single node goes to row 0. Rows 1 and 2 find none left, and their group '2' is cleared.
  DefaultLimits(data_, kLimitsDc);
  EXPECT_EQ(rows[0].yExpression, "v(IN)");
  EXPECT_EQ(rows[0].xExpression, "DCINPUT1");
  EXPECT_EQ(rows[1].plotGroup, '\0');
  EXPECT_EQ(rows[2].plotGroup, '\0');
  EXPECT_EQ(rows[1].aliasId, -1);  // the fill stopped at the first row without a node
}

TEST_F(LimitsTest, DistortionOutputNamesTheFirstNode) {
  // No node names are set yet, so the output falls back to V(1).
  DefaultLimits(data_, kLimitsDistortion);
  EXPECT_EQ(data_.kinds[kLimitsDistortion].fields[kDistOutputExpression], "V(1)");
  // Defaults go into empty fields only. Unless this is cleared, the V(1) from the first call would
  // stay and OUT would never be chosen.
  data_.kinds[kLimitsDistortion].fields[kDistOutputExpression].clear();
  SetNodeNames({{"1", 1}, {"2", 2}, {"OUT", 2}});
  DefaultLimits(data_, kLimitsDistortion);
  EXPECT_EQ(data_.kinds[kLimitsDistortion].fields[kDistOutputExpression], "V(OUT)");
  EXPECT_EQ(data_.kinds[kLimitsDistortion].fields[kDistFundamental], "10Khz");
  EXPECT_EQ(data_.kinds[kLimitsDistortion].fields[kDistInputSource], "");
}

}  // namespace
}  // namespace qv
