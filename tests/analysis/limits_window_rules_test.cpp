// The limits window's rules apart from its widgets: storing typed fields, the combo
// choices, what is enabled for the present selections, Enter's walk over the fields, and
// the grid's column arithmetic.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "analysis/limits_data.h"
#include "analysis/limits_window_rules.h"

namespace qv {
namespace {

TEST(LimitsWindowRules, FieldsAreStoredTrimmedAndOnlyWhenChanged) {
  AnalysisLimitsData data;
  EXPECT_TRUE(StoreLimitsField(data, kLimitsTransient, kTranTimeRange, "  2m "));
  EXPECT_EQ(data.kinds[kLimitsTransient].fields[kTranTimeRange], "2m");
  EXPECT_FALSE(StoreLimitsField(data, kLimitsTransient, kTranTimeRange, "2m"));
  EXPECT_TRUE(StoreLimitsField(data, kLimitsTransient, kTranTimeRange, "2M"));  // exact comparison
  // kTranFieldCount is one past the last valid index, so the store is refused.
  EXPECT_FALSE(StoreLimitsField(data, kLimitsTransient, kTranFieldCount, "x"));  // no such field
}

TEST(LimitsWindowRules, StateVariableChoicesDependOnKindAndLossyLines) {
  EXPECT_EQ(StateVariableChoices(kLimitsTransient, false), (std::vector<std::string>{"Zero", "Read", "Leave", "Retrace"}));
  EXPECT_EQ(StateVariableChoices(kLimitsAc, false), (std::vector<std::string>{"Zero", "Read", "Leave"}));
  EXPECT_EQ(StateVariableChoices(kLimitsTransient, true), (std::vector<std::string>{"Zero", "Read"}));
  EXPECT_EQ(SweepMethodChoices(true).front(), "None");
  EXPECT_EQ(SweepMethodChoices(false).front(), "Auto");
}

// Searching backwards from position 0 can match only at the start, which makes this a prefix test:
// "NPN Q1(BF)" passes, "V1" and "TEMP" do not.
bool IsModel(const std::string& name) { return name.rfind("NPN ", 0) == 0; }

// The members down to probe are the inputs; the bools after them are the expected enables, in the
// order they are checked in the loop.
struct EnableCase {
  const char* what;
  int kind;
  int acMethod, dc1Method, dc2Method, state;
  const char* name1;
  const char* name2;
  bool numericRow, probe;
  bool pointCount, maxChange, retrace, dcTemperature, dcVariable2, dcParameter1, opForced;
};

TEST(LimitsWindowRules, EnablesFollowTheSelections) {
  // For AC, auto stepping enables the maximum change, linear enables the point count and a list
  // enables neither. In DC, TEMP as a swept name turns the temperature field off, in any letter
  // case, but as second name it counts only while the second sweep is on: "temp" with a linear
  // sweep disables the field, "TEMP" with kSweepNone does not.
  const EnableCase cases[] = {
      {"transient, no printed row", kLimitsTransient, 0, 0, 0, 0, "", "", false, false, false, true, false, true, true, false, false},
      {"transient, printed, retrace", kLimitsTransient, 0, 0, 0, 3, "", "", true, false, true, true, true, true, true, false, false},
      {"AC auto", kLimitsAc, kSweepAuto, 0, 0, 1, "", "", false, false, false, true, false, true, true, false, false},
      {"AC linear", kLimitsAc, kSweepLinear, 0, 0, 0, "", "", false, false, true, false, false, true, true, false, true},
      {"AC list in probe", kLimitsAc, kSweepList, 0, 0, 2, "", "", false, true, false, false, false, true, true, false, false},
      {"DC TEMP first", kLimitsDc, 0, kSweepAuto, kSweepNone, 0, "TEMP", "", false, false, false, true, false, false, false, false, false},
      {"DC TEMP second on", kLimitsDc, 0, kSweepLinear, kSweepLinear, 0, "V1", "temp", false, false, false, false, false, false, true, false, false},
      {"DC TEMP second off", kLimitsDc, 0, kSweepLog, kSweepNone, 0, "V1", "TEMP", false, false, false, false, false, true, false, false, false},
      {"DC model", kLimitsDc, 0, kSweepAuto, kSweepNone, 0, "NPN Q1(BF)", "", false, false, false, true, false, true, false, true, false},
  };
  for (const EnableCase& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisLimitsData data;
    data.acSweepMethod = c.acMethod;
    data.dcSweep1Method = c.dc1Method;
    data.dcSweep2Method = c.dc2Method;
    AnalysisKindLimits& k = data.kinds[static_cast<std::size_t>(c.kind)];
    k.stateVariables = c.state;
    // Field indexes belong to one kind, so writing the DC names into another kind would overwrite
    // unrelated fields.
    if (c.kind == kLimitsDc) {
      k.fields[kDcName1] = c.name1;
      k.fields[kDcName2] = c.name2;
    }
    // A new data object has no rows, so this must run before rows[0] is touched.
    data.SetLimitsRowCount(c.kind, 1);
    if (c.numericRow) k.rows[0].options |= kRowNumericOutput;
    const LimitsWindowEnables e = ComputeLimitsEnables(data, c.kind, c.probe, false, &IsModel);
    EXPECT_EQ(e.pointCount, c.pointCount);
    EXPECT_EQ(e.maxChange, c.maxChange);
    EXPECT_EQ(e.retraceRuns, c.retrace);
    EXPECT_EQ(e.dcTemperature, c.dcTemperature);
    EXPECT_EQ(e.dcVariable2, c.dcVariable2);
    EXPECT_EQ(e.dcParameter1, c.dcParameter1);
    EXPECT_EQ(e.operatingPointForced, c.opForced);
  }
  // Retrace is offered only without lossy lines.
  AnalysisLimitsData data;
  data.kinds[kLimitsTransient].stateVariables = 3;
  EXPECT_FALSE(ComputeLimitsEnables(data, kLimitsTransient, false, true).retraceRuns);
}

TEST(LimitsWindowRules, EnterWalksTheFieldsRoundSkippingMissingOnes) {
  EXPECT_EQ(NextLimitsField(kLimitsTransient, 0, nullptr), 1);
  // The transient kind has five fields, 0 to 4, so the step after 4 wraps to 0.
  EXPECT_EQ(NextLimitsField(kLimitsTransient, 4, nullptr), 0);
  auto withoutTwo = [](int, int field) { return field != 2; };
  EXPECT_EQ(NextLimitsField(kLimitsTransient, 1, withoutTwo), 3);
  // With no field present the walk must end after one round and return -1 instead of circling for
  // ever.
  EXPECT_EQ(NextLimitsField(kLimitsAc, 0, [](int, int) { return false; }), -1);
  EXPECT_EQ(NextLimitsField(9, 0, nullptr), -1);
}

TEST(LimitsWindowRules, ColumnWidths) {
  const GridColumnUnits units{8};  // 2 pixels a dialog unit
  const std::array<int, 5> plain = DefaultColumnWidths(units, 0);
  EXPECT_EQ(plain, (std::array<int, 5>{25, 93, 155, 111, 111}));
  // The 300 is cut to 200 and shared out in whole pixels: a third, 66, goes to column 1 and two
  // thirds, 133, to column 2.
  const std::array<int, 5> wide = DefaultColumnWidths(units, 300);  // at most 200 extra
  EXPECT_EQ(wide[1] - plain[1], 66);
  EXPECT_EQ(wide[2] - plain[2], 133);
  EXPECT_TRUE(ColumnWidthsNeedDefaults({0, 10, 10, 10, 10}, 5, units, 16));
  EXPECT_TRUE(ColumnWidthsNeedDefaults(plain, 0, units, 16));
  EXPECT_TRUE(ColumnWidthsNeedDefaults({20, 20, 20, 20, 20}, 5, units, 16));
  EXPECT_FALSE(ColumnWidthsNeedDefaults(plain, 5, units, 16));

  std::array<int, 5> widths = {25, 93, 155, 111, 111};
  // The five widths add up to 495, so 545 leaves 50 to hand out and column 2 goes from 155 to 205.
  FitColumnsToWidth(widths, 545);  // 50 more: Y Expression takes it
  EXPECT_EQ(widths[2], 205);
  // The widths now total 545 after the first fit, so this call has to take away 245 in all.
  FitColumnsToWidth(widths, 300);  // 195 less: from the widest first, none below 50
  EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), 300);
  // Column 0 is left out because it starts at 25, already under the limit of 50.
  for (int w : {widths[1], widths[2], widths[3], widths[4]}) EXPECT_GE(w, 50);

  widths = {25, 93, 155, 111, 111};
  // A drag moves width between two neighbours: column 1 grows by 27, from 93 to 120, and column 2
  // gives up the same 27, from 155 to 128.
  DragColumnDivider(widths, 1, 120);
  EXPECT_EQ(widths[1], 120);
  EXPECT_EQ(widths[2], 128);
  // Columns 1 and 2 hold 248 pixels together, so 500 cannot be met and the neighbour stops at its
  // minimum.
  DragColumnDivider(widths, 1, 500);  // the next column keeps 12
  EXPECT_EQ(widths[2], 12);
  DragColumnDivider(widths, 0, 3);  // at least 12
  EXPECT_EQ(widths[0], 12);
  DragColumnDivider(widths, 4, 3);  // the last divider is not dragged
  EXPECT_EQ(widths[4], 111);
}

}  // namespace
}  // namespace qv
