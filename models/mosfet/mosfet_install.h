#pragma once
// Installs the MOSFET models: the routines of the frame's table, the charge states, the
// accepted-point history, the instance temperature step and the non-convergence values.
namespace qv {

void InstallMosfetDevices();

}  // namespace qv
