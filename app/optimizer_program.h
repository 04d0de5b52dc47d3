#pragma once
// The optimizer from the command line ("/OPT" with /T, /A or /D): the set-up stored beside
// the circuit ("<circuit>.optimize", [Optimize] sections of the circuit file's form) is read,
// the optimization runs, its results are printed, and the values are applied to the
// circuit (in memory) before the analysis itself runs.
#include <string>

namespace qv {

class CCTDoc;

// The set-up file of a circuit path: the extension replaced by ".optimize".
std::string OptimizerSetupPath(const std::string& circuitPath);

// 0 when the optimization ran to its end (the values are applied), else 1.
int OptimizeAndReport(CCTDoc& document, int kind);

}  // namespace qv
