#pragma once
// Installs the linear devices' routines that apply initial conditions at a transient run's
// start (an .IC inductor current; capacitor and inductor states from the solution).

namespace qv {

void InstallInitialStateRoutines();

}  // namespace qv
