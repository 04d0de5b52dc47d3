#pragma once
// Where a part's pins are, what kind they are, and the pin-node arrays numbering fills.
#include <span>
#include <string_view>

#include "circuit/circuit_element.h"
#include "circuit/grid_rect.h"

namespace qv {

// The pins of a part: its AutoMacro box's pins for AutoMacro symbols, else the
// definition's pins. Empty for a part without definition.
std::span<const ComponentPin> GetPartPins(const CircuitElement& part);
// Absolute grid position of a pin: oriented by the part's rotation, plus its origin.
GridPoint GetPinPosition(const CircuitElement* part, int pin);
// 0 analog, 1 digital, 2 neither.
int IsDigitalPin(const CircuitElement& part, int pin);
// The index of the named pin of an electrical type, -1 for types named by rule.
int FindPinIndexByName(int electricalType, std::string_view pinName);
// Sizes pinNodes (n <= 0 frees it); false when out of memory (pin count then 0).
bool ResizePinNodes(CircuitElement& part, int n);
bool AllocPinNodesForType(CircuitElement& part);
// Whether numbering gives the part's type pin nodes at all.
bool TypeHasPinNodes(int electricalType);
bool PartNamesMatch(const CircuitElement& a, const CircuitElement& b);
bool PartInNameList(std::string_view list, const CircuitElement& part);

}  // namespace qv
