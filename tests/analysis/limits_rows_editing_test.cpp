// Editing the curve rows as the limits window's grid does: what a cell shows and stores,
// adding and deleting rows, the icon zones (log axes by plot group, colour, numeric output,
// chart type), the column popup and a text written into a whole column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/limits_data.h"
#include "analysis/limits_rows_editing.h"
#include "core/state_registry.h"

namespace qv {
namespace {

class RowsEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ASSERT_EQ(data.SetLimitsRowCount(kLimitsTransient, 5), kMsgOk);
    for (int i = 0; i < 5; ++i) {
      LimitsRow& row = Row(i);
      row.xExpression = "T";
      row.yExpression = "V(" + std::to_string(i + 1) + ")";
      row.aliasId = i + 1;
    }
  }
  LimitsRow& Row(int i) { return data.kinds[kLimitsTransient].rows[static_cast<std::size_t>(i)]; }
  AnalysisLimitsData data;
};

struct RangeCase {
  const char* typed;
  const char* range;
  const char* grid;
  const char* bold;
  const char* shown;  // what the cell shows back
};

TEST_F(RowsEditing, RangeCellsSplitIntoRangeGridAndBoldAndShowBackTheSame) {
  const RangeCase cases[] = {
      {"10,0,1,5", "10,0", "1", "5", "10,0,1,5"},
      {"10", "10", "", "", "10"},
      {" 2m , 1m ", "2m , 1m", "", "", "2m , 1m"},
      {"Auto", "Auto", "", "", "Auto"},
      {"f(1,2),0,0.5", "f(1,2),0", "0.5", "", "f(1,2),0,0.5"},
      {"10,0,1,5,7,8", "10,0", "1", "5", "10,0,1,5"},  // past a fifth comma nothing is kept
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.typed);
    LimitsRow row;
    row.Init();
    EXPECT_TRUE(SetRowField(row, kColumnYRange, c.typed));
    EXPECT_EQ(row.yRange, c.range);
    EXPECT_EQ(row.yGrid, c.grid);
    EXPECT_EQ(row.yBoldGrid, c.bold);
    EXPECT_EQ(GetRowFieldText(row, kColumnYRange), c.shown);
    EXPECT_FALSE(SetRowField(row, kColumnYRange, c.shown)) << "storing what is shown changes nothing";
  }
  // A range without a comma and a grid reads back with ",0" so the grid is the third part.
  LimitsRow row;
  row.Init();
  row.xRange = "10";
  row.xGrid = "1";
  EXPECT_EQ(GetRowFieldText(row, kColumnXRange), "10,0,1");
}

TEST_F(RowsEditing, PlotGroupKeepsOneCharacterAndExpressionsClearTheSelectionTitle) {
  LimitsRow& row = Row(0);
  EXPECT_TRUE(SetRowField(row, kColumnPlotGroup, "12"));
  EXPECT_EQ(row.plotGroup, '1');
  EXPECT_FALSE(SetRowField(row, kColumnPlotGroup, "1"));
  EXPECT_TRUE(SetRowField(row, kColumnPlotGroup, " "));
  EXPECT_EQ(row.plotGroup, '\0');
  EXPECT_EQ(GetRowFieldText(row, kColumnPlotGroup), "");

  row.selection.title = "case 3";
  EXPECT_TRUE(SetRowField(row, kColumnYExpression, "v(1)"));  // only the case differs
  EXPECT_EQ(row.selection.title, "case 3");
  EXPECT_TRUE(SetRowField(row, kColumnYExpression, "V(2)"));
  EXPECT_EQ(row.selection.title, "");
  EXPECT_EQ(row.yExpression, "V(2)");
  // A cell holds at most 500 characters.
  SetRowField(row, kColumnXExpression, std::string(600, 'x'));
  EXPECT_EQ(row.xExpression.size(), kMaxCellChars);
}

TEST_F(RowsEditing, AddCopiesTheRowAboveWithDefaultsAndANewAliasId) {
  Row(3).xRange = "";
  Row(3).yRange = "";
  Row(3).options = kRowNumericOutput | kRowLinearY | kRowMadeByPlot | kRowGroupFromText;
  Row(3).plotGroup = '2';
  ASSERT_EQ(AddLimitsRow(data, kLimitsTransient, 4), 4);
  ASSERT_EQ(data.kinds[kLimitsTransient].rows.size(), 6u);
  const LimitsRow& added = Row(4);
  EXPECT_EQ(added.yExpression, "V(4)");
  EXPECT_EQ(added.plotGroup, '2');
  EXPECT_EQ(added.xRange, "Auto");
  EXPECT_EQ(added.yRange, "Auto");
  EXPECT_EQ(added.options, kRowNumericOutput | kRowLinearY);  // only the output and axis bits stay
  EXPECT_EQ(added.aliasId, 6);
  EXPECT_EQ(Row(5).yExpression, "V(5)");  // the later row moved down
  // Into an empty table: a new row.
  AnalysisLimitsData empty;
  ASSERT_EQ(AddLimitsRow(empty, kLimitsAc, 3), 0);
  EXPECT_EQ(empty.kinds[kLimitsAc].rows[0].aliasId, 1);
  EXPECT_EQ(empty.kinds[kLimitsAc].rows[0].yExpression, "");
  // A row with nothing above it plots on linear axes (a cleared options word reads "log").
  EXPECT_EQ(empty.kinds[kLimitsAc].rows[0].options, kRowLinearX | kRowLinearY);
  ASSERT_EQ(AddLimitsRow(data, kLimitsTransient, 0), 0);
  EXPECT_FALSE(RowAxisLogarithmic(Row(0), 0));
  EXPECT_FALSE(RowAxisLogarithmic(Row(0), 1));
  EXPECT_EQ(AddLimitsRow(empty, 7, 0), -1);
}

TEST_F(RowsEditing, DeleteNeverRemovesTheLastRow) {
  EXPECT_TRUE(DeleteLimitsRow(data, kLimitsTransient, 1));
  EXPECT_EQ(Row(1).yExpression, "V(3)");
  while (DeleteLimitsRow(data, kLimitsTransient, 0)) {
  }
  EXPECT_EQ(data.kinds[kLimitsTransient].rows.size(), 1u);
  EXPECT_FALSE(DeleteLimitsRow(data, kLimitsTransient, 5));
}

TEST_F(RowsEditing, LogAxesFollowThePlotGroup) {
  for (int i = 0; i < 5; ++i) Row(i).options = kRowLinearX | kRowLinearY;
  Row(0).plotGroup = '2';
  Row(2).plotGroup = '2';
  Row(3).plotGroup = '1';
  // Rows 1 and 4 have no group: they are one group of their own.
  const std::vector<int> changed = ToggleAxisLog(data, kLimitsTransient, 0, 1);
  EXPECT_EQ(changed, (std::vector<int>{0, 2}));
  EXPECT_TRUE(RowAxisLogarithmic(Row(0), 1));
  EXPECT_TRUE(RowAxisLogarithmic(Row(2), 1));
  EXPECT_FALSE(RowAxisLogarithmic(Row(3), 1));
  EXPECT_FALSE(RowAxisLogarithmic(Row(0), 0));
  EXPECT_EQ(ToggleAxisLog(data, kLimitsTransient, 1, 0), (std::vector<int>{1, 4}));
  EXPECT_TRUE(RowAxisLogarithmic(Row(4), 0));
  // Toggling back gives the group the linear state again.
  ToggleAxisLog(data, kLimitsTransient, 2, 1);
  EXPECT_FALSE(RowAxisLogarithmic(Row(0), 1));
}

TEST_F(RowsEditing, ColourNumericOutputAndChartType) {
  EXPECT_EQ(SetRowColor(data, kLimitsTransient, 2, 12), std::vector<int>{2});
  EXPECT_EQ(Row(2).style.textColor, 12);
  EXPECT_EQ(Row(2).style.lineColor, 12);
  EXPECT_TRUE(SetRowColor(data, kLimitsTransient, 2, 12).empty());
  ToggleNumericOutput(data, kLimitsTransient, 3);
  EXPECT_NE(Row(3).options & kRowNumericOutput, 0);
  EXPECT_EQ(Row(2).options & kRowNumericOutput, 0);

  ASSERT_EQ(data.SetLimitsRowCount(kLimitsAc, 3), kMsgOk);
  auto& ac = data.kinds[kLimitsAc].rows;
  ac[0].plotGroup = ac[1].plotGroup = '1';
  CycleChartType(data, kLimitsAc, 0);
  EXPECT_EQ(ac[0].chartType, 1);
  EXPECT_EQ(ac[1].chartType, 1);
  EXPECT_EQ(ac[2].chartType, 0);
  CycleChartType(data, kLimitsAc, 1);
  CycleChartType(data, kLimitsAc, 1);
  EXPECT_EQ(ac[0].chartType, 0);  // 1, 2, back to 0
  ac[0].chartType = 2;
  EXPECT_FALSE(CellEnabled(ac[0], kLimitsAc, kColumnXExpression));
  EXPECT_FALSE(CellEnabled(ac[0], kLimitsAc, kColumnYRange));
  EXPECT_TRUE(CellEnabled(ac[0], kLimitsAc, kColumnYExpression));
  EXPECT_FALSE(CellEnabled(ac[1], kLimitsDistortion, kColumnYExpression));
  EXPECT_TRUE(CellEnabled(ac[1], kLimitsDistortion, kColumnYRange));
}

TEST_F(RowsEditing, ColumnPopupListsFixedEntriesThenTheColumnsDistinctTexts) {
  Row(0).xRange = "5m";
  Row(1).xRange = "5M";  // the same without case
  Row(2).xRange = "auto";
  Row(3).xRange = "TMAX,TMIN";
  Row(4).xRange = std::string(60, '9');
  const std::vector<std::string> ranges = ColumnPopupEntries(data, kLimitsTransient, kColumnXRange);
  EXPECT_EQ(ranges, (std::vector<std::string>{"Auto", "AutoAlways", "TMAX,TMIN", "5m", std::string(49, '9')}));
  EXPECT_EQ(ColumnPopupEntries(data, kLimitsAc, kColumnXRange)[2], "FMAX,FMIN");
  const std::vector<std::string> groups = ColumnPopupEntries(data, kLimitsTransient, kColumnPlotGroup);
  ASSERT_EQ(groups.size(), 10u);
  EXPECT_EQ(groups.front(), "None");
  EXPECT_EQ(groups.back(), "9");
  EXPECT_EQ(PopupEntryCellText(kColumnPlotGroup, "None"), "");
  EXPECT_EQ(ColumnPopupEntries(data, kLimitsTransient, kColumnXExpression), std::vector<std::string>{"T"});
  ASSERT_EQ(data.SetLimitsRowCount(kLimitsDc, 1), kMsgOk);
  data.kinds[kLimitsDc].rows[0].xExpression = "V(2)";
  EXPECT_EQ(ColumnPopupEntries(data, kLimitsDc, kColumnXExpression), (std::vector<std::string>{"DCINPUT1", "V(2)"}));
}

TEST_F(RowsEditing, AColumnTakesOneTextAndExpandJoinsLines) {
  EXPECT_TRUE(SetColumnText(data, kLimitsTransient, kColumnYRange, "2,-2"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(i).yRange, "2,-2");
  EXPECT_FALSE(SetColumnText(data, kLimitsTransient, kColumnYRange, "2,-2"));
  EXPECT_EQ(ExpandedTextAsCell("V(1)\r\n+V(2)\n"), "V(1)  +V(2) ");
}

}  // namespace
}  // namespace qv
