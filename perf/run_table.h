#pragma once
// The runs of the last analysis as the derived windows read them: the layout of the runs
// (temperatures, stepping entries, Monte Carlo cases) taken from the analysis document,
// the value a run variable had in a run, the name of a variable, and the curve of the
// analysis window that a derived window's expression names.
#include <string>

#include "analysis/limits_row.h"
#include "sweep/run_range.h"

namespace qv {

class CG2DDoc;

// The layout of the document's last run of the kind (its branch table, enabled stepping
// entries with their case counts, Monte Carlo case count).
RunLayout RunLayoutOf(const CG2DDoc& doc, int kind);

// The value of a run variable in run r: the temperature, the Monte Carlo case number (1
// first) or the stepped value of an entry; 0 for none or a run that does not exist.
double RunVariableValue(const CG2DDoc& doc, int run, int selector);

// "Temperature", "Case" or the stepping entry's name ("R1"); empty for none.
std::string RunVariableName(const CG2DDoc& doc, int kind, int selector);

// A stepping entry is stepped logarithmically (its axis then is logarithmic).
bool RunVariableLogarithmic(const CG2DDoc& doc, int kind, int selector);

// The held choices of a stored curve selection.
BranchChoices ChoicesOf(const PlotSpec& spec);

// The analysis window's curve that an expression measures: for a performance expression
// the value after each "(" (a name, number or bracketed group) is compared, in turn, with
// the curves' Y texts; for an FFT source the whole text is. Case and blanks are ignored.
// -1 when no curve matches.
int FindSourcePanel(const CG2DDoc& doc, const std::string& expression, bool wholeText);

}  // namespace qv
