#pragma once
// The animated and display parts (LED, meter, bar, lamps, relay, motor, the interactive
// switches) carry their currents through zero-volt sources put in series with their pins
// when they are built. Expressions read such a part through its own record, and its pin
// currents are those sources' branch currents.
#include "devices/device_list.h"

namespace qv {

struct SpiceSource;

// True for the kinds whose records keep sense sources (41 to 49).
bool IsSensedDisplayKind(DeviceKind kind);

// The sense source in series with the part's pin (0-based), null when that pin has none.
SpiceSource* DisplayPinSense(DeviceKind kind, DeviceInstance& device, int pin);

}  // namespace qv
