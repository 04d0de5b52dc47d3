// Timers: a trigger counts once per rising pass of INPUTEXPR through 0.99999 and re-arms
// when it falls to 1e-6; the reset pin puts the count back to INITIAL.
#include "models/timers.h"

#include <algorithm>

#include "models/device_values.h"
#include "models/sample_holds.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

// Counts trigger events and measures time since the last one, passing both on as source values.
// UpdateTimers detects triggers and stores their time in the start-time source, from which
// LoadTimers computes the elapsed time on later passes.
constexpr double kTriggerLevel = 0.99999;
constexpr double kRearmLevel = 1e-6;
constexpr double kResetLevel = 0.9999999;

double StartTime(const Timer* timer) {
  return timer->startTimeSource ? timer->startTimeSource->value : Transient().g_startTime;
}

void RestartCount(Timer* timer) {
  timer->count = timer->initial;
  SetSourceValue(timer->countSource, timer->initial);
}

}  // namespace

MessageId LoadTimers() {
  const double t = Solver().g_time;
  for (Timer* timer : Devices<Timer>(DeviceKind::Timer)) {
    if (timer->input.tokenCount > 0) {
      double ignored = 0.0;
      // The value is dropped; only an error matters, since UpdateTimers cannot return one.
      if (MessageId r = EvaluateDeviceExpression(timer->input, &ignored)) return r;
    }
    SetSourceValue(timer->elapsedSource, (t - StartTime(timer)) * timer->elapsedScale);
  }
  return 0;
}

void UpdateTimers() {
  const SolverState& s = Solver();
  for (Timer* timer : Devices<Timer>(DeviceKind::Timer)) {
    double a = 0.0;
    const bool valid = timer->input.tokenCount > 0 && EvaluateDeviceExpression(timer->input, &a) == 0;
    if (valid) {
      // While armed is 1 further triggers are ignored: inputs 1, 0.5, 1 count once, but 1, 0, 1
      // count twice.
      if (!timer->armed && a >= kTriggerLevel) {
        timer->armed = 1;
        SetSourceValue(timer->startTimeSource, s.g_time);
        // Count 9 with increment 3 and maximum 10 stops at 10; the minimum bounds negative
        // increments.
        timer->count = std::max(std::min(timer->count + timer->increment, timer->maximum), timer->minimum);
        SetSourceValue(timer->countSource, timer->count);
      }
      if (a <= kRearmLevel) timer->armed = 0;
    }
    // Tested after the trigger, so the reset wins when both fall on one point.
    if (s.g_solution[timer->resetPin] >= kResetLevel) {
      RestartCount(timer);
      SetSourceValue(timer->elapsedSource, 0.0);
    }
  }
}

void ResetTimers() {
  for (Timer* timer : Devices<Timer>(DeviceKind::Timer)) {
    SetSourceValue(timer->startTimeSource, Transient().g_startTime);
    RestartCount(timer);
    SetSourceValue(timer->elapsedSource, 0.0);
    timer->armed = 0;
  }
}

void DestroyTimer(DeviceInstance* instance) { FreeOwnedExpression(reinterpret_cast<Timer*>(instance)->input); }

}  // namespace qv
