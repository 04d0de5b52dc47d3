/*
 * Lets the user work switches and meters by clicking on them in the schematic. The clickable areas
 * of each part are kept in a file-wide map, stored with the part's placement; ClickInteractivePart
 * tests the point against them and writes the new setting into the part's attributes. A switch's
 * state attribute is the source for everything else: the device resistances and the other switches
 * of its group are set from it, so it must be written first. The result tells the caller which
 * parts changed and whether to run the dynamic analysis again.
 */
#include "editor/interactive_parts.h"

#include <cctype>
#include <unordered_map>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/state_registry.h"
#include "devices/display_records.h"
#include "devices/passive_records.h"
#include "solver/stamping.h"

namespace qv {
namespace {

constexpr int kAttrAutoscale = 75;
constexpr int kAttrInputResistance = 89;
constexpr int kAttrGroup = 90;

// The key is an address, which a later element may reuse, so both accessors compare the stored
// placement with the part's before relying on an entry.
std::unordered_map<const CircuitElement*, InteractiveHotSpots> g_hotSpots;
void ResetHotSpots() { g_hotSpots.clear(); }
const bool g_registered = RegisterStateReset(&ResetHotSpots);

bool Contains(const GridRect& r, GridPoint p) {
  // A rectangle without width holds no point. The edges count as inside, so without this test an
  // empty area at 0,0 would catch a click there.
  return r.left < r.right && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool SameText(const std::string& a, const char* b) { return NamesEqualNoCase(a, b); }

const char* OnText(int type) { return type == kInteractiveDigitalSwitch ? "1" : type == kInteractiveSpdt ? "UP" : "CLOSED"; }
const char* OffText(int type) { return type == kInteractiveDigitalSwitch ? "0" : type == kInteractiveSpdt ? "DOWN" : "OPEN"; }

void SetResistance(Resistor* r, double ohms) {
  if (!r) return;
  r->v.value = r->v.workingValue = r->v.nominalValue = ohms;
}

}  // namespace

// Makes the entry when there is none and clears it when the part has moved, turned or changed
// page, so old areas never mix with new ones. The reference holds until the map is reset.
InteractiveHotSpots& HotSpotsToFill(const CircuitElement& part) {
  (void)g_registered;
  InteractiveHotSpots& spots = g_hotSpots[&part];
  if (spots.x != part.x1 || spots.y != part.y1 || spots.rotation != part.rotation || spots.page != part.page) {
    spots = InteractiveHotSpots{};
    spots.x = part.x1;
    spots.y = part.y1;
    spots.rotation = part.rotation;
    spots.page = part.page;
  }
  return spots;
}

// Gives null for a part that has moved since its areas were filled, so a click cannot hit the old
// place.
const InteractiveHotSpots* HotSpotsOf(const CircuitElement& part) {
  const auto it = g_hotSpots.find(&part);
  if (it == g_hotSpots.end()) return nullptr;
  const InteractiveHotSpots& s = it->second;
  if (s.x != part.x1 || s.y != part.y1 || s.rotation != part.rotation || s.page != part.page) return nullptr;
  return &s;
}

// "!S1" and "not S1" both give the name S1, inverted. "NOTE" stays a plain name because the prefix
// needs its space and something after it. A lone "!" gives an empty name, which
// UpdateLinkedSwitches takes as no group.
SwitchGroup ParseSwitchGroup(const CircuitElement& part) {
  std::string text = GetAttributeValue(&part, kAttrGroup);
  std::size_t start = text.find_first_not_of(' ');
  SwitchGroup group;
  if (start == std::string::npos) return group;
  text = text.substr(start);
  if (text[0] == '!') {
    group.inverted = true;
    text.erase(0, 1);
  } else if (text.size() > 4 && SameText(text.substr(0, 4), "NOT ")) {
    group.inverted = true;
    text.erase(0, 4);
  }
  start = text.find_first_not_of(' ');
  const std::size_t end = text.find_last_not_of(' ');
  group.name = start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
  return group;
}

bool IsInteractiveSwitch(const CircuitElement& part) {
  const int type = part.ElectricalType();
  return part.kind == kElementPart &&
         (type == kInteractiveDigitalSwitch || type == kInteractiveSpst || type == kInteractiveSpdt || type == kInteractiveDpst);
}

// A switch without a state attribute counts as off.
bool SwitchIsOn(const CircuitElement& part) {
  const AttributeRecord* state = FindAttribute(&part, kAttrState);
  return state && SameText(state->value, OnText(part.ElectricalType()));
}

bool ApplySwitchRequest(CircuitModel& circuit, CircuitElement& part, int request) {
  if (!IsInteractiveSwitch(part)) return false;
  // Request 0 turns the switch off; any other value flips it, so the -1 of a click opens a closed
  // switch.
  const bool on = request != 0 && !SwitchIsOn(part);
  const int type = part.ElectricalType();
  const std::string wanted = on ? OnText(type) : OffText(type);
  // Returns before anything is marked when the state is already the wanted one, so callers can
  // tell a real change.
  if (GetAttributeValue(&part, kAttrState) == wanted) return false;
  if (!SetAttributeValue(circuit, part, kAttrState, wanted)) return false;
  part.attributesChanged = 1;
  part.boundsStale = 1;
  // Must follow the attribute write, because the state is read back from the attribute there.
  ApplySwitchStateToDevices(part);
  return true;
}

// Changes the resistances of the existing devices in place. False when the part has no device or
// is of a type without switch resistors here, such as the digital switch.
bool ApplySwitchStateToDevices(CircuitElement& part) {
  if (!part.device) return false;
  const bool on = SwitchIsOn(part);
  switch (part.ElectricalType()) {
    case kInteractiveSpst: {
      auto* s = static_cast<SpstSwitch*>(part.device);
      SetResistance(s->stateResistor, on ? s->ron : s->roff);
      break;
    }
    case kInteractiveSpdt: {
      // UP joins the common pin to the first throw, DOWN to the second.
      auto* s = static_cast<SpdtSwitch*>(part.device);
      SetResistance(s->throwResistors[0], on ? s->ron : s->roff);
      SetResistance(s->throwResistors[1], on ? s->roff : s->ron);
      break;
    }
    case kInteractiveDpst: {
      auto* s = static_cast<DpstSwitch*>(part.device);
      for (Resistor* r : s->stateResistors) SetResistance(r, on ? s->ron : s->roff);
      break;
    }
    default: return false;
  }
  // The resistors' stamps were summed into the time loop's constant base.
  DropConstantStamps();
  return true;
}

// Goes through the whole circuit once and does not follow the groups of the switches it changes.
// Group names match without regard to case, and only switches whose state really changed are
// returned.
std::vector<CircuitElement*> UpdateLinkedSwitches(CircuitModel& circuit, const CircuitElement& part) {
  std::vector<CircuitElement*> changed;
  const SwitchGroup group = ParseSwitchGroup(part);
  if (group.name.empty() || !IsInteractiveSwitch(part)) return changed;
  const bool on = SwitchIsOn(part);
  for (CircuitElement& other : circuit.elements) {
    if (&other == &part || !IsInteractiveSwitch(other)) continue;
    const SwitchGroup its = ParseSwitchGroup(other);
    if (!NamesEqualNoCase(its.name, group.name)) continue;
    // An inversion on both sides cancels out. With this switch on and just one of the two
    // inverted, 1 ^ 1 ^ 0 is 0 and the other goes off.
    const int request = (on ? 1 : 0) ^ (group.inverted ? 1 : 0) ^ (its.inverted ? 1 : 0);
    if (ApplySwitchRequest(circuit, other, request)) changed.push_back(&other);
  }
  return changed;
}

InteractiveClickResult ClickInteractivePart(CircuitModel& circuit, CircuitElement& part, GridPoint fine,
                                            bool analysisCurrent) {
  InteractiveClickResult result;
  const InteractiveHotSpots* spots = part.definition ? HotSpotsOf(part) : nullptr;
  if (!spots) return result;
  if (IsInteractiveSwitch(part)) {
    if (!spots->switchDrawn || !Contains(spots->switchArea, fine)) return result;
    result.consumed = true;
    ApplySwitchRequest(circuit, part, -1);
    result.changed.push_back(&part);
    // Comes after the clicked switch has its new state, which the linked ones are worked out from.
    for (CircuitElement* other : UpdateLinkedSwitches(circuit, part)) result.changed.push_back(other);
    result.rerunDynamic = true;
    return result;
  }
  if (part.ElectricalType() != kInteractiveMeter || !spots->meterDrawn) return result;
  // True only when the value really changes, so a click on the unit already set neither empties
  // the input resistance nor asks for a new run.
  const auto set = [&](int key, const char* text) {
    if (GetAttributeValue(&part, key) == text) return false;
    return SetAttributeValue(circuit, part, key, std::string_view(text)) != nullptr;
  };
  if (Contains(spots->digital, fine)) {
    set(kAttrAnalogOrDigital, "Digital");
  } else if (Contains(spots->analog, fine)) {
    set(kAttrAnalogOrDigital, "Analog");
  } else if (Contains(spots->volts, fine) || Contains(spots->amps, fine)) {
    // The meter's unit decides its devices: it changes only while no analysis is current.
    if (!analysisCurrent && set(kAttrAmpsOrVolts, Contains(spots->amps, fine) ? "Amps" : "Volts")) {
      SetAttributeValue(circuit, part, kAttrInputResistance, std::string_view());
      result.rerunDynamic = true;
    }
  } else if (Contains(spots->autoscale, fine)) {
    const AttributeRecord* a = FindAttribute(&part, kAttrAutoscale);
    // A missing attribute counts as off, so the first click writes "On".
    const bool on = !a || !SameText(a->value, "On");
    SetAttributeValue(circuit, part, kAttrAutoscale, std::string_view(on ? "On" : "Off"));
    // Keeps the stored areas in step with the attribute without waiting for them to be filled
    // again.
    HotSpotsToFill(part).autoscaleOn = on;
    result.rerunDynamic = true;
  } else {
    // A click on the meter outside its areas is not consumed and leaves the part unmarked.
    return result;
  }
  // Any hit on an area is consumed, even when the setting stayed as it was, for example a unit
  // click while an analysis is current.
  result.consumed = true;
  part.attributesChanged = 1;
  part.boundsStale = 1;
  result.changed.push_back(&part);
  return result;
}

}  // namespace qv
