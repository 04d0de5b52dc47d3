#pragma once
// The calculator's engine: evaluates an expression, or differentiates it with respect
// to a variable, into a result text in the calculator's number format, and keeps the
// last ten expressions with their variables. The window is the ui layer's.
#include <string>

#include "core/history_list.h"
#include "core/message_id.h"
#include "core/number_format.h"

namespace qv {

struct CalculatorState {
  std::string expression;                  // the expression buffer (200 characters)
  HistoryList history;                     // "EXPRESSION_" / "DERIVATIVE_", 10 entries
  NumberFormat format;
  bool busy = false;                       // set after a failed calculation
};

// The calculator's state (g_calculatorHistory and the buffer outlive the window).
CalculatorState& Calculator();

// What the calculator takes of the circuits (installed by the engine's start-up): the
// expression's definitions, parameters and braces expanded in the current circuit's
// context (the text stays as it is without one; an error is returned and its text put
// into the text), and the SEED option for the random functions.
struct CalculatorHooks {
  MessageId (*expandText)(std::string& text) = nullptr;
  int (*seedOption)() = nullptr;
};
CalculatorHooks& CalculatorHookTable();

// Computes in the current circuit's context (its definitions expanded, RND seeded from
// SEED, the previous seed restored afterwards): with a non-empty `variable` when differentiating, the derivative text,
// otherwise the value text (500 characters at most). A successful result puts the
// expression (with its variable) at the front of the history. An empty expression does
// nothing and returns 0 with an empty result. Differentiating with an empty variable
// fills it with the variable chosen.
MessageId CalculatorCompute(const std::string& expression, std::string& variable,
                            bool differentiate, std::string& result);

}  // namespace qv
