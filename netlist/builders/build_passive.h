#pragma once
// Builders of resistors, capacitors and inductors, with the SPICE-dialect rules that
// decide which word of their VALUE text names the model.
#include "core/message_id.h"

namespace qv {

struct CircuitElement;

// Electrical types of the passive parts.
inline constexpr int kTypeResistorPart = 2, kTypeInductorPart = 3, kTypeCapacitorPart = 4;

MessageId BuildResistor(CircuitElement& part);
MessageId BuildCapacitor(CircuitElement& part);
MessageId BuildInductor(CircuitElement& part);

// SPICE 2G and PSpice write the optional model of R, L and C before the value, SPICE3 and
// HSPICE after it; a part of an ambiguous dialect takes the form its model table allows.
// Rewrites the part's MODEL and VALUE accordingly and returns the model's table row, -1
// when the part has no model. A missing model is reported (error 15055).
int ResolvePassiveModel(CircuitElement& part, MessageId& error);

}  // namespace qv
