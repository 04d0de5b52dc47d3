#include "expr/run_expression_list.h"

namespace qv {

namespace {
// usage2 bits of the random values: 0x8 RND; 0x4 RNDR, RNDC and RNDI.
constexpr std::uint32_t kUsageRandom = 0x8 | 0x4;

void Add(CompiledExpression* e, RunExpressionList& list) {
  if (!e) return;
  list.all.push_back(e);
  if (e->usage2 & kUsageRandom) list.random.push_back(e);
}
}  // namespace

void GatherRunExpressions(const RunningExpressionSet& set, RunExpressionList& list) {
  list.all.clear();
  list.random.clear();
  list.intervals.clear();
  for (const RunningPlotPanel& panel : set.panels) {
    for (CompiledExpression* e : panel.xExpressions) Add(e, list);
    for (CompiledExpression* e : panel.yExpressions) Add(e, list);
  }
  for (CompiledExpression* e : set.circuitExpressions) Add(e, list);
}

void ClearRunExpressions(RunExpressionList& list) { list = RunExpressionList{}; }

}  // namespace qv
