#include "netlist/builders/current_sense.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "circuit/circuit_element.h"
#include "devices/bsim4_records.h"
#include "devices/ekv_records.h"
#include "devices/igbt_records.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "expr/run_data.h"
#include "netlist/builders/device_instance.h"
#include "netlist/builders/display_sense.h"

namespace qv {
namespace {

constexpr int kSenseSourceType = 30;  // a SPICE voltage source

struct SensedPin {
  const DeviceInstance* device;
  int pin;
  SpiceSource* source;
};

struct SenseState {
  bool open = false, insert = false;
  std::vector<SensedPin> sources;
};
SenseState g_sense;

// The node fields of a pin of the part: the pin and, where the part has no series
// resistance (or body or gate network) there, the internal nodes that are the pin itself.
// Null fields for a kind or pin without a sense source.
struct PinFields {
  std::int32_t* pin = nullptr;
  std::int32_t* same[3] = {nullptr, nullptr, nullptr};  // move with the pin when on its node
};
// The first pin (field p) of a two-terminal record.
template <class Record>
PinFields FirstOfTwoPins(DeviceInstance& device, int pin) {
  return pin == 0 ? PinFields{&reinterpret_cast<Record&>(device).p, {}} : PinFields{};
}

// The fields of pin `pin` among the part's pins, in pin order; none past the last.
PinFields PinAt(int pin, std::initializer_list<PinFields> pins) {
  return pin >= 0 && pin < static_cast<int>(pins.size()) ? pins.begin()[pin] : PinFields{};
}

PinFields FieldsOfPin(DeviceInstance& device, int kind, int pin) {
  switch (static_cast<DeviceKind>(kind)) {
    case DeviceKind::Diode: {
      auto& d = reinterpret_cast<Diode&>(device);
      return PinAt(pin, {{&d.anode, {&d.internalAnode}}});
    }
    case DeviceKind::Capacitor:
      return FirstOfTwoPins<Capacitor>(device, pin);
    case DeviceKind::Switch:
      return FirstOfTwoPins<Switch>(device, pin);
    case DeviceKind::VoltageSwitch:
      return FirstOfTwoPins<VoltageSwitch>(device, pin);
    case DeviceKind::CurrentSwitch:
      return FirstOfTwoPins<CurrentSwitch>(device, pin);
    case DeviceKind::Bjt: {
      // Pins collector, base, emitter, substrate.
      auto& q = reinterpret_cast<Bjt&>(device);
      return PinAt(pin, {{&q.collector, {&q.collectorInternal}},
                         {&q.base, {&q.baseInternal}},
                         {&q.emitter, {&q.emitterInternal}},
                         {&q.substrate, {}}});
    }
    case DeviceKind::Mosfet: {
      // Pins drain, gate, source, bulk.
      auto& m = reinterpret_cast<Mosfet&>(device);
      return PinAt(pin, {{&m.drainNode, {&m.drainPrimeNode}},
                         {&m.gateNode, {&m.gatePrimeNode}},
                         {&m.sourceNode, {&m.sourcePrimeNode}},
                         {&m.bulkNode, {&m.bulkPrimeNode}}});
    }
    case DeviceKind::EkvMosfet: {
      auto& m = reinterpret_cast<EkvMosfet&>(device);
      return PinAt(pin, {{&m.drainNode, {&m.drainNodePrime}},
                         {&m.gateNode, {&m.gateNodePrime}},
                         {&m.sourceNode, {&m.sourceNodePrime}},
                         {&m.bulkNode, {&m.bulkNodePrime}}});
    }
    case DeviceKind::Bsim4Mosfet: {
      // The gate network's two inner nodes and the body network's three are the pin's own
      // node where the instance has no such network.
      auto& m = reinterpret_cast<Bsim4Mosfet&>(device);
      return PinAt(pin, {{&m.drainNode, {&m.drainNodePrime}},
                         {&m.gateNode, {&m.gateNodePrime, &m.gateNodeMid}},
                         {&m.sourceNode, {&m.sourceNodePrime}},
                         {&m.bulkNode, {&m.bulkNodePrime, &m.drainBulkNode, &m.sourceBulkNode}}});
    }
    case DeviceKind::Jfet:
    case DeviceKind::GaasFet: {
      // Pins drain, gate, source.
      auto& f = reinterpret_cast<JunctionFet&>(device);
      return PinAt(pin, {{&f.drain, {&f.drainInternal}}, {&f.gate, {&f.gateInternal}}, {&f.source, {&f.sourceInternal}}});
    }
    case DeviceKind::Igbt: {
      // Pins collector, gate, emitter (the base and anode are inner nodes of their own).
      auto& z = reinterpret_cast<Igbt&>(device);
      return PinAt(pin, {{&z.collector, {}}, {&z.gate, {}}, {&z.emitter, {}}});
    }
    default:
      return {};
  }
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
  for (std::int32_t* same : fields.same)
    if (same && *same == pinNode) *same = node;
  *fields.pin = node;
  return source;
}

}  // namespace

void OpenCurrentSense(bool insert) {
  g_sense.open = true;
  g_sense.insert = insert;
}

void CloseCurrentSense() { g_sense.open = g_sense.insert = false; }

void ForgetCurrentSenses() { std::vector<SensedPin>().swap(g_sense.sources); }

int SenseCurrentOfPart(ExprPart& part, int pin) {
  auto* device = static_cast<DeviceInstance*>(part.device);
  if (!device || pin < 0 || pin > 3) return -1;
  // A display part's sense sources were built with it: numbered with every source.
  if (const auto kind = static_cast<DeviceKind>(part.deviceKind); IsSensedDisplayKind(kind)) {
    const SpiceSource* source = DisplayPinSense(kind, *device, pin);
    return !source ? -1 : g_sense.insert ? 0 : source->branch;
  }
  if (!g_sense.open) return -1;
  for (const SensedPin& sensed : g_sense.sources)
    if (sensed.device == device && sensed.pin == pin) return g_sense.insert ? 0 : sensed.source->branch;
  const PinFields fields = FieldsOfPin(*device, part.deviceKind, pin);
  // Only a pin that is still on the part's node (no builder moved it).
  if (!g_sense.insert || !fields.pin || *fields.pin != part.nodes[pin]) return -1;
  SpiceSource* source = InsertSenseSource(*device, fields);
  if (!source) return -1;
  g_sense.sources.push_back(SensedPin{device, pin, source});
  return 0;
}

}  // namespace qv
