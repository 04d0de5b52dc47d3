#pragma once
// Run hooks of the running functions (SUM, AVG, RMS, DEL, PH, GD, MINR, MAXR, LAST,
// DELAY): the analysis drivers hand each event to the expressions that need it.
#include "expr/compiled_expression.h"

namespace qv {

// Events: 1 DELAY breakpoint set-up, 2 reset at the start of a run, 3 commit after an
// accepted point, 4 DELAY history record after an accepted point.
void RunRunningHook(CompiledExpression& expression, int event);

// After an accepted point: MINR/MAXR take the tentative value of the last walk when it
// is a new extreme.
void CommitRunningExtremes(CompiledExpression& expression);

// The solver's breakpoint scheduler, handed each DELAY time by the breakpoint walk.
using ScheduleBreakpointFunction = void (*)(double delay);
void SetScheduleBreakpointHook(ScheduleBreakpointFunction hook);
ScheduleBreakpointFunction GetScheduleBreakpointHook();

}  // namespace qv
