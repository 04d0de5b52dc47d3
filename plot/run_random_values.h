#pragma once
// The random values of a running analysis (RND, RNDR, RNDC, RNDI in the plot panels' and
// the circuit's device expressions) and the breakpoints of time functions. The run's
// expression list is gathered when the run starts; the solver asks for new values
// through its hooks (RND at every solved point, RNDI in the load pass at multiples of its
// interval), and the transient breakpoint pass schedules the instants RNDI, STP and
// IMPULSE need. One run at a time.
#include "expr/running_expressions.h"

namespace qv {

// Start of a run: gathers the set's expressions, draws new RNDR and then RND values, and
// for a transient or AC run collects the RNDI tokens.
void BeginRunRandomValues(const RunningExpressionSet& set, int analysisKind);
// After the circuit is compiled again within a run (a stepped or Monte Carlo case): the
// list is gathered again and the new expressions draw their values.
void RebindRunRandomValues(const RunningExpressionSet& set, int analysisKind);
// Start of a run branch (a stepping or Monte Carlo case): new RNDC values.
void BeginBranchRandomValues();
// End of the run: the list is emptied, so nothing refreshes expressions the run left.
void EndRunRandomValues();

// Installs the solver's two refresh hooks and the expressions' breakpoint routine.
void InstallRunRandomValueHooks();

}  // namespace qv
