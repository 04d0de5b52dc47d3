#pragma once
#include <cmath>
// Helpers the linear device loads share: value expressions evaluated on every pass, the
// stepping test of a bound value, the floors against division by zero and the change
// test that keeps Newton iterating while an expression value moves.
#include <cstdint>

#include "core/message_id.h"
#include "devices/device_expression.h"
#include "devices/device_list.h"

namespace qv {

// Services of other subsystems the device models call through function pointers.
struct DeviceModelHooks {
  // True when an enabled stepping entry of the current analysis is bound to the value.
  bool (*isValueStepped)(const double* value) = nullptr;
  // The complex value of a user source at a time (transient) or frequency (AC).
  void (*userSourceValue)(DeviceInstance* source, double at, double value[2]) = nullptr;
  // The transfer analysis's node pair, and where the chosen source's AC magnitude goes.
  int transferNodes[2] = {-1, -1};
  double* transferMagnitude = nullptr;
};
DeviceModelHooks& ModelHookTable();

bool IsValueStepped(const double* value);

// Evaluates a device expression into value (real part); the evaluator's error otherwise.
MessageId EvaluateDeviceExpression(const DeviceExpression& e, double* value);

// A non-zero voltage smaller than 1e-50 in magnitude becomes 1e-50 with its sign. Inline:
// every load of a two-terminal device calls it.
inline double FloorSmallVoltage(double v) {
  if (v != 0.0 && std::fabs(v) < 1e-50) return std::copysign(1e-50, v);
  return v;
}

// |value - previous| > RELTOL * max(|value|, |previous|) + 1e-20 counts the pass as not
// converged and records the device; previous becomes value.
void TestDeviceValueChange(DeviceInstance* device, int code, double value, double* previous);

}  // namespace qv
