/*
 * Decides what the top area of the limits window offers and permits, and does the pixel arithmetic
 * of its grid columns. Nothing is remembered between calls: typed texts go into the limits record,
 * and the enabled controls are derived afresh from that record, so they have to be computed again
 * after it changes. The choice lists name stored numbers by position, and the width functions
 * share one five-column order, that of the grid's column constants.
 */
#include "analysis/limits_window_rules.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "analysis/limits_rows_editing.h"

namespace qv {
namespace {

constexpr int kStateZero = 0;
constexpr int kStateRetrace = 3;
constexpr int kMinimumDraggedWidth = 12;
constexpr int kMinimumFittedWidth = 50;

// Compares the whole first word without case, ending it at a bracket or blank: "temp" and "Temp
// (x)" match, "Temperature" does not.
bool NamesTemperature(const std::string& name) {
  const std::string word = TrimmedText(name);
  if (word.size() < 4) return false;
  std::string head;
  for (std::size_t i = 0; i < word.size() && word[i] != '(' && word[i] != ' '; ++i)
    head += static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
  return head == "TEMP";
}

}  // namespace

bool StoreLimitsField(AnalysisLimitsData& data, int kind, int field, const std::string& text) {
  std::string* stored = data.Field(kind, field);
  if (!stored) return false;
  const std::string trimmed = TrimmedText(text);
  if (*stored == trimmed) return false;
  *stored = trimmed;
  return true;
}

const std::vector<std::string>& RunOptionChoices() {
  static const std::vector<std::string> names{"Normal", "Save", "Retrieve"};
  return names;
}

// The position is the stored value, so entries may be left out only at the end: Retrace lands on
// 3, as kStateRetrace expects, because Leave is already in the list.
std::vector<std::string> StateVariableChoices(int kind, bool lossyLines) {
  std::vector<std::string> names{"Zero", "Read"};
  if (!lossyLines) {
    names.push_back("Leave");
    if (kind == kLimitsTransient) names.push_back("Retrace");
  }
  return names;
}

const std::vector<std::string>& TemperatureMethodChoices() {
  static const std::vector<std::string> names{"Linear", "List", "Log"};
  return names;
}

const std::vector<std::string>& SweepMethodChoices(bool secondVariable) {
  static const std::vector<std::string> first{"Auto", "Linear", "Log", "List"};
  static const std::vector<std::string> second{"None", "Linear", "Log", "List"};
  return secondVariable ? second : first;
}

const std::vector<std::string>& AmplitudeMethodChoices() {
  static const std::vector<std::string> names{"Linear", "List", "Log"};
  return names;
}

LimitsWindowEnables ComputeLimitsEnables(const AnalysisLimitsData& data, int kind, bool probe, bool lossyLines,
                                         bool (*isModelName)(const std::string& name)) {
  LimitsWindowEnables e;
  const AnalysisKindLimits* k = data.Kind(kind);
  if (!k) return e;
  bool numericRow = false;
  for (const LimitsRow& row : k->rows) numericRow = numericRow || (row.options & kRowNumericOutput);
  e.pointCount = numericRow;
  switch (kind) {
    case kLimitsTransient:
      e.retraceRuns = k->stateVariables == kStateRetrace && !lossyLines;
      break;
    case kLimitsAc:
      // Adds to the numeric-row result and never clears it: a probe run with a list sweep still
      // has a point count if some row has numeric output.
      if (data.acSweepMethod != kSweepAuto && !(probe && data.acSweepMethod == kSweepList)) e.pointCount = true;
      e.maxChange = data.acSweepMethod == kSweepAuto;
      e.operatingPointForced = k->stateVariables == kStateZero;
      break;
    case kLimitsDc: {
      e.maxChange = data.dcSweep1Method == kSweepAuto;
      e.dcVariable2 = data.dcSweep2Method != kSweepNone;
      const std::string& name1 = k->fields[kDcName1];
      const std::string& name2 = k->fields[kDcName2];
      // The second name counts only while its sweep is in use, so a leftover "Temp" under method
      // None does not disable the temperature range.
      e.dcTemperature = !(NamesTemperature(name1) || (NamesTemperature(name2) && e.dcVariable2));
      e.dcParameter1 = isModelName && isModelName(name1);
      e.dcParameter2 = e.dcVariable2 && isModelName && isModelName(name2);
      break;
    }
    default: break;
  }
  return e;
}

int NextLimitsField(int kind, int field, bool (*exists)(int kind, int field)) {
  const int count = LimitsFieldCount(kind);
  if (count <= 0) return -1;
  int next = field;
  for (int tries = 0; tries < 10; ++tries) {
    next = (next + 1) % count;
    if (!exists || exists(kind, next)) return next;
  }
  return -1;
}

std::array<int, 5> DefaultColumnWidths(const GridColumnUnits& units, int extraWidth) {
  extraWidth = std::clamp(extraWidth, 0, 200);
  return {units.dluX(12) + 1, units.dluX(46) + extraWidth / 3 + 1, units.dluX(77) + extraWidth * 2 / 3 + 1,
          units.dluX(55) + 1, units.dluX(55) + 1};
}

bool ColumnWidthsNeedDefaults(const std::array<int, 5>& widths, int visibleRows, const GridColumnUnits& units,
                              int scrollBarWidth) {
  if (visibleRows < 1) return true;
  for (int w : widths)
    if (w < 1) return true;
  const int sum = std::accumulate(widths.begin(), widths.end(), 0);
  // The 245 units are the sum of the five defaults (12+46+77+55+55) and the 5 their extra pixel
  // each, so default widths pass this check.
  return sum + scrollBarWidth + 2 < units.dluX(245) + 5;
}

void FitColumnsToWidth(std::array<int, 5>& widths, int available) {
  int total = std::accumulate(widths.begin(), widths.end(), 0);
  if (total < available) {
    widths[kColumnYExpression] += available - total;
    return;
  }
  int deficit = total - available;
  // A pass either clears the deficit or brings one column down to 50. From 19,70,116,83,83 to 300
  // pixels the deficit is 71: Y Expression gives 66, then the first 83 gives 5. When no column is
  // above 50 the total stays too wide.
  while (deficit > 0) {
    // The widest column that can still give.
    int widest = -1;
    for (int c = 0; c < 5; ++c)
      if (widths[c] > kMinimumFittedWidth && (widest < 0 || widths[c] > widths[widest])) widest = c;
    if (widest < 0) break;
    const int take = std::min(deficit, widths[widest] - kMinimumFittedWidth);
    widths[widest] -= take;
    deficit -= take;
  }
}

void DragColumnDivider(std::array<int, 5>& widths, int column, int newWidth) {
  if (column < 0 || column > 3) return;
  const int pair = widths[column] + widths[column + 1];
  newWidth = std::max(newWidth, kMinimumDraggedWidth);
  // The pair's sum is kept. A pair under 24 pixels cannot hold two minimum columns, so the limit
  // falls below 12 and nothing changes.
  newWidth = std::min(newWidth, pair - kMinimumDraggedWidth);
  if (newWidth < kMinimumDraggedWidth) return;
  widths[column] = newWidth;
  widths[column + 1] = pair - newWidth;
}

}  // namespace qv
