#pragma once
// Registration of the linear device kinds with the solver: record sizes, destroy
// routines, branch numbering, set-up, load and AC load routines. The application calls
// it once at start-up (and tests in their set-up); calling it again changes nothing.
namespace qv {

void InstallLinearDevices();

}  // namespace qv
