/*
 * Passes requests about plotted curves from the expression code to their owner through one shared
 * record of function pointers. A performance call is unpacked from the evaluator's value stack
 * into a PerformanceCall, measured through that record and written back as a single stack slot.
 * The search for run-dependent tokens needs no hook: it compares operand addresses with those of
 * the shared run data.
 */
#include "expr/plot_curves.h"

#include <string>

#include "expr/evaluator.h"
#include "expr/math_errors.h"
#include "expr/run_data.h"
#include "expr/symbol_table.h"

namespace qv {

namespace {
constexpr int kFirstPerformanceOpcode = 520;
constexpr MessageId kMsgRunVariable = 13781;
}  // namespace

PlotCurveHooks& PlotCurves() {
  static PlotCurveHooks hooks;
  return hooks;
}

MessageId ResolvePlotCurve(CompiledExpression& argument, int referenceOpcode) {
  const PlotCurveHooks& hooks = PlotCurves();
  return hooks.resolvePlotCurve ? hooks.resolvePlotCurve(argument, referenceOpcode) : kMsgOk;
}

MessageId FindRunDependentToken(const CompiledExpression& expression, std::string* text, bool temperature) {
  const ExprRunData& rd = RunData();
  const ExprRunVariables& v = rd.vars;
  const double* solution = rd.solution.solution;
  for (const ExpressionToken& t : expression.tokens) {
    // Operands are recognised by address, not by value. The solution range is half-open and is
    // tested only when a solution vector exists.
    const bool live =
        t.opcode == kOpSolutionIndex ||
        (t.opcode == kOpDoublePtr &&
         (t.pointer == &v.time || t.pointer == &v.frequency || t.pointer == &v.dcInput1 ||
          (temperature && t.pointer == &v.temperature) ||
          (solution && t.pointer >= solution && t.pointer < solution + rd.solution.size)));
    if (live) {
      if (text) *text = t.text;
      return kMsgRunVariable;
    }
  }
  return kMsgOk;
}

MessageId ApplyPerformanceFunction(CompiledExpression& expression, int opcode, int base) {
  EvaluatorState& ev = Evaluator();
  int& top = ev.g_valueStackTop;
  const int slots = MaxArgsOfOpcode(opcode);
  const int first = top - slots + 1;
  // The call's slots must lie wholly above base; otherwise the stack is left untouched.
  if (slots < 1 || first <= base) return 1;
  ExpressionValue* s = ev.g_valueStack;
  PerformanceCall call;
  call.function = opcode - kFirstPerformanceOpcode;
  call.curveCode = s[first].index;
  if (slots > 1) {
    const int condition = s[first + 1].index;
    // An index outside the argument list leaves the condition null.
    if (condition >= 0 && condition < expression.argumentCount())
      call.condition = expression.argumentExpressions[static_cast<std::size_t>(condition)].get();
  }
  // With top 7 and four slots, first is 4: slots 6 and 7 fill values[0] and values[1], and
  // values[2] stays 0.
  for (int k = 0; k < 3 && first + 2 + k <= top; ++k) call.values[k] = s[first + 2 + k].re;
  call.branch = expression.run.runNumber;
  double value = 0;
  const PlotCurveHooks& hooks = PlotCurves();
  // Without a hook the value stays 0, yet the slots still collapse below, so the stack depth is
  // right on failure too.
  MessageId result = hooks.evaluatePerformance ? hooks.evaluatePerformance(call, &value) : kMsgAlreadyReported;
  // The measurement may evaluate its condition with nested walks; the slots below the
  // call's first one are untouched, and the call's own slots collapse into the result.
  s[first].re = value;
  s[first].im = 0;
  s[first].kind = 0;
  top = first;
  return result;
}

}  // namespace qv
