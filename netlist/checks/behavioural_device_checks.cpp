/*
 * Supplies the post-build checks with small accessors that read behavioural source and lossy line
 * records, installed as function pointers in one shared hook table.
 */
#include "netlist/checks/behavioural_device_checks.h"

#include "devices/behavioural_source_records.h"
#include "devices/line_records.h"
#include "devices/model_records.h"
#include "models/lossy_lines.h"
#include "netlist/checks/post_build.h"

namespace qv {
namespace {

bool HasAcExpression(const DeviceInstance& device) {
  return reinterpret_cast<const FunctionSource&>(device).acValue.text != nullptr;
}

// Gives the address of the link, not the next line itself, so the caller can also set it. The
// device must be a lossy line, as the cast is unchecked.
DeviceInstance** NextLineOfModel(DeviceInstance& line) {
  return reinterpret_cast<DeviceInstance**>(&reinterpret_cast<LossyLine&>(line).nextOfModel);
}

DeviceInstance** FirstLineOfModel(ModelInstance& model) { return FirstLossyLineOf(model); }

// A value list too short to hold the flag counts as not lossless.
bool IsLosslessModel(const ModelInstance& model) {
  const std::vector<double>& values = model.working.values;
  return static_cast<std::size_t>(kLineLosslessFlag) < values.size() && values[kLineLosslessFlag] == 1.0;
}

}  // namespace

void InstallBehaviouralDeviceChecks() {
  PostBuildKindHooks& kinds = PostBuildKinds();
  kinds.hasAcExpression = HasAcExpression;
  kinds.nextLossyLine = NextLineOfModel;
  kinds.firstLossyLine = FirstLineOfModel;
  kinds.isLosslessModel = IsLosslessModel;
}

}  // namespace qv
