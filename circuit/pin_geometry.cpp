/*
 * Works out a part's pins, their grid positions, whether they count as digital, and how many node
 * numbers pinNodes must hold. GetPartPins supplies the list the position, kind and count functions
 * go by, and pin numbers are zero-based indexes into it. The last two functions instead compare
 * parts by their PART attribute, ignoring letter case.
 */
#include "circuit/pin_geometry.h"

#include <cctype>
#include <new>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"
#include "core/string_table.h"

namespace qv {

std::span<const ComponentPin> GetPartPins(const CircuitElement& part) {
  if (!part.definition) return {};
  // An AutoMacro part without a box falls through to its definition's pins.
  if (part.definition->shape == &g_autoMacroShape && part.MacroBox())
    return part.MacroBox()->pins;
  return part.definition->pins;
}

GridPoint GetPinPosition(const CircuitElement* part, int pin) {
  if (!part || !part->definition) return {0, 0};
  const std::span<const ComponentPin> pins = GetPartPins(*part);
  // An index outside the list gives the part's origin rather than an error.
  if (pin < 0 || pin >= static_cast<int>(pins.size())) return {part->x1, part->y1};
  return OrientAndOffsetPoint(part->rotation, pins[pin].x, pins[pin].y, part->x1, part->y1);
}

int IsDigitalPin(const CircuitElement& part, int pin) {
  const int type = part.ElectricalType();
  if (!IsValidElectricalType(type)) return 2;
  const int kinds = ElectricalTypeTable[type].pinKinds;
  // Kinds 0 and 1 settle the answer for the whole type; with other values the switch decides by
  // type and pin.
  if (kinds == 0 || kinds == 1) return kinds;
  switch (type) {
    case kTypeMacro:
    case kTypeSubckt: {
      const std::span<const ComponentPin> pins = GetPartPins(part);
      if (pin < 0 || pin >= static_cast<int>(pins.size())) return 0;
      return std::tolower(static_cast<unsigned char>(pins[pin].kind)) == 'd' ? 1 : 0;
    }
    case kTypeDigitalInput:
      return pin == 3 ? 1 : 0;
    case kTypeDigitalOutput:
      return pin == 2 ? 1 : 0;
    case kTypeAdc:
    case kTypeDac:
      return pin > 2 ? 1 : 0;
    default:
      return 2;
  }
}

int FindPinIndexByName(int electricalType, std::string_view pinName) {
  if (!IsValidElectricalType(electricalType)) return -1;
  const ElectricalTypeEntry& row = ElectricalTypeTable[electricalType];
  switch (row.pinNameBase) {
    // These bases do not start a run of pin-name strings, so they must be turned away before
    // pinNameBase + n is looked up below.
    case 0: case kPinNamesLettered: case kPinNamesGateRule: case kPinNamesOwn:
    case kPinNamesAdc: case kPinNamesDac:
      return -1;
    default:
      break;
  }
  if (row.flags & kTypeGateArray) return -1;
  for (int n = 0; n < row.pinCount; ++n) {
    const char* name = FindStringText(row.pinNameBase + n);
    if (name && NamesEqualNoCase(name, pinName)) return n;
  }
  return -1;
}

bool ResizePinNodes(CircuitElement& part, int n) {
  try {
    if (n <= 0) {
      part.pinNodes.clear();
      // clear alone may keep the heap block; shrinking at size 0 gives it back.
      part.pinNodes.shrink_to_fit();
    } else {
      // Node numbers already stored are kept; only added pins start at 0.
      part.pinNodes.resize(n, 0);
    }
    return true;
  } catch (const std::bad_alloc&) {
    part.pinNodes.clear();
    return false;
  }
}

bool TypeHasPinNodes(int electricalType) {
  return IsValidElectricalType(electricalType) && electricalType != kTypeNull &&
         electricalType != kTypeBlank &&
         ElectricalTypeTable[electricalType].pinNameBase != kPinNamesLettered;
}

bool AllocPinNodesForType(CircuitElement& part) {
  const int type = part.ElectricalType();
  // A type without pin nodes asks for size 0, which frees whatever the part held before.
  return ResizePinNodes(part, TypeHasPinNodes(type) ? static_cast<int>(GetPartPins(part).size()) : 0);
}

bool PartNamesMatch(const CircuitElement& a, const CircuitElement& b) {
  const AttributeRecord* x = FindAttribute(&a, kAttrPart);
  const AttributeRecord* y = FindAttribute(&b, kAttrPart);
  // Two unnamed parts do not match: both names must be present and non-empty.
  return x && y && !x->value.empty() && !y->value.empty() && NamesEqualNoCase(x->value, y->value);
}

bool PartInNameList(std::string_view list, const CircuitElement& part) {
  std::size_t pos = 0;
  auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (pos < list.size() && isBlank(list[pos])) ++pos;
  // A blank list stands for every part, so the name is not even looked up.
  if (pos == list.size()) return true;
  const std::string& name = GetAttributeValue(&part, kAttrPart);
  while (pos < list.size()) {
    std::size_t end = pos;
    while (end < list.size() && !isBlank(list[end])) ++end;
    if (NamesEqualNoCase(list.substr(pos, end - pos), name)) return true;
    pos = end;
    while (pos < list.size() && isBlank(list[pos])) ++pos;
  }
  return false;
}

}  // namespace qv
