#include "netlist/statements/subckt_flatten.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "core/ui_services.h"
#include "netlist/expansion/expand_finish.h"
#include "netlist/reader/compile_document.h"
#include "netlist/statements/interface_insertion.h"
#include "netlist/statements/macro_expand.h"
#include "netlist/statements/subckt_definition.h"
#include "netlist/statements/text_node.h"
#include "netlist/statements/text_node_numbering.h"

namespace qv {
namespace {

// A schematic's own parts hold the numbers node numbering gave them until a flattening
// names their nodes; the numbers are kept so that the next compile starts from them
// again (unless the circuit was renumbered meanwhile).
struct NumberingPins {
  std::vector<int> numbering;
  std::vector<int> named;
};
std::unordered_map<const CircuitElement*, NumberingPins> g_numberingPins;

void ResetNumberingPins() { g_numberingPins.clear(); }
[[maybe_unused]] const bool g_registered = RegisterStateReset(&ResetNumberingPins);

void RestoreNumberingPins(CircuitModel& circuit) {
  for (CircuitElement& part : circuit.elements) {
    auto hit = g_numberingPins.find(&part);
    if (hit != g_numberingPins.end() && part.pinNodes == hit->second.named) part.pinNodes = hit->second.numbering;
  }
  g_numberingPins.clear();
}

bool IsInstance(const CircuitElement& part, int type) {
  return part.kind == kElementPart && part.ElectricalType() == type;
}

bool HasInstances(const CircuitModel& circuit, const CircuitElement* only) {
  for (const CircuitElement& part : circuit.elements)
    if ((IsInstance(part, kTypeMacro) || IsInstance(part, kTypeSubckt)) && (!only || &part == only)) return true;
  return false;
}

// Whether a part of the drawing has a digital pin: its nodes are numbered apart from the
// analog ones, and interfaces join them where they meet analog pins.
bool HasDigitalPins(const CircuitModel& circuit) {
  for (const CircuitElement& part : circuit.elements) {
    if (part.kind != kElementPart) continue;
    for (int pin = 0; pin < static_cast<int>(part.pinNodes.size()); ++pin)
      if (IsDigitalPin(part, pin) == 1) return true;
  }
  return false;
}

// The highest node number the parts and node labels of a document use.
int HighestNode(const CircuitModel& circuit) {
  int highest = 0;
  for (const CircuitElement& element : circuit.elements)
    for (int node : element.pinNodes) highest = std::max(highest, node);
  for (const GridTextRecord& text : circuit.gridTexts)
    if (text.flags & kGridTextNodeName) highest = std::max(highest, text.nodeNumber);
  return highest;
}

// Names every node of a scope's defining document in the scope (its number as text, and
// the texts of its node labels) on its provisional number, and turns the pins of the
// scope's parts from provisional numbers into node-name entries.
MessageId NameScopeNodes(CompileDocument& document, int scope, const CircuitModel& defining,
                         const std::vector<int>* nodeMap) {
  auto provisional = [&](int node) {
    if (!nodeMap) return node;
    return node >= 0 && node < static_cast<int>(nodeMap->size()) ? (*nodeMap)[node] : -1;
  };
  std::unordered_map<int, int> entryOf;
  int ground = -1;
  if (MessageId r = LookupTextNode("0", ground, scope, 0, false, false)) return r;
  entryOf[0] = ground;
  const int highest = HighestNode(defining);
  for (int node = 1; node <= highest; ++node) {
    const int number = provisional(node);
    if (number < 0) continue;
    int entry = -1;
    if (MessageId r = LookupTextNode(std::to_string(node), entry, scope, number, false, true)) return r;
    entryOf.try_emplace(number, entry);
  }
  for (const GridTextRecord& text : defining.gridTexts) {
    if (!(text.flags & kGridTextNodeName) || text.nodeNumber < 0) continue;
    const int number = provisional(text.nodeNumber);
    if (number < 0) continue;
    std::string name = text.text;
    TrimSpace(name);
    MakeUpper(name);
    int entry = -1;
    if (MessageId r = LookupTextNode(name, entry, scope, number, false, true)) return r;
    entryOf.try_emplace(number, entry);
  }
  for (CircuitElement& part : document.circuit->elements) {
    if (part.kind != kElementPart || FlattenedPartScope(part) != scope) continue;
    if (scope == 1) g_numberingPins[&part].numbering = part.pinNodes;
    for (int& node : part.pinNodes) {
      auto hit = entryOf.find(node);
      node = hit == entryOf.end() ? -1 : hit->second;
    }
  }
  return kMsgOk;
}

// Step names of the schematic flattening, in order: macros, naming, subcircuits.
MessageId ExpandSchematicMacros(CompileDocument& document, const CircuitElement* only) {
  int nextNode = HighestNode(*document.circuit);
  // Parts appended by an expansion are met later in the same walk, so nested macros are
  // expanded in the order they were placed.
  for (CircuitElement& part : document.circuit->elements) {
    if (!IsInstance(part, kTypeMacro) || (only && &part != only)) continue;
    if (MessageId r = ExpandMacro(document, part, nextNode)) return r;
  }
  // The schematic names all its nodes now: names another circuit left in the table
  // would otherwise be taken for its own.
  CompilerNodes().g_nodeNames.clear();
  RebuildTextNodeIndex();
  TextNodes().highestNode = nextNode;
  ExpansionCircuit& circuit = *document.expansion;
  for (int scope = 1; scope <= circuit.LastScope(); ++scope) {
    const ScopeEntry& row = circuit.scopeTable[scope];
    if (scope == 1) {
      if (MessageId r = NameScopeNodes(document, 1, *document.circuit, nullptr)) return r;
    } else if (row.definitionKind == kScopeMacro && row.definingDocument) {
      const auto* defining = static_cast<const CircuitModel*>(row.definingDocument);
      if (MessageId r = NameScopeNodes(document, scope, *defining, &row.nodeMap)) return r;
    }
  }
  return kMsgOk;
}

MessageId ExpandSubcircuits(CompileDocument& document, const CircuitElement* only) {
  for (CircuitElement& part : document.circuit->elements) {
    if (!IsInstance(part, kTypeSubckt) || (only && &part != only)) continue;
    MessageId result = ReadSubcircuitDefinition(document, part);
    if (result == kMsgOk)
      result = FinishScopeDefinitions(document.expansion->expander, document.expansion->LastScope());
    if (result) return result;
  }
  return kMsgOk;
}

}  // namespace

int FlattenedPartScope(const CircuitElement& part) {
  const int macroScope = MacroPartScope(&part);
  if (macroScope >= 0) return macroScope;
  const std::optional<TextPartOrigin> origin = FindTextPartOrigin(&part);
  return origin ? origin->scope : 1;
}

MessageId FlattenCircuit(CompileDocument& document) {
  const FlattenRequest& request = PipelineFlattenRequest();
  CircuitModel& circuit = *document.circuit;
  ForgetSubcktCatalogs();
  ForgetMacroExpansions();
  const bool schematic = document.IsSchematic();
  if (schematic) RestoreNumberingPins(circuit);
  // A schematic without instances to expand and without digital parts keeps the numbers
  // of its node numbering.
  const bool expand = request.expandMacros && document.expansion;
  const bool named = !schematic || (expand && (HasInstances(circuit, request.part) || HasDigitalPins(circuit)));
  if (!named) return kMsgOk;
  MessageId result = kMsgOk;
  if (expand) {
    if (schematic) result = ExpandSchematicMacros(document, request.part);
    Ui().ShowStatusText("Processing subcircuits.");
    if (result == kMsgOk) result = ExpandSubcircuits(document, request.part);
    Ui().ShowStatusText("");
  }
  if (result == kMsgOk && expand && request.finish && !document.expansion->netlistExport) {
    // The interface subcircuits joining analog and digital pins expand like any call.
    Ui().ShowStatusText("Scan for AtoD interface.");
    std::vector<CircuitElement*> added;
    result = InsertInterfaceParts(document, added);
    for (CircuitElement* part : added) {
      if (result) break;
      result = ExpandSubcircuits(document, part);
    }
    Ui().ShowStatusText("");
  }
  ForgetSubcktCatalogs();
  if (result == kMsgOk && request.finish && !(document.expansion && document.expansion->netlistExport)) {
    Ui().ShowStatusText("Remapping nodes.");
    result = NumberTextNodes(document, false);
    Ui().ShowStatusText("");
  }
  if (schematic)
    for (auto& [part, pins] : g_numberingPins) pins.named = part->pinNodes;
  return result;
}

}  // namespace qv
