#pragma once
// The VALUE text of resistors, capacitors and inductors: a value (a number or an
// expression) followed by TC=tc1[,tc2] for a resistor or IC=initial for a capacitor or
// inductor; and the nominal copies of the built values.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;
struct DeviceInstance;
struct ModelInstance;
struct PassiveValue;

inline constexpr MessageId kMsgExpectingAfter = 11901;   // "%EExpecting '%s' to follow '%s'."
inline constexpr MessageId kMsgUnknownIdentifier = 10847;  // "%EUnknown identifier '%s'."
inline constexpr MessageId kMsgMissingValue = 15040;     // "%EMissing parameter."

// Where a parsed initial condition goes (capacitors and inductors).
struct InitialCondition {
  double* value = nullptr;
  std::int32_t* given = nullptr;
};

// Links the device to the part, then reads the part's VALUE (electrical type 2 resistor,
// 3 inductor, 4 capacitor) into the device's value: a plain number is stored at once, any
// other value text is left in the value holder for the device-expression step. In an AC
// analysis the FREQ attribute goes to the frequency holder. 0, or 15055 after reporting.
MessageId ParsePassiveValue(int electricalType, DeviceInstance& device, PassiveValue& value,
                            InitialCondition initial, ModelInstance* model, CircuitElement& part);

// For every resistor, capacitor and inductor the built value becomes the nominal and the
// working value. Always 0.
MessageId StorePassiveNominalValues(CompileDocument& document);

}  // namespace qv
