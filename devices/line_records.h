#pragma once
// Instance record of the lossless transmission line (DeviceKind 20) and its model
// parameter indexes. A plain header: the compiler's builders fill these records, the
// device models load them.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

// The waves a line has sent out, oldest first (owned by the line, kept by the models).
struct LineHistory;

// Corner detection of the wave leaving one port.
struct LineSlopeTracker {
  double lastWave;
  double lastSlope;
  double lastCurvature;  // signed, at least 0.001 in magnitude
};

// Each port is ZO from plus to its internal node in series with a voltage source from
// the internal node to minus, whose value is the wave the other port sent TD earlier.
struct TransmissionLine {
  DeviceInstance header;  // header.model: the TRN model; deviceCurrent: port 1's current
  std::int32_t minus1, plus1, minus2, plus2, internal1, internal2;
  double td;                  // the model's delay, copied by every load pass
  double port2Current;        // kept while flag A is set
  LineSlopeTracker slope[2];  // port 1, port 2
  double delayedWave[2];      // [0] drives port 1's branch (wave of port 2), [1] port 2's
  std::int32_t branch1, branch2;
  LineHistory* history;       // owned; null until the first time point of a run
  ComplexValue acPort2Current;  // complex current of port 2's branch (AC power pass)
};

// Model parameter indexes of TRN.
inline constexpr int kLineZo = 0, kLineTd = 1;

}  // namespace qv
