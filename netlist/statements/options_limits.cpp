/*
 * Fits the curve rows, temperature and number format of the current analysis kind to what a SPICE
 * text asked for. The row steps get their rows from CurrentRows, whose null result turns them into
 * no-ops, and they edit the rows in place. Merging works in two stages, first joining equal curves
 * and then renumbering the plot groups of the rows that are left. The temperature and NUMDGT steps
 * read the option values, so the .OPTIONS statements have to be parsed before them.
 */
#include "netlist/statements/options_limits.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/limits_data.h"
#include "circuit/circuit_settings.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/options_table.h"
#include "netlist/statements/statement_analysis.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

constexpr int kDefaultSpiceRows = 3;

// The rows of the current kind when the settings may change; null otherwise.
std::vector<LimitsRow>* CurrentRows(AnalysisStatementTarget& target, AnalysisLimitsData** data) {
  if (target.regenerating || !target.limits) return nullptr;
  AnalysisKindLimits* kind = target.limits->Kind(CurrentAnalysis().g_analysisKind);
  if (!kind) return nullptr;
  // Set only on success, so a caller must test the returned rows before it uses data.
  if (data) *data = target.limits;
  return &kind->rows;
}

// An empty range agrees with any other, which lets a row without ranges merge with one that has
// them.
bool SameOrMissing(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() || a == b;
}

void TakeIfMissing(std::string& mine, const std::string& theirs) {
  if (mine.empty()) mine = theirs;
}

// Row i takes row j's flags and whatever texts it lacks.
void MergeRowInto(LimitsRow& row, const LimitsRow& other) {
  row.options |= other.options;
  TakeIfMissing(row.xExpression, other.xExpression);
  TakeIfMissing(row.yExpression, other.yExpression);
  TakeIfMissing(row.xRange, other.xRange);
  TakeIfMissing(row.yRange, other.yRange);
  TakeIfMissing(row.xGrid, other.xGrid);
  TakeIfMissing(row.yGrid, other.yGrid);
  TakeIfMissing(row.xBoldGrid, other.xBoldGrid);
  TakeIfMissing(row.yBoldGrid, other.yBoldGrid);
  TakeIfMissing(row.dataPoints, other.dataPoints);
  // Both a zero and a blank count as having no group; a group already present is kept.
  if (row.plotGroup == '\0' || row.plotGroup == ' ') row.plotGroup = other.plotGroup;
}

std::string FormatG(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void SetDefaultSpiceLimitsRows(AnalysisStatementTarget& target) {
  AnalysisLimitsData* data = nullptr;
  std::vector<LimitsRow>* rows = CurrentRows(target, &data);
  // Rows that exist already, from statements or an earlier call, are left untouched.
  if (!rows || !rows->empty()) return;
  const int kind = CurrentAnalysis().g_analysisKind;
  if (data->SetLimitsRowCount(kind, kDefaultSpiceRows) != kMsgOk) return;
  for (int j = 0; j < kDefaultSpiceRows; ++j) {
    LimitsRow& row = (*rows)[j];
    row.plotGroup = '1';
    row.options |= kRowLinearY;
    if (kind == kLimitsTransient || kind == kLimitsDc) row.options |= kRowLinearX;
    row.SetDefaultStyle(j);
  }
}

void MergeDuplicateLimitsRows(AnalysisStatementTarget& target) {
  std::vector<LimitsRow>* rows = CurrentRows(target, nullptr);
  if (!rows) return;
  // Each row merges into the first kept row of its X and Y expressions whose ranges agree;
  // the kept rows are found by their expressions, so thousands of rows merge in linear time.
  std::vector<LimitsRow> kept;
  kept.reserve(rows->size());
  std::unordered_map<std::string, std::vector<std::size_t>> keptByExpressions;
  for (LimitsRow& row : *rows) {
    // The line break keeps the pair unambiguous: without it "a" with "bc" and "ab" with "c" would
    // share one key.
    std::vector<std::size_t>& same = keptByExpressions[row.xExpression + '\n' + row.yExpression];
    bool merged = false;
    for (std::size_t k : same) {
      LimitsRow& a = kept[k];
      // Merging fills in missing ranges, so row order matters: of three equal curves with X ranges
      // "", "0,5" and "0,10", the first takes "0,5" from the second, and the third then conflicts
      // and stays a row of its own.
      if (SameOrMissing(a.xRange, row.xRange) && SameOrMissing(a.yRange, row.yRange)) {
        MergeRowInto(a, row);
        merged = true;
        break;
      }
    }
    if (merged) continue;
    same.push_back(kept.size());
    kept.push_back(std::move(row));
  }
  rows->swap(kept);
  bool groupsFromText = false;
  for (const LimitsRow& row : *rows) groupsFromText |= (row.options & kRowGroupFromText) != 0;
  char digit = '0';
  char previous = '\0';
  // Neighbouring rows of one provisional group share a digit: groups 3, 3, 7 become 1, 1, 2, while
  // 1, 2, 1 become 1, 2, 3. Rows without a group are passed over without ending a run, and groups
  // past the ninth all get 9.
  for (LimitsRow& row : *rows) {
    if ((groupsFromText && !(row.options & kRowGroupFromText)) || row.plotGroup == '\0') {
      row.plotGroup = '\0';
    } else {
      if (digit == '0' || row.plotGroup != previous) {
        if (digit < '9') ++digit;
        previous = row.plotGroup;
      }
      row.plotGroup = digit;
    }
    // The mark is dropped only now, because the scan before this loop and the test above still
    // read it.
    row.options &= static_cast<std::uint16_t>(~kRowGroupFromText);
  }
  // Every row ends with a linear Y axis; the frequency axis of AC rows is logarithmic.
  // (Transient and DC rows keep their linear time or sweep axis: a logarithmic time axis
  // would interpolate the value tables in log time.)
  const bool ac = CurrentAnalysis().g_analysisKind == kLimitsAc;
  for (LimitsRow& row : *rows) {
    if (ac) row.options &= static_cast<std::uint16_t>(~kRowLinearX);
    row.options |= kRowLinearY;
  }
}

void SetAnalysisTemperatureText(AnalysisStatementTarget& target, int dialect) {
  if (!target.limits) return;
  const int kind = CurrentAnalysis().g_analysisKind;
  // The range test comes first because kind also indexes kTemperatureField.
  std::string* field = kind >= 0 && kind < kLimitsKindCount
                           ? target.limits->Field(kind, kTemperatureField[kind])
                           : nullptr;
  if (!field) return;
  const OptionValues& options = OptionsGlobals().values;
  const bool tempGiven = GlobalSettingsTable()[FindOptionRow("TEMP")].given;
  // The given mark is needed because TEMP holds a value even when no statement names it. A given
  // TEMP replaces a text already in the field, while TNOM only fills an empty one.
  if ((dialect == kDialectSpice3 || dialect == kDialectHSpice) && tempGiven)
    *field = FormatG(options.TEMP);
  else if (field->empty())
    *field = FormatG(options.TNOM);
}

void ApplyNumdgtToLimits(CompileDocument& document) {
  if (!document.analysis || document.IsSchematic()) return;
  std::vector<LimitsRow>* rows = CurrentRows(*document.analysis, nullptr);
  const int digits = OptionsGlobals().g_numericDigits;
  if (!rows || digits <= 0) return;
  char spec[16];
  // A NUMDGT of 6 gives the spec "6e".
  std::snprintf(spec, sizeof spec, "%de", digits);
  for (LimitsRow& row : *rows) {
    row.formats.valueX.SetSpec(spec);
    row.formats.valueY.SetSpec(spec);
  }
}

}  // namespace qv
