#include "netlist/device_names.h"

#include <string>

#include "devices/device_list.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"

namespace qv {

std::string_view ScopedPartNameOfDevice(const DeviceInstance* device) {
  static std::string name;
  name = device ? GetScopedPartName(Expansion().g_currentCircuitDoc, device->part) : std::string();
  return name;
}

}  // namespace qv
