/*
 * Carries out the edits of the curve rows on the plain limits data: cell texts, adding and
 * deleting rows, axis, colour, output and chart settings, and the entries a column's popup offers.
 * GetRowFieldText and SetRowField are the two directions of a cell; for a range they join and
 * split the range and its grid texts at commas outside parentheses. The changes to axes and chart
 * type are carried on to the other rows of the same plot group, and the returned indexes name the
 * rows that changed, the given row first.
 */
#include "analysis/limits_rows_editing.h"

#include <cctype>
#include <new>

namespace qv {
namespace {

constexpr std::uint16_t kAxisBits[2] = {kRowLinearX, kRowLinearY};
// The option bits a new row may take from the row above. The bits that tell where a row came from,
// kRowMadeByPlot and kRowGroupFromText, are left out because they do not hold for the copy.
constexpr std::uint16_t kAddedRowKeeps = kRowNumericOutput | kRowLinearX | kRowLinearY;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for negative values, which a plain char above 127 can
  // have.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string GroupText(char group) { return group == '\0' ? std::string() : std::string(1, group); }

// Rows without a plot group (nothing or a blank) form one group.
bool SameGroup(char a, char b) {
  const bool noneA = a == '\0' || a == ' ';
  const bool noneB = b == '\0' || b == ' ';
  return noneA == noneB && (noneA || a == b);
}

bool StoreText(std::string& target, const std::string& text) {
  // The comparison is exact, so a change of case alone is stored and counts as a change.
  if (target == text) return false;
  target = text;
  return true;
}

void AddDistinct(std::vector<std::string>& entries, std::string text) {
  // Cut before the comparison, so two long texts that differ only beyond the limit make one entry.
  if (text.size() > kMaxPopupEntryChars) text.resize(kMaxPopupEntryChars);
  if (text.empty()) return;
  for (const std::string& e : entries)
    if (EqualIgnoringCase(e, text)) return;
  entries.push_back(text);
}

const char* AnalysisRangeEntry(int kind) {
  switch (kind) {
    case kLimitsAc: return "FMAX,FMIN";
    case kLimitsDc: return "DCMAX,DCMIN";
    default: return "TMAX,TMIN";
  }
}

}  // namespace

std::string TrimmedText(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::vector<std::string> SplitTopLevelCommas(const std::string& text) {
  // Starting with one empty part means the result is never empty, and SetRowField can read
  // parts[0] unchecked. "V(1,2),5" gives "V(1,2)" and "5"; a trailing comma gives an empty last
  // part.
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

std::string GetRowFieldText(const LimitsRow& row, int column) {
  switch (column) {
    case kColumnPlotGroup: return GroupText(row.plotGroup);
    case kColumnXExpression: return row.xExpression;
    case kColumnYExpression: return row.yExpression;
    case kColumnXRange:
    case kColumnYRange: {
      const bool x = column == kColumnXRange;
      const std::string& range = x ? row.xRange : row.yRange;
      const std::string& grid = x ? row.xGrid : row.yGrid;
      const std::string& bold = x ? row.xBoldGrid : row.yBoldGrid;
      if (grid.empty() && bold.empty()) return range;
      std::string text = range;
      // The grid must come third, so a range with one part is padded with a low end of 0: "10"
      // with grid "2" shows as "10,0,2". With a bold grid only, the grid's place stays empty:
      // "10,1" and bold "5" show as "10,1,,5".
      if (SplitTopLevelCommas(range).size() < 2) text += ",0";
      text += "," + grid;
      if (!bold.empty()) text += "," + bold;
      return text;
    }
    default: return {};
  }
}

bool SetRowField(LimitsRow& row, int column, const std::string& typed) {
  const std::string text = typed.size() > kMaxCellChars ? typed.substr(0, kMaxCellChars) : typed;
  switch (column) {
    case kColumnPlotGroup: {
      // Only the first character counts: "12" gives group '1', and a text that starts with a blank
      // gives no group.
      const std::string first = TrimmedText(text.substr(0, 1));
      const char group = first.empty() ? '\0' : first[0];
      if (row.plotGroup == group) return false;
      row.plotGroup = group;
      return true;
    }
    case kColumnXExpression:
    case kColumnYExpression: {
      std::string& expression = column == kColumnXExpression ? row.xExpression : row.yExpression;
      // The title goes only when the expression differs by more than case. The new spelling is
      // stored below either way.
      if (!EqualIgnoringCase(expression, text)) row.selection.title.clear();
      return StoreText(expression, text);
    }
    case kColumnXRange:
    case kColumnYRange: {
      const bool x = column == kColumnXRange;
      // The first two parts form the range, the third is the grid, the fourth the bold grid, and
      // further parts are dropped: "10,1,2,4,9" gives range "10,1", grid "2" and bold grid "4". A
      // text with fewer parts clears the grids it leaves out.
      std::vector<std::string> parts = SplitTopLevelCommas(text);
      std::string range = parts[0];
      if (parts.size() > 1) range += "," + parts[1];
      const std::string grid = parts.size() > 2 ? TrimmedText(parts[2]) : std::string();
      const std::string bold = parts.size() > 3 ? TrimmedText(parts[3]) : std::string();
      bool changed = StoreText(x ? row.xRange : row.yRange, TrimmedText(range));
      // The call stands to the right of |=, so it runs even when changed is already true; with ||
      // the grids would be skipped after a changed range.
      changed |= StoreText(x ? row.xGrid : row.yGrid, grid);
      changed |= StoreText(x ? row.xBoldGrid : row.yBoldGrid, bold);
      return changed;
    }
    default: return false;
  }
}

// Inserts a row before index, clamped to 0 through the row count, and returns the place used, or
// -1 for an unknown kind or when the insertion runs out of memory. The row is built as a local
// value first, so growing the vector cannot disturb the row it is copied from.
int AddLimitsRow(AnalysisLimitsData& data, int kind, int index) {
  AnalysisKindLimits* k = data.Kind(kind);
  if (!k) return -1;
  const int count = static_cast<int>(k->rows.size());
  if (index > count) index = count;
  if (index < 0) index = 0;
  LimitsRow row;
  row.Init();
  // The new row copies the row above; one with nothing above plots on linear axes.
  row.options = kRowLinearX | kRowLinearY;
  if (index > 0) row.CopyFrom(&k->rows[static_cast<std::size_t>(index - 1)]);
  row.options &= kAddedRowKeeps;
  // Called after the copy, so the new curve takes the style of its own position and does not look
  // like the row above.
  row.SetDefaultStyle(index);
  row.FillMissingFormats();
  // The copy brought along the id of the row above, so a fresh one is needed to keep ids unique.
  // With 1, 2 and 4 in use the new row gets 3.
  row.aliasId = data.NextFreeAliasId(kind);
  if (row.xRange.empty()) row.xRange = "Auto";
  if (row.yRange.empty()) row.yRange = "Auto";
  try {
    k->rows.insert(k->rows.begin() + index, std::move(row));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return index;
}

bool DeleteLimitsRow(AnalysisLimitsData& data, int kind, int row) {
  AnalysisKindLimits* k = data.Kind(kind);
  // The last remaining row is not deleted, so this function never leaves a kind without rows.
  if (!k || k->rows.size() <= 1 || row < 0 || row >= static_cast<int>(k->rows.size())) return false;
  data.RemoveLimitsRow(kind, row);
  return true;
}

// Axis 0 is X and 1 is Y; the mask keeps the index inside the table for other values. A clear bit
// means logarithmic.
bool RowAxisLogarithmic(const LimitsRow& row, int axis) { return (row.options & kAxisBits[axis & 1]) == 0; }

std::vector<int> ToggleAxisLog(AnalysisLimitsData& data, int kind, int row, int axis) {
  AnalysisKindLimits* k = data.Kind(kind);
  std::vector<int> changed;
  if (!k || row < 0 || row >= static_cast<int>(k->rows.size())) return changed;
  const std::uint16_t bit = kAxisBits[axis & 1];
  LimitsRow& clicked = k->rows[static_cast<std::size_t>(row)];
  // The clicked row flips first and the rest of its group then takes its new state instead of
  // flipping too, so a mixed group ends up alike. With linear, logarithmic and linear rows, a
  // click on row 0 makes all three logarithmic and returns 0 and 2.
  clicked.options ^= bit;
  changed.push_back(row);
  for (std::size_t i = 0; i < k->rows.size(); ++i) {
    LimitsRow& other = k->rows[i];
    if (static_cast<int>(i) == row || !SameGroup(other.plotGroup, clicked.plotGroup)) continue;
    if ((other.options & bit) == (clicked.options & bit)) continue;
    other.options = static_cast<std::uint16_t>((other.options & ~bit) | (clicked.options & bit));
    changed.push_back(static_cast<int>(i));
  }
  return changed;
}

std::vector<int> SetRowColor(AnalysisLimitsData& data, int kind, int row, int colorIndex) {
  AnalysisKindLimits* k = data.Kind(kind);
  if (!k || row < 0 || row >= static_cast<int>(k->rows.size())) return {};
  CurveStyle& style = k->rows[static_cast<std::size_t>(row)].style;
  // Both colours have to match before the call counts as no change; if only one does, both are set
  // again.
  if (style.textColor == colorIndex && style.lineColor == colorIndex) return {};
  style.textColor = style.lineColor = colorIndex;
  return {row};
}

std::vector<int> ToggleNumericOutput(AnalysisLimitsData& data, int kind, int row) {
  AnalysisKindLimits* k = data.Kind(kind);
  if (!k || row < 0 || row >= static_cast<int>(k->rows.size())) return {};
  k->rows[static_cast<std::size_t>(row)].options ^= kRowNumericOutput;
  return {row};
}

std::vector<int> CycleChartType(AnalysisLimitsData& data, int kind, int row) {
  AnalysisKindLimits* k = data.Kind(kind);
  std::vector<int> changed;
  if (!k || row < 0 || row >= static_cast<int>(k->rows.size())) return changed;
  LimitsRow& clicked = k->rows[static_cast<std::size_t>(row)];
  // Steps through rectangular, polar and Smith chart, then back: 0, 1, 2, 0.
  clicked.chartType = (clicked.chartType + 1) % 3;
  changed.push_back(row);
  // A row without a group from 1 to 9 changes alone here, whereas ToggleAxisLog treats the rows
  // without a group as one group.
  if (!clicked.IsPlotted()) return changed;
  for (std::size_t i = 0; i < k->rows.size(); ++i) {
    LimitsRow& other = k->rows[i];
    if (static_cast<int>(i) == row || other.plotGroup != clicked.plotGroup || other.chartType == clicked.chartType)
      continue;
    other.chartType = clicked.chartType;
    changed.push_back(static_cast<int>(i));
  }
  return changed;
}

bool CellEnabled(const LimitsRow& row, int kind, int column) {
  if (kind == kLimitsDistortion && (column == kColumnXExpression || column == kColumnYExpression)) return false;
  // In AC analysis a polar or Smith chart row leaves only the plot group and the Y expression open
  // to editing.
  if (kind == kLimitsAc && row.chartType != 0)
    return column == kColumnPlotGroup || column == kColumnYExpression;
  return true;
}

std::vector<std::string> ColumnPopupEntries(const AnalysisLimitsData& data, int kind, int column) {
  std::vector<std::string> entries;
  const AnalysisKindLimits* k = data.Kind(kind);
  if (column == kColumnPlotGroup) {
    entries.push_back("None");
    for (char c = '1'; c <= '9'; ++c) entries.push_back(std::string(1, c));
    return entries;
  }
  const bool range = column == kColumnXRange || column == kColumnYRange;
  if (range) {
    entries.push_back("Auto");
    entries.push_back("AutoAlways");
    if (column == kColumnXRange) entries.push_back(AnalysisRangeEntry(kind));
  }
  if (column == kColumnXExpression && kind == kLimitsDc) entries.push_back("DCINPUT1");
  // The fixed entries are returned even for an unknown kind. Only the ranges and the X expression
  // also offer texts already used in the rows, so the Y expression column gets an empty list.
  if (!k || !(range || column == kColumnXExpression)) return entries;
  for (const LimitsRow& row : k->rows) {
    const std::string text = GetRowFieldText(row, column);
    if (range && (EqualIgnoringCase(text, "Auto") || EqualIgnoringCase(text, "AutoAlways"))) continue;
    // The list already holds the fixed entries, so a row that uses one of them, in whatever case,
    // does not add it again.
    AddDistinct(entries, text);
  }
  return entries;
}

std::string PopupEntryCellText(int column, const std::string& entry) {
  // "None" is only the popup's wording for an empty cell; stored as typed, its 'N' would become
  // the plot group.
  if (column == kColumnPlotGroup && entry == "None") return {};
  return entry.size() > kMaxPopupEntryChars ? entry.substr(0, kMaxPopupEntryChars) : entry;
}

bool SetColumnText(AnalysisLimitsData& data, int kind, int column, const std::string& text) {
  AnalysisKindLimits* k = data.Kind(kind);
  if (!k) return false;
  bool changed = false;
  // Each row must be set even after one has changed, which |= ensures. The result is true when at
  // least one row changed.
  for (LimitsRow& row : k->rows) changed |= SetRowField(row, column, text);
  return changed;
}

std::string ExpandedTextAsCell(const std::string& text) {
  std::string cell = text;
  // Each line break character becomes one blank, so "\r\n" gives two and the length stays the
  // same.
  for (char& c : cell)
    if (c == '\r' || c == '\n') c = ' ';
  return cell;
}

}  // namespace qv
