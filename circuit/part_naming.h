#pragma once
// Names and default attributes of new parts: per-letter name counters, the attributes a
// part of each electrical type starts with, and the values a new part inherits from the
// parts already in the circuit.
#include <string>
#include <string_view>

#include "circuit/circuit_model.h"
#include "core/message_id.h"

namespace qv {

inline constexpr int kWordPrefixCounter = 26;

// The next free name for the type ("R8", "Switch3", "Part1"); raises the counter used
// (Tie names share the current number). counterUsed receives the counter index.
std::string NextPartName(CircuitModel& document, int electricalType, int* counterUsed = nullptr);
// Gives the part the next name as a shown PART attribute; null when out of memory.
AttributeRecord* AssignPartName(CircuitModel& document, CircuitElement& part);
// Raises the counter of the part's first letter to the number its name ends with.
void CountPartName(CircuitModel& document, const CircuitElement& part);
void RecountPartNames(CircuitModel& document);

// What a new part takes over from the parts already in the circuit.
struct InheritedPartValues {
  std::string powerNode = "$G_DPWR";
  std::string groundNode = "$G_DGND";
  std::string ioModel = "IO_STD";
  std::string value;
  std::string model;
  std::uint8_t showPackagePins = 0;
  std::uint8_t showPinMarkers = 0;
  const CircuitElement* packageSource = nullptr;
};
InheritedPartValues CollectInheritedValues(const CircuitModel& document, const CircuitElement& part);

// Flags of AddDefaultAttributes.
inline constexpr unsigned kDefaultsNoPackage = 0x1;
inline constexpr unsigned kDefaultsReusePackage = 0x2;

// Gives a part the default attributes of its type with these values; 0 or 15002.
MessageId AddDefaultAttributes(CircuitModel& document, CircuitElement& part,
                               std::string_view powerNode, std::string_view groundNode,
                               std::string_view value, std::string_view model,
                               std::string_view ioModel, const ComponentDefinition* definition,
                               unsigned flags);
MessageId AddDefaultAttributesPlain(CircuitModel& document, CircuitElement& part, unsigned flags);

}  // namespace qv
