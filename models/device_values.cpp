/*
 * Evaluates value expressions, measures their movement between passes, and holds the one hook
 * table through which other subsystems lend their services.
 */
#include "models/device_values.h"

#include <algorithm>
#include <cmath>

#include "expr/evaluator.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {

namespace {
DeviceModelHooks g_modelHooks;
}  // namespace

DeviceModelHooks& ModelHookTable() { return g_modelHooks; }

bool IsValueStepped(const double* value) {
  return g_modelHooks.isValueStepped && g_modelHooks.isValueStepped(value);
}

MessageId EvaluateDeviceExpression(const DeviceExpression& e, double* value) {
  // An empty holder succeeds and leaves value untouched, so the caller presets it.
  if (!e.expression) return 0;
  double result[2] = {0.0, 0.0};
  if (MessageId r = EvaluateExpression(*e.expression, result)) return r;
  *value = result[0];
  return 0;
}

void TestDeviceValueChange(DeviceInstance* device, int code, double value, double* previous) {
  // With RELTOL 0.001, a move from 1.0 to 1.002 exceeds the bound of 0.001002 and counts; the
  // 1e-20 lets 0 to 0 pass.
  double bound = Options().RELTOL * std::max(std::fabs(value), std::fabs(*previous)) + 1e-20;
  if (std::fabs(value - *previous) > bound) {
    ++Solver().g_nonConvergedCount;
    RecordNonConvergence(device, code, value);
  }
  *previous = value;
}

}  // namespace qv
