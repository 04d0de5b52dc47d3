#pragma once
// Instance records of the animated and display parts (DeviceKinds 35, 36, 41 to 49): the
// devices that show circuit values on the schematic during a run. They stamp nothing
// themselves; the ordinary devices the compiler builds with them (zero-volt sources that
// sense currents, resistors, an inductor, a current-controlled switch, a controlled
// source) give them their electrical behaviour, and the records keep those devices so
// that their currents can be read. A plain header: the builders fill the records.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

struct CurrentSwitch;
struct DependentSource;
struct Diode;
struct Inductor;
struct Resistor;
struct SpiceSource;

// An analog LED: a diode with a current-sense source in series, made from the forward
// voltage and current of its COLOR.
struct AnalogLed {
  DeviceInstance header;
  std::int32_t anode, cathode;   // pins 0 and 1
  double turnOnVoltage;          // the COLOR voltage x 1.001
  double onCurrent;              // the COLOR current
  Resistor* groundResistors[2];  // R_NODE_GND from each pin to ground
  SpiceSource* sense;            // from the anode to the diode
  Diode* diode;
};

// A voltmeter or ammeter: a current-sense source in series with its input resistance.
struct AnimatedMeter {
  DeviceInstance header;
  std::int32_t plus, minus;      // pins 0 and 1
  double low, high;              // the scale's ends (LOW, HIGH)
  SpiceSource* sense;
};

struct TrafficLight {
  DeviceInstance header;
  std::int32_t lamps[3];         // red, yellow, green pins
  SpiceSource* sense[3];
  Resistor* groundResistors[3];
  double turnOnVoltage;          // TURN-ON VOLTAGES: a lamp is lit from this voltage
};

struct AnalogBar {
  DeviceInstance header;
  std::int32_t plus, minus;
  double low, high;
  SpiceSource* sense;
};

struct AnimatedRelay {
  DeviceInstance header;
  std::int32_t contact[2];       // pins 0 and 1
  std::int32_t coil[2];          // pins 2 and 3
  SpiceSource* coilSense;
  Inductor* coilInductor;        // LIN
  Resistor* coilResistor;        // RIN
  SpiceSource* contactSense;
  CurrentSwitch* contactSwitch;  // controlled by the coil's current
  double lin, ion, ioff, ron, roff, rin;
  std::int32_t bidirectional;    // BIDIRECTIONAL "YES"
};

struct SpstSwitch {
  DeviceInstance header;
  std::int32_t pins[2];
  SpiceSource* sense;
  Resistor* stateResistor;       // RON when CLOSED, else ROFF
  Resistor* groundResistor;
  double ron, roff;
};

struct SpdtSwitch {
  DeviceInstance header;
  std::int32_t throws[2];        // pins 0 and 1
  std::int32_t common;           // pin 2
  SpiceSource* sense[3];         // throw 0, throw 1, common
  Resistor* throwResistors[2];
  Resistor* groundResistors[3];
  double ron, roff;
};

struct DpstSwitch {
  DeviceInstance header;
  std::int32_t pins[4];
  SpiceSource* sense[2];
  Resistor* stateResistors[2];
  Resistor* groundResistors[2];
  double ron, roff;
};

struct DcMotor {
  DeviceInstance header;
  std::int32_t armature[2];      // pins 0 and 1
  std::int32_t speed;            // pin 2: the armature voltage times RPSPV
  SpiceSource* sense;
  Resistor* armatureResistor;    // RMOTOR
  Inductor* armatureInductor;    // LMOTOR
  Resistor* speedLoad;           // 1 / GMIN from the speed pin to ground
  DependentSource* speedSource;
  double rpspv, rmotor, lmotor;
};

struct SevenSegmentDisplay {
  DeviceInstance header;
  std::int32_t segments[7];
};

struct DigitalLed {
  DeviceInstance header;
  std::int32_t pin;
};

}  // namespace qv
