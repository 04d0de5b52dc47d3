#pragma once
// The optimizer from the command line ("/OPT" with /T, /A or /D): the set-up stored beside
// the circuit ("<circuit>.optimize", [Optimize] sections of the circuit file's form) is read,
// the optimization runs, its results are printed, and the values are applied to the
// circuit (in memory) before the analysis itself runs.
#include <string>
#include <vector>

namespace qv {

class CCTDoc;

// The set-up file of a circuit path: the extension replaced by ".optimize".
std::string OptimizerSetupPath(const std::string& circuitPath);

// Reads the set-up, optimizes and applies the result; the result lines (settings, Find and
// That rows, RMS error) are added to `lines`. 0 when the optimization ran to its end (the
// values are applied), else 1 (reported).
int OptimizeAndApply(CCTDoc& document, int kind, std::vector<std::string>& lines);
// The same with the lines printed on standard output.
int OptimizeAndReport(CCTDoc& document, int kind);

}  // namespace qv
