/*
 * Puts two switch accessors into the shared post-build hook table, so the linking code can reach
 * switch fields without knowing the records.
 */
#include "netlist/checks/controlled_device_checks.h"

#include "devices/switch_records.h"
#include "netlist/checks/post_build.h"

namespace qv {
namespace {

// The kind and both controls are returned by value, but the inductor as an address the caller can
// fill.
PostBuildKindHooks::SwitchControl ControlOfSwitch(DeviceInstance& device) {
  auto* s = reinterpret_cast<Switch*>(&device);
  return {s->controlKind, s->controlA, s->controlB, &s->controlInductor};
}

DeviceInstance** SourceOfCurrentSwitch(DeviceInstance& device) {
  return &reinterpret_cast<CurrentSwitch*>(&device)->controllingSource;
}

}  // namespace

void InstallControlledDeviceChecks() {
  PostBuildKindHooks& kinds = PostBuildKinds();
  kinds.switchControl = ControlOfSwitch;
  kinds.currentSwitchSource = SourceOfCurrentSwitch;
}

}  // namespace qv
