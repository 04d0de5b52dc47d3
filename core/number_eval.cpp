#include "core/number_eval.h"

#include <string>

#include "core/floating_point_scope.h"
#include "core/last_error.h"
#include "core/number_text.h"
#include "core/state_registry.h"

namespace qv {
namespace {

NumberEvalState g_numberEval;
void ResetNumberEval() { g_numberEval = NumberEvalState{}; }
const bool g_registered = RegisterStateReset(&ResetNumberEval);

// Installed once at start-up by the expression engine and the circuit model; not part of
// the resettable state.
NumberTextEvaluator g_evaluator = nullptr;
CircuitTextExpander g_expander = nullptr;

// The number or expression value of a non-null text in the given compile context.
double Evaluate(const char* text, int contexts, MessageId* error) {
  g_numberEval = NumberEvalState{};
  int parseError = 0;
  double number = ParseNumber(text, &parseError);
  if (!parseError) {
    *error = kMsgOk;
    return number;
  }
  if (!g_evaluator) {
    // Only a program built without the expression engine gets here.
    SetLastErrorText(std::string("Not a number: '") + text + "'");
    *error = kMsgLastError;
    return 0;
  }
  double value = 0;
  unsigned usage2 = 0, valueClasses = 0;
  // Dialogs read their fields through here: flags the toolkit left raised in the window
  // thread are not this expression's faults.
  const FloatingPointScope ownFaults;
  *error = g_evaluator(text, contexts, &value, &usage2, &valueClasses);
  if (*error != kMsgOk) return 0;
  g_numberEval.g_lastExpressionFlags = usage2;
  g_numberEval.g_lastExpressionFlags2 = valueClasses;
  return value;
}

}  // namespace

void SetNumberTextEvaluator(NumberTextEvaluator evaluator) { g_evaluator = evaluator; }
NumberTextEvaluator GetNumberTextEvaluator() { return g_evaluator; }
void SetCircuitTextExpander(CircuitTextExpander expander) { g_expander = expander; }
CircuitTextExpander GetCircuitTextExpander() { return g_expander; }

bool ExpandCircuitText(const char* text, std::string* expanded, MessageId* error) {
  *error = kMsgOk;
  return g_expander && text && g_expander(text, expanded, error);
}

NumberEvalState& NumberEvalGlobals() {
  (void)g_registered;
  return g_numberEval;
}

double EvaluateNumberText(const char* text, MessageId* error) {
  if (!text) {
    g_numberEval = NumberEvalState{};
    return 0;
  }
  return Evaluate(text, kEvalContextOutsideRun, error);
}

double EvaluateNumberTextOrZero(const char* text) {
  MessageId ignored = kMsgOk;
  return EvaluateNumberText(text, &ignored);
}

MessageId EvaluateNumberTextEx(const char* text, double* value, int* variable) {
  *value = 0;
  *variable = 0;
  if (!text) {
    g_numberEval = NumberEvalState{};
    return kMsgOk;
  }
  MessageId error = kMsgOk;
  *value = Evaluate(text, kEvalContextParameterValues, &error);
  if (error == kMsgOk) {
    *variable = (g_numberEval.g_lastExpressionFlags & kExpressionVariableUsage) ||
                (g_numberEval.g_lastExpressionFlags2 & kExpressionVariableClass);
  }
  return error;
}

double EvaluateCircuitNumberText(const char* text, MessageId* error) {
  *error = kMsgOk;
  if (!g_expander || !text) return 0;
  std::string expanded;
  if (!g_expander(text, &expanded, error)) return 0;  // no current circuit
  if (*error != kMsgOk) return 0;
  return EvaluateNumberText(expanded.c_str(), error);
}

}  // namespace qv
