#pragma once
// Ending a time point on its last solve. A point of the time loop normally ends with a
// load pass at the solved voltages whose devices all pass their current tests; that pass
// is never solved. Where every device of the circuit can judge a solve from what its last
// load kept (its linearization and currents), the point may instead end on the solve, as
// the Berkeley iteration does: the unknowns moved by less than their tolerances and each
// device's currents, predicted at the solved voltages from its last linearization, agree
// with the currents it computed. The point then keeps the charges and currents of that
// last load.
#include "devices/device_list.h"

namespace qv {

// A device kind's test of the present solution against its instances' last load: true
// when every instance passes (no instance limited its voltages in that load, and the
// currents predicted at the solution agree with the computed ones within RELTOL and
// ABSTOL).
using SolvedPointTest = bool (*)();
void RegisterSolvedPointTest(DeviceKind kind, SolvedPointTest test);

// True when the present solution ends the time point without another load: every kind in
// the circuit is linear without tests of its own or has a test that passes, and every
// unknown moved by less than its tolerance since the previous solution.
bool SolvedPointConverged();

}  // namespace qv
