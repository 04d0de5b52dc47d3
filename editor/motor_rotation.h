#pragma once
// The turning shaft of an animated DC motor. Between two drawings the shaft advances by
// dt x RPSPV x armature volts x 360 degrees; dt is the simulation time that passed
// between the run points shown, or, with the real-time clock chosen, the wall-clock time
// between the drawings (so a motor keeps turning at its operating point's speed while a
// dynamic mode repaints it).
#include "circuit/animation_states.h"

namespace qv {

// The clock the motors turn by: false (the default) the simulation time.
void SetMotorRealTime(bool realTime);

// A run point is shown: the armature volts and simulation time of that point. A new run
// (its number differs from the state's) starts the shaft's clock at time zero.
void ShowMotorRunPoint(DcMotorAnimationState& state, int run, double armatureVolts, double time);

// Advances the shaft to the clock's present reading (called as the motor is drawn);
// returns the angle in degrees, 0 to 360.
double AdvanceMotorShaft(DcMotorAnimationState& state);

}  // namespace qv
