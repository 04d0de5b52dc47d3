// Installs the expression engine as the core's evaluator of number texts that are
// expressions (EvaluateNumberText falls back to it when a text is not a plain number).
#include "core/number_eval.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"

namespace qv {

namespace {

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
  if (usage2) *usage2 = expression.usage2;
  if (valueClasses) *valueClasses = expression.valueClasses;
  return r;
}

}  // namespace

// Called by the engine's start-up (and by tests that evaluate number texts).
void InstallExpressionNumberEvaluator() { SetNumberTextEvaluator(EvaluateExpressionNumber); }

}  // namespace qv
