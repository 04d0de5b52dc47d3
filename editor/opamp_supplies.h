#pragma once
// The power supplies of an opamp whose model draws its supply pins (the Boyle level):
// when nothing is wired to the placed opamp's supply pins, node names put them on a
// positive and a negative supply. Batteries of the model's VCC and VEE on nodes named
// "VC..." and "VE..." are used when the circuit has them; otherwise new ones are placed on
// the page "Power Supplies".
#include <string>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"

namespace qv {

inline constexpr int kOpampType = 19;
inline constexpr int kOpampPositiveSupplyPin = 4, kOpampNegativeSupplyPin = 2;
inline constexpr MessageId kMsgOpampSuppliesAdded = 809;

enum class OpampSupplies { kNone, kNamed, kAdded };

// What was done for the placed opamp: nothing (its supply pins are wired), node names
// given to existing supplies, or new supplies placed and named.
OpampSupplies AddOpampPowerSupplies(CCirDoc& document, CircuitElement& opamp, const std::string& vcc,
                                    const std::string& vee, const TextMeasure& measure);

// After the attribute dialog wrote an opamp back: its supplies when the preference asks
// for them and its model (the circuit's own or a library's) is of the Boyle level (3),
// with the model's VCC and VEE.
OpampSupplies SupplyEditedOpamp(CCirDoc& document, CircuitElement& opamp, const std::string& modelName,
                                const TextMeasure& measure);

}  // namespace qv
