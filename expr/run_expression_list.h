#pragma once
// The expressions of one run that random values and time breakpoints concern: every plot
// panel's X and Y expressions and every device expression of the circuit. Gathered once
// when the run starts, so the refresh at every solved point allocates nothing and walks
// only the expressions that hold random values.
#include <vector>

#include "expr/compiled_expression.h"
#include "expr/random_breakpoints.h"
#include "expr/running_expressions.h"

namespace qv {

struct RunExpressionList {
  std::vector<CompiledExpression*> all;           // panels first, then the circuit's
  std::vector<CompiledExpression*> random;        // those whose usage2 marks a random value
  std::vector<RandomIntervalEntry> intervals;     // the RNDI list (transient and AC runs)
};

// Replaces the list's expressions with those of the set (empty entries left out); the
// RNDI list is emptied.
void GatherRunExpressions(const RunningExpressionSet& set, RunExpressionList& list);

// Empties the list and gives its memory back (the end of a run).
void ClearRunExpressions(RunExpressionList& list);

}  // namespace qv
