#pragma once
// Resistors and capacitors: instance records (DeviceKind 0 and 1), their set-up, load and
// AC load routines. Values may come from expressions evaluated on every pass and from a
// separate FREQ expression in AC; parameter stepping binds to workingValue.
#include <cstdint>

#include "core/message_id.h"
#include "models/device_values.h"
#include "solver/device_list.h"

namespace qv {

// Fields common to the value of a resistor, capacitor or inductor.
struct PassiveValue {
  double value;                 // as given on the part (ohms, farads, henries)
  DeviceExpression valueExpression;
  DeviceExpression freqExpression;  // AC value; used only when hasFreq is set
  std::int32_t hasFreq;
  double workingValue;          // the value in use; stepping binds here
  double effectiveValue;        // value of the current pass
  double previousEffective;     // value of the previous pass (change test)
  double temperatureFactor;     // 1 + tc1 dT + tc2 dT^2 (temperature update)
  double tc1, tc2;
  std::int32_t tc1Given, tc2Given;
};

struct Resistor {
  DeviceInstance header;
  std::int32_t p, m;
  PassiveValue v;
  std::int32_t noise;  // the resistor makes noise
};

struct Capacitor {
  DeviceInstance header;
  std::int32_t p, m;
  PassiveValue v;
  double initialVoltage;       // IC, used while g_loadFromSolution is 0
  std::int32_t stateNumber;    // 1-based charge state
  std::int32_t linear;         // no model, or VC1 = VC2 = 0
  double acceptedCurrent;      // current at the last accepted point (follows deviceCurrent)
};

// Model parameter indexes.
inline constexpr int kResR = 0, kResTc1 = 1, kResTc2 = 2, kResTce = 3;
inline constexpr int kCapC = 0, kCapVc1 = 1, kCapVc2 = 2, kCapTc1 = 3, kCapTc2 = 4;

MessageId SetUpResistors();
MessageId SetUpCapacitors();
MessageId LoadResistors();
MessageId LoadCapacitors();
MessageId LoadAcResistors(int powerPass);
MessageId LoadAcCapacitors(int powerPass);

// Working value = value for every capacitor, inductor and resistor.
void ResetPassiveWorkingValues();

// A model's working value (its table default when the slot is missing).
double ModelValue(const ModelInstance* model, int index, double fallback);

// Frees the expressions a passive value owns (destroy routines).
void FreePassiveValue(PassiveValue& v);

}  // namespace qv
