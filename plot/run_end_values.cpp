#include "plot/run_end_values.h"

#include "analysis/limits_fields.h"
#include "core/floating_point_scope.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"

namespace qv {

bool EvaluateAtRunEnd(const std::string& expression, int analysisKind, double& value) {
  // The schematic's value labels are made in the window thread after the run: flags the
  // toolkit left raised there are not this expression's faults.
  const FloatingPointScope ownFaults;
  constexpr std::uint32_t kAnalogClass = 2048;
  std::string normalized = expression;
  NormalizeExpressionText(normalized);
  CompiledExpression compiled;
  CompileContext context;
  InitCompileContext(context, normalized, &compiled, analysisKind >= 0 ? 1u << analysisKind : 0u, kAnalogClass);
  context.silent = 1;
  context.acMode = analysisKind == kLimitsAc ? 1 : 0;
  if (CompileExpression(context) != kMsgOk) return false;
  double result[2] = {0.0, 0.0};
  if (EvaluateExpression(compiled, result) != kMsgOk) return false;
  value = result[0];
  return true;
}

}  // namespace qv
