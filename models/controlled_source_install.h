#pragma once
// Registration of the controlled sources (dependent and polynomial) and the switches with
// the solver and the temperature update. InstallLinearDevices calls it; calling it again
// changes nothing.
namespace qv {

void InstallControlledSourcesAndSwitches();

}  // namespace qv
