#pragma once
// Evaluating number texts: a value that may be a plain number or an expression is read
// with ParseNumber first, and only when that fails is it compiled and evaluated by the
// expression engine. The engine lives above the core, so it installs itself here at
// start-up through SetNumberTextEvaluator; the circuit model installs the expansion of
// defines, parameters and braces through SetCircuitTextExpander.
#include <string>

#include "core/message_id.h"

namespace qv {

// Compile contexts the evaluator is asked for.
inline constexpr int kEvalContextParameterValues = 0x40;
inline constexpr int kEvalContextOutsideRun = 0x80;
inline constexpr unsigned kExpressionVariableUsage = 0x40000;  // usage2 bit of a variable
inline constexpr unsigned kExpressionVariableClass = 0x4;      // valueClasses bit

// Compiles text with the given context bits (accepted classes 0x800, silent, result kind
// of the current circuit), evaluates it and frees it. Returns 0 with the value and the
// expression's usage2 and valueClasses words, or the engine's message id (a silent
// compile leaves its text as the last error and returns 15060).
using NumberTextEvaluator = MessageId (*)(const char* text, int contexts, double* value,
                                          unsigned* usage2, unsigned* valueClasses);
void SetNumberTextEvaluator(NumberTextEvaluator evaluator);
NumberTextEvaluator GetNumberTextEvaluator();

// Expands text with the current circuit's defines, parameters and braces. Returns false
// when no circuit is current; otherwise true with *error 0 and the expanded text, or
// with the failure's message id in *error.
using CircuitTextExpander = bool (*)(const char* text, std::string* expanded,
                                     MessageId* error);
void SetCircuitTextExpander(CircuitTextExpander expander);
CircuitTextExpander GetCircuitTextExpander();
// Expands a text through the installed expander: false when none is installed or no
// circuit is current (the text is then used as written).
bool ExpandCircuitText(const char* text, std::string* expanded, MessageId* error);

struct NumberEvalState {
  unsigned g_lastExpressionFlags = 0;   // usage2 of the expression last evaluated
  unsigned g_lastExpressionFlags2 = 0;  // valueClasses of it
};
NumberEvalState& NumberEvalGlobals();

// A plain number, else the value of the expression. A null text gives 0 and leaves
// *error untouched; otherwise *error is 0 or the message id of the failure (result 0).
double EvaluateNumberText(const char* text, MessageId* error);

// EvaluateNumberText with the error discarded: 0 for a text that is neither.
double EvaluateNumberTextOrZero(const char* text);

// Like EvaluateNumberText in the parameter-value context; *variable becomes 1 when the
// expression depends on a variable. Returns the error (0 on success), *value 0 on error.
MessageId EvaluateNumberTextEx(const char* text, double* value, int* variable);

// Expands the text with the current circuit first; without a current circuit the result
// is 0 with no error.
double EvaluateCircuitNumberText(const char* text, MessageId* error);

}  // namespace qv
