#pragma once
// While a dynamic mode is on, the animated DC motors of the open schematics are drawn
// again every 10 ms, so a motor keeps turning at the speed of its operating point when
// the motors turn by the wall clock.

namespace qv {

// Starts the timer when a dynamic mode is on (it stops itself once the mode is off). The
// timer is the application's child named "motor timer".
void SyncMotorTimer();

}  // namespace qv
