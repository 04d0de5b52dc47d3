/*
 * Copies the look of one selected object to the others of its kind and words the caption for that
 * command. Wires match by kind alone, graphics also by object type, and parts by pointing to the
 * same definition. The choices live in one shared object, which a state reset puts back to its
 * defaults, and they decide which groups of properties are copied.
 */
#include "editor/apply_display_attributes.h"

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/element_geometry.h"

namespace qv {
namespace {

// A plural the way the description writes it: "Batteries" for "Battery".
std::string Plural(const std::string& name) {
  // Just a lower-case y after a consonant changes, so "Relay" gives "Relays".
  if (name.size() > 1 && name.back() == 'y' && std::string("aeiou").find(name[name.size() - 2]) == std::string::npos)
    return name.substr(0, name.size() - 1) + "ies";
  return name + "s";
}

// The style of another object, keeping the target's own selection.
void CopyStyle(ObjectStyle& target, const ObjectStyle& source) {
  const std::uint8_t flags = target.flags;
  target = source;
  target.flags = flags;
}

bool SameKey(const AttributeRecord& a, const AttributeRecord& b) {
  // An id on either side decides by id alone, so a record with an id does not match one without;
  // names are compared when both ids are 0.
  if (a.keyId || b.keyId) return a.keyId == b.keyId;
  return EqualNoCase(a.keyName.str(), b.keyName.str());
}

DisplayAttributeChoices g_choices;
const bool g_registered = RegisterStateReset([] { g_choices = DisplayAttributeChoices{}; });

}  // namespace

DisplayAttributeChoices& DisplayAttributeChoicesInUse() {
  (void)g_registered;
  return g_choices;
}

std::string ApplyDisplayDescription(const CircuitElement& e) {
  std::string what, all;
  if (e.kind == kElementWire) {
    what = "Selected Wire";
    all = "Wires";
  } else if (e.kind == kElementGraphic) {
    const char* name = GetGraphicObjectTypeName(e.objectType);
    what = std::string("Selected ") + (name ? name : "Object");
    all = Plural(name ? name : "Object");
  } else {
    what = GetAttributeValue(&e, kAttrPart);
    const int type = e.ElectricalType();
    // The type name stands in when the part attribute is empty; the range test guards the table
    // index.
    if (what.empty() && type >= 0 && type < kElectricalTypeCount && ElectricalTypeTable[type].typeName)
      what = ElectricalTypeTable[type].typeName;
    all = Plural(e.definition ? e.definition->name : std::string("Part"));
  }
  return "Apply Display Properties of " + what + " to all " + all;
}

void ApplyDisplayAttributes(CCirDoc& d, const CircuitElement& selected, const DisplayAttributeChoices& c) {
  d.SaveUndo("Align Attributes");
  for (CircuitElement& e : d.circuit.elements) {
    if (&e == &selected || e.kind != selected.kind) continue;
    if (selected.kind == kElementWire) {
      if (c.colorFont) CopyStyle(e.style, selected.style);
    } else if (selected.kind == kElementGraphic) {
      if (e.objectType == selected.objectType && c.colorFont) CopyStyle(e.style, selected.style);
    } else if (e.definition == selected.definition) {
      if (c.colorFont) CopyStyle(e.style, selected.style);
      if (c.displayOptions) {
        e.showPinMarkers = selected.showPinMarkers;
        e.showPackagePins = selected.showPackagePins;
        e.showCurrent = selected.showCurrent;
        e.showPower = selected.showPower;
        e.showCondition = selected.showCondition;
        // Just the pin-text bit is taken over; the target's other style flags stay.
        e.styleFlags = static_cast<std::uint16_t>((e.styleFlags & ~kPartShowPinText) | (selected.styleFlags & kPartShowPinText));
      }
      // Rotation restricts the place and visibility of the texts, not their fonts, which follow
      // colorFont alone.
      const bool place = c.showAndLocation && (c.allRotations || e.rotation == selected.rotation);
      // Attributes are paired by key; one that the target lacks is not added.
      for (const AttributeRecord& from : selected.attributes)
        for (AttributeRecord& to : e.attributes) {
          if (!SameKey(from, to)) continue;
          if (c.colorFont) to.font = from.font;
          if (place) {
            to.offsetX = from.offsetX;
            to.offsetY = from.offsetY;
            constexpr std::uint16_t kShown = kAttrShowName | kAttrShowValue;
            to.displayFlags = static_cast<std::uint16_t>((to.displayFlags & ~kShown) | (from.displayFlags & kShown));
          }
        }
      MarkElementStale(e);
    }
  }
  d.OnDocumentChanged();
}

}  // namespace qv
