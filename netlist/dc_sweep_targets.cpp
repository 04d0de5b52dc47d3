#include "netlist/dc_sweep_targets.h"

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/text_utils.h"
#include "devices/source_records.h"
#include "solver/dc_sweep.h"
#include "devices/device_list.h"

namespace qv {

double* FindDcSweepSource(const char* partName) {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (!s->header.part) continue;
    if (EqualNoCase(GetAttributeValue(s->header.part, kAttrPart), partName)) return &s->parameters[kParamDc];
  }
  return nullptr;
}

void InstallDcSweepTargets() {
  DcSweepHookTable().findSource = [](const std::string& name) { return FindDcSweepSource(name.c_str()); };
}

}  // namespace qv
