#pragma once
// What the post-build links need of the switches: the control of a current-controlled
// switch part and the field a W switch's controlling source goes in. Installed at start-up.
namespace qv {

void InstallControlledDeviceChecks();

}  // namespace qv
