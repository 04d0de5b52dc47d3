// Installs the expression engine as the core's evaluator of number texts that are
// expressions (EvaluateNumberText falls back to it when a text is not a plain number).
#include "core/number_eval.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"

namespace qv {

namespace {

constexpr std::uint32_t kTemperatureUsage = 0x40000;

MessageId EvaluateExpressionNumber(const char* text, int contexts, double* value,
                                   unsigned* usage2, unsigned* valueClasses) {
  std::string copy = text ? text : "";
  NormalizeExpressionText(copy);
  CompiledExpression expression;
  CompileContext context;
  InitCompileContext(context, copy, &expression, static_cast<std::uint32_t>(contexts), 0x800);
  context.silent = 1;
  if (MessageId r = CompileExpression(context)) return r;
  double v[2] = {0, 0};
  MessageId r = EvaluateExpression(expression, v);
  *value = v[0];
  // The run-time mark: the temperature (usage 0x40000) changes from one run branch to the
  // next, so a value computed from it holds for one branch only.
  if (usage2) *usage2 = expression.usage2 | ((expression.usage & kTemperatureUsage) ? kExpressionVariableUsage : 0u);
  if (valueClasses) *valueClasses = expression.valueClasses;
  return r;
}

}  // namespace

// Called by the engine's start-up (and by tests that evaluate number texts).
void InstallExpressionNumberEvaluator() { SetNumberTextEvaluator(EvaluateExpressionNumber); }

}  // namespace qv
