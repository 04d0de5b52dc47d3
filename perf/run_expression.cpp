/*
 * Compiles an expression text once and then evaluates it run by run, with compiled_ deciding
 * whether Evaluate may use expression_ and whether it has to be freed.
 */
#include "perf/run_expression.h"

#include <cmath>

#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "plot/g2d_doc.h"
#include "plot/plot_compile_context.h"

namespace qv {

RunExpression::~RunExpression() {
  if (compiled_) FreeExpression(expression_);
}

MessageId RunExpression::Compile(CG2DDoc& doc, int kind, const std::string& text) {
  // A second Compile releases the earlier expression first. The flag is cleared at once, so that
  // the destructor does not free it again if this compile fails.
  if (compiled_) FreeExpression(expression_);
  compiled_ = false;
  std::string normalized = text;
  UpperCaseWithoutBlanks(normalized);
  NormalizeExpressionText(normalized);
  CompileContext context;
  InitPlotCompileContext(context, normalized, &expression_, kind);
  context.contexts |= kPerformanceContext;
  context.owner = &doc;
  context.acMode = kind == kLimitsAc ? 1 : 0;
  if (MessageId r = CompileExpression(context)) {
    if (r != kMsgAlreadyReported) ReportMessage("BE", text.c_str(), r, text.c_str());
    FreeExpression(expression_);
    return kMsgAlreadyReported;
  }
  compiled_ = true;
  return kMsgOk;
}

bool RunExpression::Evaluate(int run, double& value) {
  if (!compiled_) return false;
  double result[2] = {0.0, 0.0};
  // The run number is all that changes between calls. An infinite or NaN result counts as a
  // failure, and value then stays untouched.
  expression_.run.runNumber = run;
  if (EvaluateExpression(expression_, result, nullptr) != kMsgOk || !std::isfinite(result[0])) return false;
  value = result[0];
  return true;
}

}  // namespace qv
