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

// The attributes a part's package gives it: its package, the gate it takes in a package of
// several gates, and its name in board netlists.
inline constexpr int kAttrPackage = 42;
inline constexpr int kAttrGate = 43;
inline constexpr int kAttrCompName = 44;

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

// A package of the package libraries for a part: its name and the gate letter of each of
// its pins ('*' any gate).
struct LibraryPackage {
  std::string name;
  std::string gates;
};
// Finds the package a new part gets: the first package whose component is the part's, or
// whose component has the part's electrical type, pin count and data words and is named
// like the part's model. Installed by the engine's start-up (the package libraries are
// above this layer); false without one.
using PackageFinder = bool (*)(const CircuitElement& part, std::string_view model, LibraryPackage& found);
PackageFinder& PackageFinderSlot();

// The PACKAGE of a part (made empty when missing), with its GATE and the COMPNAME of the
// board netlist: with reuse, those of the first part of the same component (nothing when
// it has no package); else the package libraries' package of the part.
MessageId AssignPackage(CircuitModel& document, CircuitElement& part, bool reuse);

// Gives a part the default attributes of its type with these values; 0 or 15002. In a
// document with a view the part also gets its package (unless kDefaultsNoPackage or it
// has one), its cost and its power.
MessageId AddDefaultAttributes(CircuitModel& document, CircuitElement& part,
                               std::string_view powerNode, std::string_view groundNode,
                               std::string_view value, std::string_view model,
                               std::string_view ioModel, const ComponentDefinition* definition,
                               unsigned flags);
MessageId AddDefaultAttributesPlain(CircuitModel& document, CircuitElement& part, unsigned flags);

}  // namespace qv
