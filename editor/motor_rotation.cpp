#include "editor/motor_rotation.h"

#include <cmath>

#include "core/clock_text.h"
#include "core/state_registry.h"

namespace qv {
namespace {

bool g_realTime = false;
void ResetClock() { g_realTime = false; }
const bool g_registered = RegisterStateReset(&ResetClock);

double Wrapped(double degrees) {
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360.0 : a;
}

}  // namespace

void SetMotorRealTime(bool realTime) { g_realTime = realTime; }

void ShowMotorRunPoint(DcMotorAnimationState& state, int run, double armatureVolts, double time) {
  if (state.run != run) {
    state.run = run;
    if (!g_realTime) {  // the run's time starts at zero
      state.realTimeClock = false;
      state.lastTime = 0.0;
    }
  }
  state.velocity = armatureVolts;
  state.runTime = time;
}

double AdvanceMotorShaft(DcMotorAnimationState& state) {
  const double now = g_realTime ? SecondsClock() : state.runTime;
  if (state.realTimeClock != g_realTime) {
    // The other clock's readings mean nothing here: count from now.
    state.realTimeClock = g_realTime;
    state.lastTime = now;
  }
  double dt = now - state.lastTime;
  if (dt < 0) dt = now;  // a stepped run's next branch starts its time again at zero
  state.angle = Wrapped(state.angle + dt * state.rpspv * state.velocity * 360.0);
  state.lastTime = now;
  return state.angle;
}

}  // namespace qv
