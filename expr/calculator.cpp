/*
 * Evaluates or differentiates the expression typed into the calculator and keeps the calculator's
 * state and history. CalculatorCompute expands the text through a hook, hands it to the evaluator
 * or to Differentiate, and returns the answer or the error text in the same result string. During
 * that time the messages go to a capture buffer and the random generator runs on its own seed;
 * both are put back afterwards.
 */
#include "expr/calculator.h"

#include "core/message_hooks.h"
#include "core/message_record.h"
#include "core/number_text.h"
#include "core/state_registry.h"
#include "expr/compiled_expression.h"
#include "expr/derivative.h"
#include "expr/math_errors.h"
#include "expr/text_expression.h"

namespace qv {

namespace {

void InitCalculator(CalculatorState& state) {
  state = CalculatorState{};
  state.history.Init(10, "EXPRESSION_", "DERIVATIVE_", true);
}

// The reset goes through Calculator(), whose state is created on first use, so the order of static
// initialisation doesn't matter.
const bool g_registered = RegisterStateReset([] { InitCalculator(Calculator()); });

// While the calculator computes, the messages of its failures are kept for its result box.
bool g_capturing = false;
std::string g_capturedText;

// Takes the calculator's messages for the time it computes; the previous destination
// comes back after.
class CapturedMessages {
 public:
  CapturedMessages() : saved_(MessageDestinationHooks().calculatorResult) {
    g_capturing = true;
    g_capturedText.clear();
    MessageDestinationHooks().calculatorResult = {[] { return g_capturing; }, [](const MessageRecord& record) {
      // The first message with text is kept and later ones are dropped.
      if (g_capturedText.empty()) g_capturedText = record.text;
    }};
  }
  ~CapturedMessages() {
    g_capturing = false;
    MessageDestinationHooks().calculatorResult = saved_;
  }

 private:
  MessageDestination saved_;
};

}  // namespace

CalculatorHooks& CalculatorHookTable() {
  static CalculatorHooks hooks;
  return hooks;
}

CalculatorState& Calculator() {
  static CalculatorState state = [] {
    CalculatorState s;
    InitCalculator(s);
    return s;
  }();
  return state;
}

MessageId CalculatorCompute(const std::string& expression, std::string& variable,
                            bool differentiate, std::string& result) {
  CalculatorState& calc = Calculator();
  result.clear();
  std::string text = expression.substr(0, 200);
  // Blank input is no error: the result is empty, and the last expression and the history stay as
  // they were.
  if (text.find_first_not_of(' ') == std::string::npos) return kMsgOk;
  calc.expression = text;
  ResetMathErrors();
  std::string trimmed = variable.substr(0, 100);
  std::size_t a = trimmed.find_first_not_of(' '), b = trimmed.find_last_not_of(' ');
  trimmed = a == std::string::npos ? std::string() : trimmed.substr(a, b - a + 1);
  // RND repeats its values with a positive SEED; the program's sequence goes on after.
  const CalculatorHooks& hooks = CalculatorHookTable();
  // Without a hook the seed is 0. The returned seed is needed to resume the sequence below.
  const std::uint32_t previousSeed = SeedRandom(hooks.seedOption ? hooks.seedOption() : 0);
  std::string expanded = text;
  CapturedMessages captured;
  MessageId r = hooks.expandText ? hooks.expandText(expanded) : kMsgOk;
  if (r != kMsgOk) {
    // On failure the result is whatever the hook left in the text.
    result = expanded;
  } else if (differentiate) {
    r = Differentiate(expanded, trimmed, result);
    variable = trimmed;
  } else {
    r = EvaluateTextExpressions(nullptr, calc.format, result, 500, expanded.c_str(), 0,
                                kResultKindDefault);
  }
  SetRandomSeed(previousSeed);
  // The captured message is used only when the failing step gave no text of its own.
  if (r != kMsgOk && result.empty()) result = g_capturedText;
  calc.busy = r != kMsgOk;
  // The history takes the text as typed, not the expanded one, and only after success.
  if (r == kMsgOk) calc.history.Add(text, 0, differentiate ? trimmed : std::string());
  return r;
}

}  // namespace qv
