/*
 * Works out what the Change Attribute dialog can offer and applies the chosen action to many
 * parts. The electrical types come from ChangeAttributeTypes, PartsOfTypes turns the chosen ones
 * into part pointers, and ChangeAttributeNames lists the names that suit an action on those parts.
 * ApplyChangeAttribute then takes the same pointers and names and edits the parts in place. Names
 * are the link between the steps and are compared without regard to case.
 */
#include "editor/change_attribute.h"

#include <algorithm>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "core/text_utils.h"
#include "editor/element_geometry.h"

namespace qv {
namespace {

// A record without a key name yields an empty string, which ChangeAttributeNames leaves out of its
// list.
std::string NameOf(const AttributeRecord& a) {
  const char* name = GetAttributeKeyName(a);
  return name ? name : "";
}

bool Chosen(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualNoCase(n, name); });
}

void SetFlag(AttributeRecord& a, std::uint16_t flag, bool on) {
  a.displayFlags = static_cast<std::uint16_t>(on ? a.displayFlags | flag : a.displayFlags & ~flag);
}

}  // namespace

// The list order differs from the numeric codes: "Show Item" stands fourth but has code 7. A list
// position must therefore be translated through the entry's code.
const std::vector<ChangeAttributeAction>& ChangeAttributeActions() {
  static const std::vector<ChangeAttributeAction> actions = {
      {"Add", kChangeAdd},           {"Delete", kChangeDelete},       {"Change", kChangeValue},
      {"Show Item", kChangeShowItem}, {"Hide Item", kChangeHideItem}, {"Show Name", kChangeShowName},
      {"Hide Name", kChangeHideName}, {"Show Value", kChangeShowValue}, {"Hide Value", kChangeHideValue}};
  return actions;
}

// ApplyChangeAttribute looks for these same strings, so a changed spelling here must be changed
// there as well or the item has no effect.
const std::vector<std::string>& ChangeAttributeDisplayItems() {
  static const std::vector<std::string> items = {"Pin Markers", "Pin Names", "Pin Numbers", "Current", "Power", "Condition"};
  return items;
}

std::vector<int> ChangeAttributeTypes(const CCirDoc& d) {
  std::vector<int> types;
  for (const CircuitElement& e : d.circuit.elements) {
    const int t = e.kind == kElementPart ? e.ElectricalType() : -1;
    // Elements that are not parts carry -1 and drop out here. The upper bound must be checked
    // before the type is used as an index into ElectricalTypeTable.
    if (t <= 0 || t >= kElectricalTypeCount || t == kTypeBlank) continue;
    const ElectricalTypeEntry& row = ElectricalTypeTable[t];
    if (row.pinNameBase == kPinNamesLettered || (row.flags & kTypeGateArray) || !row.typeName || !*row.typeName) continue;
    if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
  }
  std::sort(types.begin(), types.end());
  return types;
}

// The pointers refer to the document's own elements, so they must be used before any of those
// elements is removed.
std::vector<CircuitElement*> PartsOfTypes(CCirDoc& d, const std::vector<int>& types) {
  std::vector<CircuitElement*> parts;
  for (CircuitElement& e : d.circuit.elements)
    if (e.kind == kElementPart && std::find(types.begin(), types.end(), e.ElectricalType()) != types.end())
      parts.push_back(&e);
  return parts;
}

std::vector<std::string> ChangeAttributeNames(const std::vector<CircuitElement*>& parts, int action) {
  if (action == kChangeAdd) return {};
  if (action == kChangeShowItem || action == kChangeHideItem)
    return parts.empty() ? std::vector<std::string>{} : ChangeAttributeDisplayItems();
  std::vector<std::string> names;
  for (const CircuitElement* part : parts)
    for (const AttributeRecord& a : part->attributes) {
      // Add and the item actions have already returned, so this leaves PART out for Change and
      // Delete and keeps it for showing or hiding names and values.
      if (a.keyId == kAttrPart && action != kChangeShowName && action != kChangeHideName && action != kChangeShowValue &&
          action != kChangeHideValue)
        continue;
      // Defaults are tested against each part's own type, so an attribute that is a default of one
      // type can still be listed because a part of another type carries it.
      if (action == kChangeDelete && IsDefaultAttributeOfType(part->ElectricalType(), a.keyId)) continue;
      const std::string name = NameOf(a);
      // The first spelling met is the one listed; later ones that differ only in case are dropped.
      if (!name.empty() && !Chosen(names, name)) names.push_back(name);
    }
  return names;
}

void ApplyChangeAttribute(CCirDoc& d, const std::vector<CircuitElement*>& parts, int action,
                          const std::vector<std::string>& names, const std::string& addName, const std::string& value) {
  // One step is saved before the loop, so a single undo takes back the change on all the parts.
  d.SaveUndo("Change Attribute");
  for (CircuitElement* part : parts) {
    switch (action) {
      case kChangeAdd:
        // A part that already has the attribute keeps its value, and an empty name adds nothing.
        if (!addName.empty() && !FindAttribute(part, AttributeKeyRef(std::string_view(addName))))
          SetAttributeValue(d.circuit, *part, AttributeKeyRef(std::string_view(addName)), std::string_view(value));
        break;
      case kChangeDelete:
        part->attributes.remove_if([&](const AttributeRecord& a) { return Chosen(names, NameOf(a)); });
        break;
      case kChangeValue:
        for (AttributeRecord& a : part->attributes)
          if (Chosen(names, NameOf(a))) a.value = value;
        break;
      case kChangeShowName: case kChangeHideName: case kChangeShowValue: case kChangeHideValue: {
        // The four actions reduce to one flag and one direction: Hide Value, for example, clears
        // kAttrShowValue and leaves the name's flag alone.
        const std::uint16_t flag = action == kChangeShowName || action == kChangeHideName ? kAttrShowName : kAttrShowValue;
        const bool on = action == kChangeShowName || action == kChangeShowValue;
        for (AttributeRecord& a : part->attributes)
          if (Chosen(names, NameOf(a))) SetFlag(a, flag, on);
        break;
      }
      case kChangeShowItem: case kChangeHideItem: {
        const std::uint8_t on = action == kChangeShowItem ? 1 : 0;
        // Pin names are a bit in styleFlags that must be set or cleared without disturbing its
        // neighbours; the other items have fields of their own.
        if (Chosen(names, "Pin Names"))
          part->styleFlags = static_cast<std::uint16_t>(on ? part->styleFlags | kPartShowPinText : part->styleFlags & ~kPartShowPinText);
        if (Chosen(names, "Pin Markers")) part->showPinMarkers = on;
        if (Chosen(names, "Pin Numbers")) part->showPackagePins = on;
        if (Chosen(names, "Current")) part->showCurrent = on;
        if (Chosen(names, "Power")) part->showPower = on;
        if (Chosen(names, "Condition")) part->showCondition = on;
        break;
      }
      default: break;
    }
    MarkElementStale(*part);
  }
  // Announced once after the loop, when all the parts have their new state.
  d.OnDocumentChanged();
}

}  // namespace qv
