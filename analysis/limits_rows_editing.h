#pragma once
// Editing the curve rows of the analysis limits as the limits window's grid does it: the
// text a cell shows and how a typed cell is stored, adding and deleting rows, the icon
// zones left of each line (log axes, colour, numeric output, chart type), the column
// popup's entries and a text applied to a whole column. Plain operations on the limits
// record, so the grid's rules are tested without windows.
#include <string>
#include <vector>

#include "analysis/limits_data.h"

namespace qv {

// Grid columns.
inline constexpr int kColumnPlotGroup = 0;
inline constexpr int kColumnXExpression = 1;
inline constexpr int kColumnYExpression = 2;
inline constexpr int kColumnXRange = 3;
inline constexpr int kColumnYRange = 4;

// A cell holds at most this many characters; a column popup entry at most 49.
inline constexpr std::size_t kMaxCellChars = 500;
inline constexpr std::size_t kMaxPopupEntryChars = 49;

// The texts without blanks (and tabs) at both ends.
std::string TrimmedText(const std::string& text);
// The text cut at commas outside parentheses (an empty text gives one empty part).
std::vector<std::string> SplitTopLevelCommas(const std::string& text);

// What a cell shows: column 0 the plot group, 1 and 2 the expressions, 3 and 4 the range
// alone, or with its grid and bold grid spacings after it ("%s,%s" or "%s,%s,%s"); a range
// without a comma then first gets ",0" (a range 10 with grid 1 shows 10,0,1).
std::string GetRowFieldText(const LimitsRow& row, int column);

// Stores a cell's text into the row. Column 0 keeps the first character, trimmed (12
// becomes 1, a blank or nothing means not plotted). An expression that differs from the
// stored one ignoring case clears the row's selection title. A range cell is split at
// top-level commas into the range (the first two parts with their comma), the grid
// spacing (third) and the bold grid spacing (fourth), each trimmed. True when the row
// changed.
bool SetRowField(LimitsRow& row, int column, const std::string& text);

// A new row at index (at most the row count): a copy of the row above it (a new row when
// there is none) whose options keep only the numeric-output and axis bits, with the
// default style of its index, the missing formats filled, the smallest free alias id and
// "Auto" for an empty range. Returns the index, or -1 when the kind is unknown or memory
// runs out.
int AddLimitsRow(AnalysisLimitsData& data, int kind, int index);
// Removes the row unless it is the kind's last; true when one was removed.
bool DeleteLimitsRow(AnalysisLimitsData& data, int kind, int row);

// The icon zones. Each returns the rows it changed (empty when nothing changed).
// A log axis: toggles the row's axis, then gives every other row of the same plot group
// (rows without a group are one group) the same state. axis 0 X, 1 Y.
std::vector<int> ToggleAxisLog(AnalysisLimitsData& data, int kind, int row, int axis);
bool RowAxisLogarithmic(const LimitsRow& row, int axis);
// The text and line colour of the row.
std::vector<int> SetRowColor(AnalysisLimitsData& data, int kind, int row, int colorIndex);
// The numeric-output bit of this row only.
std::vector<int> ToggleNumericOutput(AnalysisLimitsData& data, int kind, int row);
// The chart type (rectangular, polar, Smith, round again), given to every row of the
// same non-empty plot group.
std::vector<int> CycleChartType(AnalysisLimitsData& data, int kind, int row);
// In AC a row drawn as a polar or Smith chart takes no X expression or ranges.
bool CellEnabled(const LimitsRow& row, int kind, int column);

// The entries of a column's popup: column 0 "None", "1" ... "9"; ranges "Auto",
// "AutoAlways" and (X) the kind's analysis range; X expressions "DCINPUT1" in DC; then for
// columns 1, 3 and 4 every distinct non-empty text of the column over the rows (without
// case, without the entries already listed and, for ranges, without "Auto"/"AutoAlways").
// Entries are cut to 49 characters.
std::vector<std::string> ColumnPopupEntries(const AnalysisLimitsData& data, int kind, int column);
// The text a popup entry writes into a cell ("None" writes nothing).
std::string PopupEntryCellText(int column, const std::string& entry);

// Writes the text into the column of every row; true when any row changed.
bool SetColumnText(AnalysisLimitsData& data, int kind, int column, const std::string& text);

// The Expand dialog's text as one cell: line feeds and carriage returns become blanks.
std::string ExpandedTextAsCell(const std::string& text);

}  // namespace qv
