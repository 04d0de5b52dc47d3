#pragma once
// While a dynamic mode is on, the animated DC motors of the open schematics are drawn
// again every 10 ms, so a motor keeps turning at the speed of its operating point when
// the motors turn by the wall clock.

class QTimer;

namespace qv {

// Starts the timer when a dynamic mode is on (it stops itself once the mode is off).
void SyncMotorTimer();
// The timer (tests: whether it runs); null before the first dynamic mode.
const QTimer* MotorTimer();

}  // namespace qv
