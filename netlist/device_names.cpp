#include "netlist/device_names.h"

#include <string>

#include "devices/device_list.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"

namespace qv {

std::string_view ScopedPartNameOfDevice(const DeviceInstance* device) {
  static std::string name;
  const CircuitElement* part = device ? device->part : nullptr;
  // A macro model's device is named by the part it was built for.
  if (device && !part) part = DeviceOwnerPart(*device);
  name = part ? GetScopedPartName(Expansion().g_currentCircuitDoc, part) : std::string();
  return name;
}

}  // namespace qv
