/*
 * Separates analog and digital pins that share a node by moving the digital pins to a new node and
 * generating a subcircuit call that bridges the two. Run classifies the nodes in one pass over the
 * pins, collects the pins of the mixed nodes in a second, then splits each such node at its first
 * entry in the name table. Pins hold entries of that table, not node numbers, so a pin's node is
 * found through table_. Generated parts are made under a temporary scope and handed back through
 * the caller's list. The first failure stops the run and is returned.
 */
#include "netlist/statements/interface_insertion.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "circuit/node_names.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/element_part.h"
#include "netlist/statements/node_aliases.h"
#include "netlist/statements/options_table.h"
#include "netlist/statements/subckt_call.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

constexpr MessageId kMsgMissingModel = 10834;        // "%EMissing model statement '%s'."
constexpr MessageId kMsgLabelTooLong = 10928;        // "%ELabel name too long '%s'."
constexpr MessageId kMsgMissingPower = 10915;        // "%EMissing PWR node in part."
constexpr MessageId kMsgMissingGround = 10920;       // "%EMissing GND node in part."
constexpr MessageId kMsgAnalogOnDigitalPin = 10932;  // "%E%s device has an analog node where a digital node was expected.\nNode: %s"
constexpr MessageId kMsgDigitalOnAnalogPin = 10933;  // "%E%s device has a digital node where an analog node was expected.\nNode: %s"
constexpr int kAttrPowerNode = 10, kAttrGroundNode = 11, kAttrIoLevel = 9, kAttrIsdtoa = 32;
constexpr int kModelUio = 31;
// Slots of the I/O model: loads, drives, the interface names by level, the supply.
constexpr int kUioInputLoad = 0, kUioOutputLoad = 1, kUioDriveHigh = 2, kUioDriveLow = 3;
constexpr int kUioFirstAtod = 4, kUioDigPower = 20;

// The values are bits: an analog and a digital pin on one node give 1 | 2 = 3, which is kMixed.
enum : std::uint8_t { kAnalogPin = 1, kDigitalPin = 2, kMixed = 3 };
enum : std::uint8_t { kAnalogDrives = 1, kDigitalDrives = 2 };

// Calls of these types are left out of the pin scan, so their own pins decide nothing about a
// node; the generated interface calls are of type kTypeSubckt as well.
bool IsHierarchyPart(const CircuitElement& part) {
  const int type = part.ElectricalType();
  return type == kTypeMacro || type == kTypeSubckt;
}

void SetPin(ComponentDefinition& component, int pin, char kind, const char* name) {
  component.pins[static_cast<std::size_t>(pin)].kind = kind;
  component.pins[static_cast<std::size_t>(pin)].name = name;
}

struct PinRef {
  CircuitElement* part;
  int pin;
};

// The compile scope and text document the generated parts are made in, restored after.
struct ScopeOverride {
  int savedScope;
  ExpansionCircuit* savedCircuit;
  ScopeOverride(int scope, ExpansionCircuit* circuit)
      : savedScope(Compile().g_currentScope), savedCircuit(Expansion().g_currentCircuitDoc) {
    Compile().g_currentScope = scope;
    // A null circuit keeps the current document, while the scope is changed either way.
    if (circuit) Expansion().g_currentCircuitDoc = circuit;
  }
  ~ScopeOverride() {
    Compile().g_currentScope = savedScope;
    Expansion().g_currentCircuitDoc = savedCircuit;
  }
};

// An empty or missing text of the model falls back to the default in the parameter table, and a
// null default to an empty string. AddSupply takes an empty name to mean that no supply is needed.
std::string ModelText(const ModelInstance& model, int slot) {
  if (static_cast<std::size_t>(slot) < model.working.texts.size() && !model.working.texts[slot].empty())
    return model.working.texts[slot];
  const ModelParameterEntry* params = ModelTypeTable[kModelUio].parameters;
  return params[slot].defaultText ? params[slot].defaultText : "";
}

double ModelNumber(const ModelInstance& model, int slot) {
  return static_cast<std::size_t>(slot) < model.working.values.size() ? model.working.values[slot] : 0.0;
}

class Inserter {
 public:
  Inserter(CompileDocument& document, std::vector<CircuitElement*>& added)
      : document_(document), added_(added), table_(CompilerNodes().g_nodeNames) {}

  MessageId Run() {
    ResolveNodeAliases(table_);
    if (table_.empty()) return kMsgOk;
    const int entries = static_cast<int>(table_.size());
    // Per node what meets it, in arrays over the nodes' range (a large analog circuit has
    // hundreds of thousands of nodes and not one mixed).
    int low = 0, high = 0;
    // Both limits start at 0, so node 0 has a slot whatever the table holds. Nodes from -2 to 5
    // give eight slots, with node 0 in slot 2.
    for (int e = 0; e < entries; ++e) {
      low = std::min(low, table_[e].node);
      high = std::max(high, table_[e].node);
    }
    lowestNode_ = low;
    kinds_.assign(static_cast<std::size_t>(high - low) + 1, 0);
    // Analog is the default direction; a single digital output pin on the node is enough to turn
    // it.
    directions_.assign(kinds_.size(), kAnalogDrives);
    bool anyDigital = false;
    ForEachTablePin([&](CircuitElement& part, int pin, int node, int inputs) {
      std::uint8_t& kind = kinds_[Slot(node)];
      if (IsDigitalPin(part, pin) == 1) {
        anyDigital = true;
        if (pin >= inputs) directions_[Slot(node)] = kDigitalDrives;
        // Node 0 counts as analog in itself, so one digital pin makes it mixed even if no analog
        // pin is connected to it.
        kind |= node == 0 ? kMixed : kDigitalPin;
      } else {
        kind |= kAnalogPin;
      }
    });
    if (!anyDigital) return kMsgOk;
    // The pins of the mixed nodes only, in the circuit's order.
    ForEachTablePin([&](CircuitElement& part, int pin, int node, int) {
      if (kinds_[Slot(node)] == kMixed) pins_[node].push_back({&part, pin});
    });
    // The count was taken before the splitting, so names added to the table meanwhile are not
    // visited; kinds_ was sized for the old nodes only.
    for (int e = 0; e < entries; ++e) {
      const int node = table_[e].node;
      std::uint8_t& kind = kinds_[Slot(node)];
      if (kind == kMixed)
        if (MessageId r = SplitMixedNode(e, directions_[Slot(node)])) return r;
      kind = 0;  // every node is handled once, at its first name
    }
    return kMsgOk;
  }

 private:
  std::string PartName(const CircuitElement& part) const {
    return document_.expansion ? GetScopedPartName(document_.expansion, &part) : GetAttributeValue(&part, kAttrPart);
  }

  // Null texts become empty strings before they reach the report. The result is the code for a
  // failure already reported, so callers pass it up without a message of their own.
  MessageId Fail(const CircuitElement* part, MessageId id, const char* a = nullptr, const char* b = nullptr) {
    if (part)
      ReportMessage("NE", part, id, a ? a : "", b ? b : "");
    else
      ReportMessage("E", id, a ? a : "", b ? b : "");
    return kMsgAlreadyReported;
  }

  MessageId SplitMixedNode(int entry, std::uint8_t direction) {
    // The entry is copied because the lookups further down work on the same table, and a reference
    // into it would not survive growth of the vector.
    const NodeNameEntry named = table_[entry];
    if (NodeEntryNameLength(named) > 195) return Fail(nullptr, kMsgLabelTooLong, NodeEntryName(named).c_str());
    // The name in its scope: a local entry's text, else the whole name without the scope's
    // path.
    std::string base = named.text;
    const auto& scopes = CompilerNodes().scopePaths;
    if (!named.local && named.scope > 1 && static_cast<std::size_t>(named.scope) < scopes.size()) {
      const std::string prefix = MakeScopedName("", named.scope);
      if (base.rfind(prefix, 0) == 0) base = base.substr(prefix.size());
    }
    // A node OUT becomes OUT$DTOA when a digital output drives it and OUT$ATOD when it has only
    // digital inputs.
    const std::string newName = base + (direction == kDigitalDrives ? "$DTOA" : "$ATOD");
    int newEntry = -1;
    bool first = true;
    for (const PinRef& ref : pins_[named.node]) {
      CircuitElement& part = *ref.part;
      const int current = part.pinNodes[static_cast<std::size_t>(ref.pin)];
      // A pin counts only while its entry still leads to this node. Several entries may share one
      // node number, so the numbers are compared and not the entries.
      if (current < 0 || static_cast<std::size_t>(current) >= table_.size() || table_[current].node != named.node)
        continue;
      const bool digital = IsDigitalPin(part, ref.pin) == 1;
      const int type = part.ElectricalType();
      // Parts of these two types get no interface, so meeting a mixed node is an error for them.
      // Whether the pin on the node is digital or analog selects the message.
      if (type == kTypeDigitalInput || type == kTypeDigitalOutput)
        return Fail(&part, digital ? kMsgAnalogOnDigitalPin : kMsgDigitalOnAnalogPin, ElectricalTypeTable[type].typeName,
                    NodeEntryName(named).c_str());
      // Analog pins stay on the old node; only the digital side moves.
      if (!digital) continue;
      ScopeOverride scope(FlattenedScope(part), document_.expansion);
      if (direction == kDigitalDrives)
        if (MessageId r = SetTextPartAttribute(part, kAttrIsdtoa, "TRUE")) return r;
      // The new name is looked up once, at the first digital pin, and the later pins share the
      // entry.
      if (newEntry < 0) {
        if (MessageId r = LookupTextNode(newName, newEntry, named.scope, -1, false, false)) return r;
      }
      part.pinNodes[static_cast<std::size_t>(ref.pin)] = newEntry;
      // One interface serves the whole node. The first digital part in the circuit's order
      // therefore settles the I/O model, level, power and ground for it.
      if (first) {
        first = false;
        if (MessageId r = InsertInterfacePart(part, entry, newEntry, direction)) return r;
      }
    }
    return kMsgOk;
  }

  int FlattenedScope(const CircuitElement& part) const {
    return document_.expansion ? std::max(1, document_.expansion->ScopeOfPart(&part)) : 1;
  }

  MessageId InsertInterfacePart(CircuitElement& digital, int analogEntry, int newEntry, std::uint8_t direction) {
    const std::string power = GetAttributeValue(&digital, kAttrPowerNode);
    const std::string ground = GetAttributeValue(&digital, kAttrGroundNode);
    if (ground.empty()) return Fail(&digital, kMsgMissingGround);
    if (power.empty()) return Fail(&digital, kMsgMissingPower);
    const int scope = FlattenedScope(digital);
    int powerEntry = -1, groundEntry = -1;
    if (MessageId r = LookupTextNode(power, powerEntry, scope, -1, false, false)) return r;
    if (MessageId r = LookupTextNode(ground, groundEntry, scope, -1, false, false)) return r;

    ModelDocument* models = document_.models;
    if (!models) return Fail(&digital, kMsgMissingModel, GetAttributeValue(&digital, kAttrIoModel).c_str());
    ModelPartRef ref;
    ref.partName = GetPartNameUpper(&digital);
    ref.modelAttribute = GetAttributeValue(&digital, kAttrModel);
    ref.ioModelAttribute = GetAttributeValue(&digital, kAttrIoModel);
    ref.modelType = ElectricalTypeTable[digital.ElectricalType()].modelType;
    ref.scope = scope;
    const int row = ResolvePartModel(*models, ref, kAttrIoModel);
    if (row < 0) return kMsgAlreadyReported;
    ModelInstance* io = GetModelInstance(*models, kModelUio, row);
    if (!io) return kMsgAlreadyReported;
    int level = 0;
    const std::string levelText = GetAttributeValue(&digital, kAttrIoLevel);
    if (!levelText.empty()) level = static_cast<int>(EvaluateNumberTextOrZero(levelText.c_str()));
    // An absent level is 0 here and falls to the DIGIOLVL option, as does a value such as 5. The
    // option is clamped to 1 to 4, which keeps the slot below in range.
    if (level < 1 || level > 4) level = std::clamp(OptionsGlobals().values.DIGIOLVL, 1, 4);
    const bool toAnalog = direction == kDigitalDrives;
    // The names lie in pairs, analog-to-digital first. Level 3 toward analog gives 4 + 2 * 2 + 1 =
    // 9; the four levels span slots 4 to 11.
    const std::string subckt = ModelText(*io, kUioFirstAtod + 2 * (level - 1) + (toAnalog ? 1 : 0));

    char params[160];
    // Each %g writes at most 13 characters here, so the text needs no more than 63 of the 160. The
    // load is the output load when the digital side drives and the input load otherwise.
    std::snprintf(params, sizeof params, "CAPACITANCE=%g DRVH=%g DRVL=%g",
                  ModelNumber(*io, toAnalog ? kUioOutputLoad : kUioInputLoad), ModelNumber(*io, kUioDriveHigh),
                  ModelNumber(*io, kUioDriveLow));
    ScopeOverride inScope(scope, document_.expansion);
    const std::string name = "X$" + PartName(digital) + (toAnalog ? "$DTOA" : "$ATOD");
    CircuitElement* part = nullptr;
    // The driving side is pin 0: D, A toward analog and A, D toward digital. PWR and GND stay at 2
    // and 3.
    const int d = toAnalog ? 0 : 1, a = toAnalog ? 1 : 0;
    if (MessageId r = NewInterfaceCall(name, subckt, 4, &part)) return r;
    ComponentDefinition* component = const_cast<ComponentDefinition*>(part->definition);
    SetPin(*component, d, 'd', "D");
    SetPin(*component, a, 'a', "A");
    SetPin(*component, 2, 'a', "PWR");
    SetPin(*component, 3, 'a', "GND");
    part->pinNodes = {0, 0, powerEntry, groundEntry};
    // The two zeros are placeholders that these lines overwrite; the analog side keeps the entry
    // of the old node.
    part->pinNodes[static_cast<std::size_t>(d)] = newEntry;
    part->pinNodes[static_cast<std::size_t>(a)] = analogEntry;
    if (MessageId r = SetTextPartAttribute(*part, kAttrParamsKeyword, params)) return r;
    added_.push_back(part);
    return AddSupply(ModelText(*io, kUioDigPower));
  }

  // A generated subcircuit call with pins to be filled in.
  MessageId NewInterfaceCall(const std::string& name, const std::string& subckt, int pins, CircuitElement** out) {
    // Both callers set a ScopeOverride first, since the part is made in the current scope and
    // document.
    CircuitModel* circuit = TextPartDocument();
    if (!circuit) return Fail(nullptr, kMsgOutOfMemory);
    CircuitElement* part = nullptr;
    if (MessageId r = CreateTextPart(name, kTypeSubckt, &part)) return r;
    ComponentDefinition* component = NewTextComponent(*circuit, kTypeSubckt);
    if (!component) return kMsgAlreadyReported;
    component->pins.resize(static_cast<std::size_t>(pins));
    part->definition = component;
    part->pinNodes.assign(static_cast<std::size_t>(pins), 0);
    if (MessageId r = SetTextPartAttribute(*part, kAttrName, subckt)) return r;
    const std::string file = document_.expansion ? document_.expansion->filePath : std::string();
    if (MessageId r = SetTextPartAttribute(*part, kAttrFile, file)) return r;
    *out = part;
    return kMsgOk;
  }

  MessageId AddSupply(const std::string& supply) {
    if (supply.empty()) return kMsgOk;
    std::string upper = supply;
    MakeUpper(upper);
    // Names are compared in upper case, so a supply named by many interfaces is added once.
    if (std::find(supplies_.begin(), supplies_.end(), upper) != supplies_.end()) return kMsgOk;
    supplies_.push_back(upper);
    for (const CircuitElement& part : document_.circuit->elements) {
      if (part.kind != kElementPart || part.ElectricalType() != kTypeSubckt) continue;
      std::string name = GetAttributeValue(&part, kAttrName);
      MakeUpper(name);
      // The circuit already calls this subcircuit, so another call would duplicate the supply.
      if (name == upper) return kMsgOk;
    }
    // The supply is made in the top scope and not in the digital part's, as interfaces from
    // different scopes share it.
    ScopeOverride top(1, document_.expansion);
    CircuitElement* part = nullptr;
    if (MessageId r = NewInterfaceCall("X$" + upper, supply, 1, &part)) return r;
    SetPin(*const_cast<ComponentDefinition*>(part->definition), 0, 'a', "GND");
    int ground = -1;
    if (MessageId r = LookupTextNode("0", ground, 1, 0, false, true)) return r;
    part->pinNodes[0] = ground;
    added_.push_back(part);
    return kMsgOk;
  }

  CompileDocument& document_;
  std::vector<CircuitElement*>& added_;
  std::vector<NodeNameEntry>& table_;
  // Every pin of a part outside the hierarchy parts whose node is in the name table, with
  // the node and the part's count of input pins.
  template <typename Visit>
  void ForEachTablePin(Visit visit) {
    const int entries = static_cast<int>(table_.size());
    for (CircuitElement& part : document_.circuit->elements) {
      if (part.kind != kElementPart || IsHierarchyPart(part)) continue;
      // Input pins come first, so a pin at or above this count is an output. With no definition
      // the count is 0.
      const int inputs = part.definition ? CountInputPins(*part.definition) : 0;
      for (int pin = 0; pin < part.PinCount(); ++pin) {
        const int entry = part.pinNodes[static_cast<std::size_t>(pin)];
        if (entry < 0 || entry >= entries) continue;
        visit(part, pin, table_[entry].node, inputs);
      }
    }
  }
  std::size_t Slot(int node) const { return static_cast<std::size_t>(node - lowestNode_); }

  int lowestNode_ = 0;
  std::vector<std::uint8_t> kinds_, directions_;  // per node, from lowestNode_
  std::unordered_map<int, std::vector<PinRef>> pins_;  // the mixed nodes' pins
  std::vector<std::string> supplies_;
};

}  // namespace

MessageId InsertInterfaceParts(CompileDocument& document, std::vector<CircuitElement*>& added) {
  if (!document.circuit) return kMsgOk;
  // On failure, the parts made for earlier nodes remain in added.
  Inserter inserter(document, added);
  return inserter.Run();
}

}  // namespace qv
