#pragma once
// The numeric output of a performance window: per curve and per family of runs, the X
// value of every run of the family and the curve's number for it ("Bad" where the
// expression found nothing), in columns wide enough for their longest text.
#include <string>
#include <vector>

namespace qv {

class CG2DDoc;

struct PerformanceTableRow {
  double x = 0.0;
  double y = 0.0;
  bool ok = false;
};

// The runs of one curve over one family (one value of every run variable but its X).
struct PerformanceTableBlock {
  int curve = 0;
  std::string label;  // the family's held values, "Temperature=27 R2=1k"
  std::vector<PerformanceTableRow> rows;
};

// "Temperature=27 R2=1000": the values in run r of the run variables that the last run
// varied, less the X variable (kRunVariableNone keeps all).
std::string HeldValuesLabel(const CG2DDoc& source, int kind, int run, int xVariable);

// "<circuit name> <title>.<letter>NO" in the data folder. Characters a file name cannot
// hold (":", "/" and "\") become "_".
std::string PerformanceOutputFileName(const std::string& circuitPath, const std::string& title, int kind);

// The table under the banner: the title, then for every curve whose panel of `plot` is
// shown " <caption>" and its blocks (label, a blank line, the column headings, the rows
// and a blank line). Values in the formats of the curve's panel; the separator goes before
// the Y column, a blank before the X column.
std::string FormatPerformanceTable(const CG2DDoc& plot, const std::vector<PerformanceTableBlock>& blocks,
                                   const std::vector<std::string>& captions, const std::string& title, char separator);

}  // namespace qv
