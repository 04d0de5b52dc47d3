#pragma once
// Instance records of the switches: the S switch (DeviceKind 24, VSWITCH model), the W
// switch (25, ISWITCH model) and the program's own switch part (19). A plain header: the
// compiler's builders fill these records, the device models load them.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

struct Inductor;

// Regions a switch load finds.
inline constexpr int kSwitchOn = 2, kSwitchOff = 3, kSwitchTransition = 8;

struct VoltageSwitch {
  DeviceInstance header;                 // header.model: the VSWITCH model
  std::int32_t p, m;                     // switched terminals
  std::int32_t controlPlus, controlMinus;
  std::int32_t region, previousRegion;
  double resistance;                     // the resistance the last load stamped
  double controlMidpoint;                // (VON + VOFF) / 2
  double logResistanceRatio;             // ln(RON / ROFF)
  double logMeanResistance;              // ln(sqrt(RON ROFF))
};

struct CurrentSwitch {
  DeviceInstance header;                 // header.model: the ISWITCH model
  std::int32_t p, m;
  DeviceInstance* controllingSource;     // the voltage source whose current controls
  std::int32_t controlBranch;            // that source's branch equation (set-up pass)
  std::int32_t region, previousRegion;
  double resistance;
  double controlMidpoint, logResistanceRatio, logMeanResistance;
};

// Control kinds of the switch part.
inline constexpr int kSwitchControlTime = 1, kSwitchControlVoltage = 2, kSwitchControlCurrent = 3;

struct Switch {
  DeviceInstance header;
  std::int32_t controlA, controlB;       // control nodes: the control is V(controlB) - V(controlA)
  Inductor* controlInductor;             // current control: the inductor across the control nodes
  std::int32_t p, m;                     // switched terminals
  std::int32_t controlKind;              // 1 time, 2 voltage, 3 current
  double x1, x2;                         // the limits of the on band
  double onConductance, offConductance;
  std::int32_t region, previousRegion;
  double resistance;                     // the resistance the last load stamped
};

}  // namespace qv
