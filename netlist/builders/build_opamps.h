#pragma once
// The opamp builder: an Opamp device whose level (its OPA model's LEVEL) decides what is
// built around it: level 1 the output resistor of its one stage, level 2 the two internal
// nodes of its three stages with their compensation capacitors and stage resistors, level
// 3 the Boyle macro model of transistors, diodes, sources, controlled sources, resistors
// and capacitors around fifteen internal nodes.
#include <string>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct DeviceInstance;
struct Opamp;
struct PolySource;

inline constexpr int kOpampType = 19;

// The level-3 macro model of the opamp between its five pin nodes; 0 or the first failure
// (a condition of the model's parameters is returned unreported).
MessageId BuildOpampMacroModel(int pin0, int pin1, int pin2, int pin3, int pin4, Opamp& opamp);

// A polynomial source made by a macro model: type 50 to 53 from positive to negative,
// room for 5 controls and 6 coefficients, all zero; coefficientCount + 1 coefficients in
// use (the constant term first). Null after the out-of-memory path (error 15055).
PolySource* NewPolySourceDevice(DeviceInstance* controllingDevice, int positive, int negative, int electricalType,
                                int inputCount, int coefficientCount, double gain, MessageId& error);

// Installs the builder of opamp parts.
void InstallOpampBuilder();

}  // namespace qv
