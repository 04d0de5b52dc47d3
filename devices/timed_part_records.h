#pragma once
// Instance records of the sample-and-hold (DeviceKind 37) and the timer (50): behavioural
// parts whose outputs change only at chosen instants. A plain header: the compiler's
// builders fill these records, the device models load them.
#include <cstdint>

#include "devices/device_expression.h"
#include "devices/source_records.h"
#include "devices/device_list.h"

namespace qv {

// An output voltage holding the input expression's value taken at the sampling instants,
// or following it while the control expression is non-zero (track mode).
struct SampleAndHold {
  DeviceInstance header;  // flags A and B: keep deviceCurrent and generatedPower
  std::int32_t plus, minus, branch;
  DeviceExpression input;    // sampled value (owned)
  DeviceExpression control;  // with tokens: track mode instead of periodic sampling (owned)
  double period;             // seconds between samples
  double held;               // value of the output
  double heldBackup;         // held at the last accepted time point
};

// An event counter and stopwatch: each rising pass of INPUTEXPR through 1 counts and
// restarts the stopwatch. Its outputs are three DC voltage sources the compiler builds
// on the output pins; the timer sets their values.
struct Timer {
  DeviceInstance header;
  std::int32_t elapsedPin, countPin, startTimePin, resetPin;
  SpiceSource* elapsedSource;    // (time - start time) x ELAPSED_SCALE
  SpiceSource* countSource;      // the count
  SpiceSource* startTimeSource;  // time of the last trigger
  DeviceExpression input;        // INPUTEXPR (owned)
  double count;
  std::int32_t armed;            // a trigger has been counted and INPUTEXPR has not fallen yet
  double elapsedScale, increment, initial, minimum, maximum;  // ELAPSED_SCALE INCREMENT INITIAL MIN MAX
};

}  // namespace qv
