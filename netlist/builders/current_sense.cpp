#include "netlist/builders/current_sense.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "circuit/circuit_element.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "expr/run_data.h"
#include "netlist/builders/device_instance.h"

namespace qv {
namespace {

constexpr int kSenseSourceType = 30;  // a SPICE voltage source

struct SenseState {
  bool open = false, insert = false;
  std::vector<std::pair<const DeviceInstance*, SpiceSource*>> sources;  // by the part's device
};
SenseState g_sense;

// The node fields of the part's first pin: the pin and, where the part has no series
// resistance, the internal node that is the pin itself. Null fields for a kind without a
// sense source.
struct PinFields {
  std::int32_t* pin = nullptr;
  std::int32_t* same = nullptr;  // moves with the pin when it is on the same node
};
PinFields FirstPinFields(DeviceInstance& device, int kind) {
  switch (static_cast<DeviceKind>(kind)) {
    case DeviceKind::Diode: {
      auto& d = reinterpret_cast<Diode&>(device);
      return {&d.anode, &d.internalAnode};
    }
    case DeviceKind::Capacitor:
      return {&reinterpret_cast<Capacitor&>(device).p, nullptr};
    case DeviceKind::Switch:
      return {&reinterpret_cast<Switch&>(device).p, nullptr};
    case DeviceKind::VoltageSwitch:
      return {&reinterpret_cast<VoltageSwitch&>(device).p, nullptr};
    case DeviceKind::CurrentSwitch:
      return {&reinterpret_cast<CurrentSwitch&>(device).p, nullptr};
    default:
      break;
  }
  return {};
}

// A 0 V source from the pin's node to a new node that the pin moves to; null when it
// cannot be made.
SpiceSource* InsertSenseSource(DeviceInstance& device, const PinFields& fields) {
  const int pinNode = *fields.pin;
  const DeviceListMark mark = MarkDeviceLists();
  const int node = NewInternalNode();
  MessageId error = kMsgOk;
  SpiceSource* source = node > 0 ? NewVoltageSource(pinNode, node, kSenseSourceType, 0.0, error) : nullptr;
  if (!source) return nullptr;
  if (device.part) {
    OwnDevicesSince(mark, *device.part);
    NameInternalNode(*device.part, "_Sense", node);
  }
  if (fields.same && *fields.same == pinNode) *fields.same = node;
  *fields.pin = node;
  return source;
}

}  // namespace

void OpenCurrentSense(bool insert) {
  g_sense.open = true;
  g_sense.insert = insert;
}

void CloseCurrentSense() { g_sense.open = g_sense.insert = false; }

void ForgetCurrentSenses() { std::vector<std::pair<const DeviceInstance*, SpiceSource*>>().swap(g_sense.sources); }

int SenseCurrentOfPart(ExprPart& part) {
  auto* device = static_cast<DeviceInstance*>(part.device);
  if (!g_sense.open || !device) return -1;
  for (const auto& [sensed, source] : g_sense.sources)
    if (sensed == device) return g_sense.insert ? 0 : source->branch;
  const PinFields fields = FirstPinFields(*device, part.deviceKind);
  // Only a pin that is still on the part's first node (no builder moved it).
  if (!g_sense.insert || !fields.pin || *fields.pin != part.nodes[0]) return -1;
  SpiceSource* source = InsertSenseSource(*device, fields);
  if (!source) return -1;
  g_sense.sources.emplace_back(device, source);
  return 0;
}

}  // namespace qv
