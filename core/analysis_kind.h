#pragma once
// The analysis being run, one value for the whole program: -1 none, 0 transient, 1 AC,
// 2 DC sweep, 3 distortion (4 and 5, the dynamic AC and DC modes, index per-kind tables
// only). Every per-kind table is indexed by it and every layer reads it here: the circuit
// (renumbering), the expression engine (compile contexts), the compiler and the analysis
// documents. The run entry sets it when an analysis starts and -1 when it ends. The
// solver keeps apart the kind of solution a driver is computing at a moment
// (`Solver().g_solveKind`: an AC run solves its operating point as a real circuit).

namespace qv {

inline constexpr int kNoAnalysis = -1;

struct AnalysisKindGlobals {
  int g_analysisKind = kNoAnalysis;
};
AnalysisKindGlobals& CurrentAnalysis();

}  // namespace qv
