#pragma once
// The device-expression step of a compile: the expression texts the builders left in
// their devices' holders are compiled in place, after every device exists (an expression
// may read any node or device). A holder whose expression is a single constant becomes a
// plain value; the others are evaluated by the loads, and their kinds are noted as
// changing during a run.
#include <array>
#include <vector>

#include "core/message_id.h"
#include "devices/device_expression.h"
#include "devices/device_list.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;
struct CompiledExpression;

// Per device kind: some device of the kind has an expression that changes during a run.
struct DeviceExpressionState {
  std::array<int, kDeviceKindCount> changesDuringRun{};
  // The compile of the device expressions ended well and stored every resistor's,
  // capacitor's and inductor's value as its nominal and working value.
  bool passiveValuesStored = false;
};
DeviceExpressionState& DeviceExpressionFlags();

// The device expressions of the last compile that stay expressions during a run, in
// compile order: the circuit's part of a run's expression list (random values, running
// functions). The devices own them, so the list is forgotten whenever they are freed.
const std::vector<CompiledExpression*>& CompiledDeviceExpressions();
void ForgetCompiledDeviceExpressions();

// What compiling one holder gave.
struct CompiledHolder {
  bool compiled = false;     // the holder had a text and compiled
  bool constant = false;     // the expression is one number
  double value = 0.0;        // that number
};

// Compiles the holder's text with the part's scope for the current analysis kind. A
// failure is reported with the part and gives 15055; a holder without text gives 0 and
// stays empty.
MessageId CompilePartExpression(const CircuitElement* part, DeviceExpression& holder, CompiledHolder& out);

// Compiles a copy of the holder's text as CompilePartExpression does, to report its
// errors, and throws the result away (the holder is left as it is).
MessageId CheckPartExpression(const CircuitElement* part, const DeviceExpression& holder);

// A step for the expressions of device kinds whose builders live elsewhere; run after
// the built-in kinds, in the order added (a step added twice runs once).
using DeviceExpressionStep = MessageId (*)(CompileDocument& document);
void AddDeviceExpressionStep(DeviceExpressionStep step);

// The pipeline step: the first error is returned.
MessageId CompileDeviceExpressions(CompileDocument& document);

}  // namespace qv
