/*
 * Supplies what the post-build circuit checks need to know about switches and controlled sources:
 * how a switch is controlled, which branches fix a voltage, and which node pairs conduct at DC.
 * InstallControlledDeviceChecks stores the functions in the hook tables, and the checks call them
 * later. The collectors walk the device lists at that moment, so the records must be built by
 * then. Nothing is kept here between calls.
 */
#include "netlist/controlled_device_checks.h"

#include <vector>

#include "models/controlled_source_records.h"
#include "models/switch_records.h"
#include "netlist/dc_path.h"
#include "netlist/post_build.h"

namespace qv {
namespace {

// Together with HasSenseBranch this sorts the source types: VofV has only the output branch, IofI
// only the sense branch and VofI both, so one VofI source yields two entries in each collector
// below.
bool HasVoltageOutput(const DependentSource* s) {
  return s->electricalType == kTypeVofV || s->electricalType == kTypeVofI;
}
// IofI and VofI sense their control current in a zero-volt branch of their own.
bool HasSenseBranch(const DependentSource* s) {
  return s->electricalType == kTypeIofI || s->electricalType == kTypeVofI;
}

// The cast is unchecked, so the device must come from the Switch list. The inductor slot is handed
// over by address, which lets the caller change the record itself.
PostBuildKindHooks::SwitchControl ControlOfSwitch(DeviceInstance& device) {
  auto* s = reinterpret_cast<Switch*>(&device);
  return {s->controlKind, s->controlA, s->controlB, &s->controlInductor};
}

DeviceInstance** SourceOfCurrentSwitch(DeviceInstance& device) {
  return &reinterpret_cast<CurrentSwitch*>(&device)->controllingSource;
}

// The dependent sources' voltage outputs and sense branches, then the outputs of the
// polynomial E and H sources, which take their place in the check's order after them.
void CollectControlledSourceBranches(std::vector<VoltageBranch>& branches) {
  for (const DependentSource* s : Devices<DependentSource>(DeviceKind::DependentSource)) {
    if (HasVoltageOutput(s)) branches.push_back({s->outputPlus, s->outputMinus, s->header.part});
    if (HasSenseBranch(s)) branches.push_back({s->controlPlus, s->controlMinus, s->header.part});
  }
  for (const PolySource* s : Devices<PolySource>(DeviceKind::PolySource))
    if (s->electricalType == kTypeEVofV || s->electricalType == kTypeHVofI)
      branches.push_back({s->p, s->m, s->header.part});
}

// Works for a record type with node fields p and m; Record must match what the kind's list holds.
template <class Record>
void AddSwitchedEdges(DeviceKind kind, DcPathEdges& edges) {
  for (const Record* s : Devices<Record>(kind)) edges.Edge(s->p, s->m);
}
void SwitchEdges(DcPathEdges& edges) { AddSwitchedEdges<Switch>(DeviceKind::Switch, edges); }
void VoltageSwitchEdges(DcPathEdges& edges) { AddSwitchedEdges<VoltageSwitch>(DeviceKind::VoltageSwitch, edges); }
void CurrentSwitchEdges(DcPathEdges& edges) { AddSwitchedEdges<CurrentSwitch>(DeviceKind::CurrentSwitch, edges); }
// A polynomial source joins its output nodes whatever its type.
void PolySourceEdges(DcPathEdges& edges) { AddSwitchedEdges<PolySource>(DeviceKind::PolySource, edges); }

void DependentSourceEdges(DcPathEdges& edges) {
  for (const DependentSource* s : Devices<DependentSource>(DeviceKind::DependentSource)) {
    if (HasVoltageOutput(s)) edges.Edge(s->outputPlus, s->outputMinus);
    if (HasSenseBranch(s)) edges.Edge(s->controlPlus, s->controlMinus);
  }
}

}  // namespace

// PolySource gets no voltage branch collector of its own, because the one set for DependentSource
// covers both lists. Registering another would enter the E and H outputs twice.
void InstallControlledDeviceChecks() {
  PostBuildKindHooks& kinds = PostBuildKinds();
  kinds.switchControl = ControlOfSwitch;
  kinds.currentSwitchSource = SourceOfCurrentSwitch;
  SetVoltageBranchCollector(DeviceKind::DependentSource, CollectControlledSourceBranches);
  SetDcPathEdgeCollector(DeviceKind::Switch, SwitchEdges);
  SetDcPathEdgeCollector(DeviceKind::VoltageSwitch, VoltageSwitchEdges);
  SetDcPathEdgeCollector(DeviceKind::CurrentSwitch, CurrentSwitchEdges);
  SetDcPathEdgeCollector(DeviceKind::DependentSource, DependentSourceEdges);
  SetDcPathEdgeCollector(DeviceKind::PolySource, PolySourceEdges);
}

}  // namespace qv
