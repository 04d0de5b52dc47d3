/*
 * Applies run events and extreme commits to a run's expressions through one shared walk: each
 * panel's X and then Y expressions, then the circuit's, with null entries skipped. Each expression
 * is tested before it is acted on.
 */
#include "expr/running_expressions.h"

#include "expr/running_functions.h"

namespace qv {

namespace {
template <class Visit>
void ForEachExpression(RunningExpressionSet& set, Visit visit) {
  for (RunningPlotPanel& panel : set.panels) {
    for (CompiledExpression* e : panel.xExpressions)
      if (e) visit(*e);
    for (CompiledExpression* e : panel.yExpressions)
      if (e) visit(*e);
  }
  for (CompiledExpression* e : set.circuitExpressions)
    if (e) visit(*e);
}
}  // namespace

void UpdateRunningExpressions(RunningExpressionSet& set, int event) {
  ForEachExpression(set, [event](CompiledExpression& e) {
    if (TakesRunningEvent(e, event)) RunRunningHook(e, event);
  });
}

// Bits accumulate over the whole set: one expression that takes event 3 and another that keeps
// extremes give 1 | 4 = 5.
int AcceptedPointWork(RunningExpressionSet& set) {
  int work = 0;
  ForEachExpression(set, [&work](CompiledExpression& e) {
    if (TakesRunningEvent(e, 3)) work |= kPointCommit;
    if (TakesRunningEvent(e, 4)) work |= kPointDelayRecord;
    if (KeepsRunningExtremes(e)) work |= kPointExtremes;
  });
  return work;
}

void CommitRunningExtremes(RunningExpressionSet& set) {
  ForEachExpression(set, [](CompiledExpression& e) {
    if (KeepsRunningExtremes(e)) CommitRunningExtremes(e);
  });
}

}  // namespace qv
