#pragma once
// Run hooks of the running functions (SUM, AVG, RMS, DEL, PH, GD, MINR, MAXR, LAST,
// DELAY): the analysis drivers hand each event to the expressions that need it.
#include "expr/compiled_expression.h"

namespace qv {

// Events: 1 DELAY breakpoint set-up, 2 reset at the start of a run, 3 commit after an
// accepted point, 4 DELAY history record after an accepted point.
void RunRunningHook(CompiledExpression& expression, int event);

// Whether an event concerns the expression (RunRunningHook does nothing otherwise): its
// running functions (usage 0x200000, MINR/MAXR usage2 0x80) take 2 and 3, the analog
// DELAY (usage2 0x100) takes 1, 2 and 4. Inline: every accepted point asks it of every
// expression of the run.
inline bool TakesRunningEvent(const CompiledExpression& expression, int event) {
  const bool running = (expression.usage & 0x200000) || (expression.usage2 & 0x80);
  const bool delay = (expression.usage2 & 0x100) != 0;
  switch (event) {
    case 1: case 4: return delay;
    case 2: return running || delay;
    case 3: return running;
    default: return false;
  }
}

// After an accepted point: MINR/MAXR take the tentative value of the last walk when it
// is a new extreme.
void CommitRunningExtremes(CompiledExpression& expression);
inline bool KeepsRunningExtremes(const CompiledExpression& expression) { return (expression.usage2 & 0x80) != 0; }

// The solver's breakpoint scheduler, handed each DELAY time by the breakpoint walk.
using ScheduleBreakpointFunction = void (*)(double delay);
void SetScheduleBreakpointHook(ScheduleBreakpointFunction hook);
ScheduleBreakpointFunction GetScheduleBreakpointHook();

}  // namespace qv
