#pragma once
// The analysis drivers' side of the running functions: the expressions of a run (the X
// and Y expressions of each plot panel, and the device, source and function expressions
// of the circuit) gathered in one record, handed each run event together.
#include <vector>

#include "expr/compiled_expression.h"

namespace qv {

// The expressions of one plot panel that a run updates.
struct RunningPlotPanel {
  std::vector<CompiledExpression*> xExpressions;
  std::vector<CompiledExpression*> yExpressions;
};

struct RunningExpressionSet {
  std::vector<RunningPlotPanel> panels;
  std::vector<CompiledExpression*> circuitExpressions;  // device, source, function expressions
};

// Hands the event (1 DELAY breakpoint set-up, 2 reset, 3 commit, 4 DELAY record; see
// RunRunningHook) to every expression of the set; each acts only when its usage words
// have the bit the event concerns. Event 1 first asks the digital side to turn its
// pending breakpoint events into the other breakpoint kind.
void UpdateRunningExpressions(RunningExpressionSet& set, int event);

// After an accepted point: the MINR and MAXR extremes of every expression of the set.
void CommitRunningExtremes(RunningExpressionSet& set);

// What an accepted point has to hand to the set: kPointCommit (event 3), kPointDelayRecord
// (event 4), kPointExtremes (CommitRunningExtremes); 0 when no expression of the set takes
// any of them, so that a run's points skip the walks. Found once per run branch.
inline constexpr int kPointCommit = 1, kPointDelayRecord = 2, kPointExtremes = 4;
int AcceptedPointWork(RunningExpressionSet& set);

}  // namespace qv
