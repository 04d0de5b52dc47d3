#pragma once
// Registration of the device kinds of the models folder with the solver: record sizes,
// destroy routines, branch numbering, set-up, load and AC load routines, the sampling
// breakpoints and the transient run's device services (point values, step limit, accept
// and restore of device histories, run-start reset). The application calls it once at
// start-up (and tests in their set-up); calling it again changes nothing.
namespace qv {

void InstallLinearDevices();

}  // namespace qv
