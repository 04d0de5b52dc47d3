/*
 * Finds or builds a positive and a negative battery supply for an opamp and ties them to its
 * supply pins by node names instead of wires. SupplyEditedOpamp decides from the preference and
 * the model statement whether supplies are due, and passes VCC and VEE on as text.
 * AddOpampPowerSupplies then numbers the nodes, looks for a matching pair in the circuit and
 * otherwise places batteries and grounds on the supply page. The searches compare node numbers, so
 * the numbering has to come first.
 */
#include "editor/opamp_supplies.h"

#include <algorithm>
#include <cstdio>

#include "circuit/attribute_names.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/node_numbering.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "core/text_utils.h"
#include "editor/editor_settings.h"
#include "editor/model_statement_text.h"
#include "editor/page_operations.h"
#include "editor/part_renaming.h"

namespace qv {
namespace {

constexpr int kBatteryType = 1;
constexpr std::uint16_t kGeneratedValue = 0x0020;
constexpr const char* kSupplyPage = "Power Supplies";

// Tries each start position in turn: "MyVc1" holds "VC" from position 2. An empty part matches at
// once.
bool ContainsNoCase(const std::string& text, std::string_view part) {
  if (text.size() < part.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualNoCase(std::string_view(text).substr(i, part.size()), part)) return true;
  return false;
}

// The first component of the electrical type over the loaded libraries.
const ComponentDefinition* ComponentOfType(int type) {
  // The look-up goes by name, "Battery" for type 1 and "Ground" for any other type; the type check
  // then turns a component of a different type into null.
  const char* name = type == kBatteryType ? "Battery" : "Ground";
  if (const ComponentDefinition* c = FindComponentByName(name, nullptr, false); c && c->type == type) return c;
  return nullptr;
}

// Whether a part other than the opamp shares the node of its pin.
bool PinIsWired(const CircuitModel& model, const CircuitElement& opamp, int pin) {
  // A pin the part does not have counts as unwired.
  if (pin >= static_cast<int>(opamp.pinNodes.size())) return false;
  const int node = opamp.pinNodes[static_cast<std::size_t>(pin)];
  for (const CircuitElement& e : model.elements) {
    // The opamp is skipped by address, so two of its own pins on one node do not count as wiring.
    // Elements that are not parts do not count either.
    if (&e == &opamp || e.kind != kElementPart) continue;
    if (std::find(e.pinNodes.begin(), e.pinNodes.end(), node) != e.pinNodes.end()) return true;
  }
  return false;
}

// The node-name text on the first pin of a battery of that value whose name holds `key`.
const GridTextRecord* ExistingSupply(const CircuitModel& model, std::string_view key, const std::string& value) {
  for (const CircuitElement& e : model.elements) {
    // The test for empty pin nodes guards the use of pinNodes[0] below.
    if (e.kind != kElementPart || e.ElectricalType() != kBatteryType || e.pinNodes.empty()) continue;
    // Values are compared as text, so a battery of "15.0" is not taken for "15".
    if (GetAttributeValue(&e, kAttrValue) != value) continue;
    for (const GridTextRecord& t : model.gridTexts)
      if ((t.flags & kGridTextNodeName) && t.nodeNumber == e.pinNodes[0] && ContainsNoCase(t.text, key)) return &t;
  }
  return nullptr;
}

// Looks at the texts of every page, whether or not they name a node.
bool GridTextExists(const CircuitModel& model, const std::string& text) {
  return std::any_of(model.gridTexts.begin(), model.gridTexts.end(),
                     [&](const GridTextRecord& t) { return EqualNoCase(t.text, text); });
}

void AddNodeName(CircuitModel& model, const std::string& name, GridPoint at, int page) {
  GridTextRecord& t = *model.NewGridText();
  t.text = name;
  t.x = at.x;
  t.y = at.y;
  t.page = page;
  UpdateGridTextNodeFlag(t);
}

// The component must not be null, as its pin count sizes pinNodes. The node numbers stay 0 until
// the nodes are numbered.
CircuitElement* AddPart(CircuitModel& model, const ComponentDefinition* component, GridPoint at, int rotation, int page) {
  CircuitElement& e = *model.NewElement();
  e.kind = kElementPart;
  e.definition = component;
  e.page = page;
  e.x1 = e.x2 = at.x;
  e.y1 = e.y2 = at.y;
  e.rotation = static_cast<std::int16_t>(rotation);
  e.pinNodes.assign(component->pins.size(), 0);
  return &e;
}

}  // namespace

OpampSupplies AddOpampPowerSupplies(CCirDoc& d, CircuitElement& opamp, const std::string& vcc, const std::string& vee,
                                    const TextMeasure& measure) {
  CircuitModel& model = d.circuit;
  // PinIsWired and ExistingSupply compare node numbers, which must be current here.
  NumberNodes(model);
  if (PinIsWired(model, opamp, kOpampPositiveSupplyPin) || PinIsWired(model, opamp, kOpampNegativeSupplyPin))
    return OpampSupplies::kNone;
  std::string positive, negative;
  OpampSupplies result = OpampSupplies::kNamed;
  const GridTextRecord* vc = ExistingSupply(model, "VC", vcc);
  const GridTextRecord* ve = ExistingSupply(model, "VE", vee);
  // Existing supplies are used as a pair; when one is missing, two new ones are placed. The names
  // are copied before AddNodeName adds to the list the pointers look into.
  if (vc && ve) {
    positive = vc->text;
    negative = ve->text;
  } else {
    const ComponentDefinition* battery = ComponentOfType(kBatteryType);
    const ComponentDefinition* ground = ComponentOfType(kTypeGround);
    // Tested before the page is added, so a missing component leaves no empty supply page behind.
    if (!battery || !ground) return OpampSupplies::kNone;
    int page = FindPageByName(d, kSupplyPage);
    if (page < 0) page = AddPage(d, static_cast<int>(model.pages.size()), kPageSchematic, kSupplyPage, false);
    if (page < 0) return OpampSupplies::kNone;
    positive = "VC";
    negative = "VE";
    // Both names take the same number: with "VC" and "VE1" in use, the pair becomes "VC2" and
    // "VE2".
    for (int n = 1; GridTextExists(model, positive) || GridTextExists(model, negative); ++n) {
      positive = "VC" + std::to_string(n);
      negative = "VE" + std::to_string(n);
    }
    // New supplies to the right of what the page holds.
    int x = 6;
    for (const CircuitElement& e : model.elements)
      if (e.page == page) x = std::max(x, std::max(e.x1, e.x2) + 6);
    for (const GridTextRecord& t : model.gridTexts)
      if (t.page == page) x = std::max(x, t.x + 6);
    const struct {
      const std::string& name;
      const std::string& value;
      int dx;
    } supplies[] = {{positive, vcc, 0}, {negative, vee, 8}};
    for (const auto& s : supplies) {
      CircuitElement* b = AddPart(model, battery, {x + s.dx, 10}, 3, page);
      AddDefaultAttributesPlain(model, *b, 0);
      AssignPartName(model, *b);
      if (AttributeRecord* value = SetAttributeValue(model, *b, kAttrValue, std::string_view(s.value)))
        value->displayFlags |= kGeneratedValue | kAttrShowValue;
      // Laid out after the name and value are set, since the measured size depends on those texts.
      LayoutAttributeTexts(*b, measure);
      // Ground goes on pin 1 and the name on pin 0, the pin ExistingSupply looks at, so a later
      // opamp with the same values can find this pair.
      AddPart(model, ground, GetPinPosition(b, 1), 0, page);
      AddNodeName(model, s.name, GetPinPosition(b, 0), page);
    }
    result = OpampSupplies::kAdded;
  }
  AddNodeName(model, positive, GetPinPosition(&opamp, kOpampPositiveSupplyPin), opamp.page);
  AddNodeName(model, negative, GetPinPosition(&opamp, kOpampNegativeSupplyPin), opamp.page);
  RecountPartNames(model);
  model.renumberNeeded = true;
  return result;
}

OpampSupplies SupplyEditedOpamp(CCirDoc& d, CircuitElement& opamp, const std::string& modelName,
                                const TextMeasure& measure) {
  if (opamp.ElectricalType() != kOpampType || !EditorPrefs().addOpampPowerSupplies) return OpampSupplies::kNone;
  const int modelType = ElectricalTypeTable[kOpampType].modelType;
  const std::string statement = ModelStatementOf(d, modelType, modelName);
  // A model without LEVEL counts as level 1 and gets no supplies.
  if (statement.empty() || ModelParameterOf(statement, "LEVEL", 1) != 3) return OpampSupplies::kNone;
  auto text = [&](const char* name, double fallback) {
    char out[48];
    // %g writes 15 as "15" and -15 as "-15", the form compared with the battery values.
    std::snprintf(out, sizeof out, "%g", ModelParameterOf(statement, name, fallback));
    return std::string(out);
  };
  return AddOpampPowerSupplies(d, opamp, text("VCC", 15), text("VEE", -15), measure);
}

}  // namespace qv
