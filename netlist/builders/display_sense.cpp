/*
 * Finds the zero-volt source that measures the current of a display or switch part's pin. The
 * device kind picks the record type to cast to, and the pin number picks the sense field; no state
 * is kept. Both functions switch over the same nine kinds, so a kind added to one has to be added
 * to the other.
 */
#include "netlist/builders/display_sense.h"

#include "devices/display_records.h"

namespace qv {

bool IsSensedDisplayKind(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::TrafficLight: case DeviceKind::AnimatedMeter: case DeviceKind::AnalogBar:
    case DeviceKind::AnimatedRelay: case DeviceKind::AnalogLed: case DeviceKind::DcMotor:
    case DeviceKind::SpstSwitch: case DeviceKind::SpdtSwitch: case DeviceKind::DpstSwitch:
      return true;
    default:
      return false;
  }
}

// The kind is not checked against the device, so it must be the one the record was built as.
SpiceSource* DisplayPinSense(DeviceKind kind, DeviceInstance& device, int pin) {
  // The records start with their header, as every device record does.
  switch (kind) {
    case DeviceKind::TrafficLight:
      return pin >= 0 && pin < 3 ? reinterpret_cast<TrafficLight&>(device).sense[pin] : nullptr;
    case DeviceKind::AnimatedMeter: return pin == 0 ? reinterpret_cast<AnimatedMeter&>(device).sense : nullptr;
    case DeviceKind::AnalogBar: return pin == 0 ? reinterpret_cast<AnalogBar&>(device).sense : nullptr;
    case DeviceKind::AnalogLed: return pin == 0 ? reinterpret_cast<AnalogLed&>(device).sense : nullptr;
    case DeviceKind::DcMotor: return pin == 0 ? reinterpret_cast<DcMotor&>(device).sense : nullptr;
    case DeviceKind::SpstSwitch: return pin == 0 ? reinterpret_cast<SpstSwitch&>(device).sense : nullptr;
    case DeviceKind::AnimatedRelay: {
      auto& relay = reinterpret_cast<AnimatedRelay&>(device);
      // Pin 0 reads the contact current and pin 2 the coil current; pins 1 and 3 give null.
      return pin == 0 ? relay.contactSense : pin == 2 ? relay.coilSense : nullptr;
    }
    case DeviceKind::SpdtSwitch:
      return pin >= 0 && pin < 3 ? reinterpret_cast<SpdtSwitch&>(device).sense[pin] : nullptr;
    case DeviceKind::DpstSwitch: {
      // Poles from pin 0 and from pin 2.
      auto& s = reinterpret_cast<DpstSwitch&>(device);
      return pin == 0 ? s.sense[0] : pin == 2 ? s.sense[1] : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace qv
