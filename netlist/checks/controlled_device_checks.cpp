#include "netlist/checks/controlled_device_checks.h"

#include <vector>

#include "devices/controlled_source_records.h"
#include "devices/switch_records.h"
#include "netlist/checks/dc_path.h"
#include "netlist/checks/post_build.h"

namespace qv {
namespace {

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
    const CircuitElement* part = s->header.part;
    if (DependentHasVoltageOutput(s->electricalType)) branches.push_back({s->outputPlus, s->outputMinus, part});
    if (DependentHasSenseBranch(s->electricalType)) branches.push_back({s->controlPlus, s->controlMinus, part});
  }
  for (const PolySource* s : Devices<PolySource>(DeviceKind::PolySource))
    if (PolyHasVoltageOutput(s->electricalType))
      branches.push_back({s->p, s->m, s->header.part});
}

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
    if (DependentHasVoltageOutput(s->electricalType)) edges.Edge(s->outputPlus, s->outputMinus);
    if (DependentHasSenseBranch(s->electricalType)) edges.Edge(s->controlPlus, s->controlMinus);
  }
}

}  // namespace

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
