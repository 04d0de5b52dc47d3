#pragma once
// Builders of the animated and display parts: each becomes a display device of its own
// kind (devices/display_records.h) plus the ordinary devices that give it its electrical
// behaviour around new internal nodes: zero-volt current-sense sources, resistors (the
// R_NODE_GND option's value from sense nodes to ground), a diode (the analog LED), an
// inductor and a current-controlled switch (the relay), a controlled source (the motor's
// speed output), and the timer's three output sources.
#include <string>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;

inline constexpr MessageId kMsgMissingInputExpression = 10894;  // "%EMissing value for 'INPUTEXPR'."

// Electrical types.
inline constexpr int kDigitalLedType = 125, kSevenSegmentType = 127, kSpstSwitchType = 137,
                     kSpdtSwitchType = 138, kDpstSwitchType = 139, kTrafficLightType = 140,
                     kAnalogLedType = 141, kMeterType = 142, kAnalogBarType = 143, kRelayType = 144,
                     kDcMotorType = 145, kTimerType = 146;

// The analog LED: a diode whose model carries the COLOR current at the COLOR forward
// voltage (at a thermal voltage of 0.025864 V), a current-sense source in series and an
// R_NODE_GND resistor from each pin to ground.
MessageId BuildAnalogLed(CircuitElement& part);
// The meter: a current-sense source in series with its input resistance (INPUT_RESISTANCE,
// or 1 milliohm for an ammeter and 1 / GMIN for a voltmeter), LOW and HIGH.
MessageId BuildAnalogMeter(CircuitElement& part);
// The meter's display state kept with the part: the scale suffix (SCALE, which must
// compute as a suffix of "1") and AUTOSCALE.
MessageId ReadMeterDisplaySettings(CircuitElement& part);

MessageId BuildSevenSegment(CircuitElement& part);
MessageId BuildDigitalLed(CircuitElement& part);
MessageId BuildTrafficLight(CircuitElement& part);
MessageId BuildAnalogBar(CircuitElement& part);
MessageId BuildRelay(CircuitElement& part);
MessageId BuildSpstSwitch(CircuitElement& part);
MessageId BuildSpdtSwitch(CircuitElement& part);
MessageId BuildDpstSwitch(CircuitElement& part);
MessageId BuildTimer(CircuitElement& part);
MessageId BuildDcMotor(CircuitElement& part);

// Installs the builders of the types above and the compile step of the timers'
// input expressions.
void InstallDisplayPartBuilders();

}  // namespace qv
