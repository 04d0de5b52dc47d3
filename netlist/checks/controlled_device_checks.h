#pragma once
// What the post-build checks need of the switches and the controlled sources: the control
// of a current-controlled switch part, the field a W switch's controlling source goes in,
// the voltage-defined branches of the dependent and polynomial sources (loop check) and
// the DC-conducting connections of all five kinds (DC path check). Installed at start-up.
namespace qv {

void InstallControlledDeviceChecks();

}  // namespace qv
