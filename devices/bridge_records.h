#pragma once
// The two devices that carry a node value across the analog/digital boundary: the
// analog-to-digital bridge (a voltage read against a table of ranges becomes a digital
// state) and the digital-to-analog bridge (a digital state becomes two resistances toward
// a low and a high rail). Plain records carved by the device lists.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

struct Resistor;

inline constexpr int kBridgeStateCount = 20;

// One range of the analog-to-digital table: voltages low <= v < high give the state.
struct AtodStateEntry {
  char name;
  double low, high;
};

struct AtodBridge {
  DeviceInstance header;
  std::int32_t digitalNode;
  std::int32_t plus, minus;         // analog input nodes
  std::int32_t present, lastApplied;
  std::int32_t count;               // table entries in use
  std::int32_t hazard;              // a hazard warning is out until a range holds v again
  char outsideName;                 // the state outside every range, 0 for none
  AtodStateEntry entries[kBridgeStateCount];
};

// One state of the digital-to-analog table: its switching time and the resistances it
// settles to.
struct DtoaStateEntry {
  char name;
  double switchTime, toLow, toHigh;
};

struct DtoaBridge {
  DeviceInstance header;
  std::int32_t digitalNode;
  std::int32_t output, low, high;   // analog nodes: the driven node and the two rails
  Resistor* toLow;                  // output to low rail
  Resistor* toHigh;                 // output to high rail
  std::int32_t present, lastApplied;
  std::int32_t count;
  double switchTime;                // of the running transition (at least 1e-11 s)
  double start;                     // the running transition's start time
  double oldLow, oldHigh, newLow, newHigh;
  DtoaStateEntry entries[kBridgeStateCount];
};

}  // namespace qv
