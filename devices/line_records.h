#pragma once
// Instance record of the lossless transmission line (DeviceKind 20) and its model
// parameter indexes. A plain header: the compiler's builders fill these records, the
// device models load them.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

// The waves a line has sent out, oldest first (owned by the line, kept by the models).
struct LineHistory;

// An instance value of the part's VALUE text and whether the text gave it.
struct LineInstanceValue {
  double value;
  std::int32_t given;
};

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
  LineInstanceValue values[4];  // Z0, TD, F, NL of the part's VALUE (kLineZo ... kLineNl)
  // Impedance and delay as the builder settled them from VALUE and model (a run's model
  // update restores the model's own values); 0: the model's working values stand.
  double zo, delay;
};

struct LossyLineState;  // constants, coefficients and histories of a run

// A lossy line: per-length R, L, G, C over a length LEN between port 1 (plus1, minus1)
// and port 2 (plus2, minus2), simulated by convolution over the accepted-time history.
struct LossyLine {
  DeviceInstance header;               // header.model: its TRN model; deviceCurrent: I1
  std::int32_t sequence;               // the list's count at allocation
  LineInstanceValue values[5];         // LEN, R, L, G, C of the part's VALUE
  std::int32_t plus1, minus1, plus2, minus2;
  std::int32_t branch1, branch2;       // port currents I1, I2
  LossyLine* nextOfModel;              // next line of the same model instance
  double v1Initial, v2Initial, i1Initial, i2Initial;  // taken at the first time step
  double input1, input2;               // convolution and delay terms of the two branches
  LossyLineState* state;               // owned (the model frees it); made by the set-up pass
  double port2Current;                 // kept while flag A is set
  ComplexValue acPort2Current;
};

// Model parameter indexes of TRN, and the hidden slot that marks a model instance used by
// a lossless line (1) or a lossy one (0).
inline constexpr int kLineZo = 0, kLineTd = 1, kLineF = 2, kLineNl = 3, kLineR = 4, kLineL = 5, kLineG = 6,
                     kLineC = 7, kLineLen = 8, kLineLosslessFlag = 9;

}  // namespace qv
