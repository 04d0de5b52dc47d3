#pragma once
// Builders of the independent sources (SPICE V and I sources, batteries, analog state
// parts, pulse and sine sources with their models, user sources) and of the schematic's
// linear dependent sources.
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;

inline constexpr int kTypeBattery = 1, kTypeISpice = 11, kTypePulseSourcePart = 13, kTypeUserSourcePart = 16,
                     kTypeSineSourcePart = 17, kTypeIsource = 21, kTypeVSpice = 30, kTypeAnalogState = 129;

// A SPICE source between the nodes: type code 30 a voltage source, 11 a current source;
// the value text holds its DC, AC and transient values.
MessageId BuildSpiceSource(int positiveNode, int negativeNode, int typeCode, CircuitElement& part,
                           std::string_view valueText);

MessageId BuildPulseSource(CircuitElement& part);
// The source lies between its own positive node and pin 1: pin 0 when the SIN model's
// series resistance is 0, otherwise an internal node "<part>_plus" joined to pin 0 by RS.
MessageId BuildSineSource(CircuitElement& part);
MessageId BuildUserSource(CircuitElement& part);
// Electrical types 26 to 29; VALUE: gain[, second value[, third value]].
MessageId BuildDependentSource(CircuitElement& part, int electricalType);

}  // namespace qv
