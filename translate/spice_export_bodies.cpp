// The bodies of the SPICE text export: one .SUBCKT per macro the schematic uses (written
// from the macro's own drawing, with its own node names), the text of library
// subcircuits when they are expanded, and the instance lines that call them.
#include <cctype>
#include <map>
#include <set>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_model.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/netlist_source.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

// Calls of parts of this type list their nodes in the order given by HeaderPinOrder; calls of
// other types keep the order of the node list.
constexpr int kSubcktType = 49;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Tells which elements of a macro's drawing can be the original of a copied part. The type is
// checked for validity before it is used as an index into the type table. Ground is accepted by
// itself, whatever pin naming its table row has.
bool TakesPartInMacroBody(const CircuitElement& part) {
  const int type = part.ElectricalType();
  if (part.kind != kElementPart || type <= 0 || !IsValidElectricalType(type)) return false;
  return type == kTypeGround || ElectricalTypeTable[type].pinNameBase != kPinNamesLettered;
}

// Scopes 0 and 1 are not instances and give null, as does a number past the last scope.
// WriteInstanceLine relies on this when CalledScope returns 0.
const ScopeEntry* ScopeRow(const SpiceExportJob& job, int scope) {
  const ExpansionCircuit& expansion = job.data->expansion;
  if (scope < 2 || scope > expansion.LastScope()) return nullptr;
  return &expansion.scopeTable[static_cast<std::size_t>(scope)];
}

// The label of a node of the macro's drawing, upper case; "" when it has none.
std::string LocalLabel(const CircuitModel& macro, int node) {
  for (const GridTextRecord& text : macro.gridTexts)
    if ((text.flags & kGridTextNodeName) && text.nodeNumber == node && !text.text.empty()) return Upper(text.text);
  return {};
}

// Returns -1 when no node carries the label, which differs from 0, the ground node. WriteMacroBody
// needs the difference: only 0 brings the grounding warning.
int LabelNode(const CircuitModel& macro, const std::string& label) {
  for (const GridTextRecord& text : macro.gridTexts)
    if ((text.flags & kGridTextNodeName) && EqualNoCase(text.text, label)) return text.nodeNumber;
  return -1;
}

// Recognises labels that read as plain node numbers. LocalNodeName refuses them, because a node
// labelled "12" could be taken for the node numbered 12. Empty text is not a number.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Gives a node's name inside the macro body. Node 5 labelled "out" becomes OUT in the PSpice and
// Spice3 dialects and 5 in the others; labelled "7" it is 5 in all of them. Ground is 0
// everywhere.
std::string LocalNodeName(const SpiceExportJob& job, const CircuitModel& macro, int node) {
  if (node <= 0) return "0";
  if (job.dialect == kDialectPSpice || job.dialect == kDialectSpice3) {
    const std::string label = LocalLabel(macro, node);
    if (!label.empty() && !AllDigits(label)) return label;
  }
  return std::to_string(node);
}

// The parts of a macro scope were copied from the macro's drawing in its element order:
// pairing each copy with its original gives the macro's own node of every pin, so the
// body is written in the macro's node names, whatever numbers the instance got.
void NameMacroScopeNodes(SpiceExportJob& job, int scope, const CircuitModel& macro) {
  std::map<int, std::string>& names = job.scopeNodeNames[scope];
  // The search only moves forward, so when a drawing holds two parts that look the same, the first
  // copy gets the first original and the second copy gets the second.
  auto source = macro.elements.begin();
  for (const CircuitElement& copy : job.document->circuit.elements) {
    if (copy.kind != kElementPart || PartScope(job, copy) != scope) continue;
    const std::string& name = GetAttributeValue(&copy, kAttrPart);
    // The search runs on its own iterator, and source moves only after a match. A copy without an
    // original would otherwise use up the rest of the drawing, and the parts after it would stay
    // unnamed.
    auto found = source;
    while (found != macro.elements.end() &&
           !(TakesPartInMacroBody(*found) && found->definition == copy.definition &&
             EqualNoCase(GetAttributeValue(&*found, kAttrPart), name)))
      ++found;
    if (found == macro.elements.end()) continue;  // a part the compile added
    source = std::next(found);
    // Pins without a counterpart on the other side are left out. When several pins share a node,
    // emplace keeps the first name found for it.
    for (std::size_t pin = 0; pin < copy.pinNodes.size() && pin < found->pinNodes.size(); ++pin)
      names.emplace(copy.pinNodes[pin], LocalNodeName(job, macro, found->pinNodes[pin]));
  }
}

// The part's "$<letter><section initial> NAME" attributes as NAME=value items, one
// continuation line per section that has any.
void WriteMacroParams(SpiceExportJob& job, std::string& line, const CircuitElement& part, char letter, int scope) {
  // The first letter of each keyword is the section initial, so letter X with "PARAMS:" looks for
  // keys that start with "$XP ". An attribute "$XP GAIN" with the value 2 gives the line "+PARAMS:
  // GAIN=2".
  for (const char* keyword : {"PARAMS:", "OPTIONAL:", "TEXT:"}) {
    const std::string prefix = std::string("$") + letter + keyword[0] + " ";
    std::string items;
    for (const AttributeRecord& attribute : part.attributes) {
      const std::string key = GetAttributeKeyName(attribute);
      if (key.size() <= prefix.size() || !EqualNoCase(std::string_view(key).substr(0, prefix.size()), prefix)) continue;
      std::string value = attribute.value;
      // At the circuit's own level the value is expanded, and if that fails the text stays as
      // entered. Inside a macro body it is left alone, so it can still name the macro's
      // parameters.
      if (scope <= 1) {
        std::string expanded;
        if (ExpandAttribute(job.data->expansion.expander, expanded, 1, value, false, kExpandDropMarkers) == kMsgOk)
          value = expanded;
      }
      TrimSpace(value);
      // An empty value becomes 0, so that no item is left with nothing after its equals sign.
      if (value.empty()) value = "0";
      if (ValueNeedsBraces(value) && value.front() != '{') value = "{" + value + "}";
      items += key.substr(prefix.size()) + "=" + value + " ";
    }
    // The line break goes into the same output text as the call or header, so sorting cannot part
    // the parameters from it.
    if (!items.empty()) line += "\n+" + std::string(keyword) + " " + items;
  }
}

// The scope whose instance the part calls; 0 when none.
int CalledScope(const SpiceExportJob& job, const CircuitElement& part) {
  // Finds the instance by the address of the calling part, so two parts that call the same
  // definition lead to different scopes. The search starts at 2, as lower scopes are not
  // instances.
  const ExpansionCircuit& expansion = job.data->expansion;
  for (int scope = 2; scope <= expansion.LastScope(); ++scope)
    if (expansion.scopeTable[static_cast<std::size_t>(scope)].callingPart == &part) return scope;
  return 0;
}

// A subcircuit call's pins in the order of the definition's header: the header pins were
// recorded on the part as "$Param <pin>" attributes in that order.
std::vector<int> HeaderPinOrder(const CircuitElement& part) {
  std::vector<int> order;
  const ComponentDefinition* component = part.definition;
  if (component) {
    for (const AttributeRecord& attribute : part.attributes) {
      const std::string key = GetAttributeKeyName(attribute);
      // The prefix "$Param " is 7 characters long, so a key of that length or less names no pin.
      if (key.size() <= 7 || !EqualNoCase(std::string_view(key).substr(0, 7), "$Param ")) continue;
      const std::string pin = key.substr(7);
      for (int i = 0; i < component->PinCount(); ++i)
        if (EqualNoCase(component->pins[static_cast<std::size_t>(i)].name, pin)) order.push_back(i);
    }
  }
  // The recorded order counts only if it names every pin exactly once, so both the length and the
  // number of distinct pins must match. For three pins, 2 0 0 has the right length but only two
  // distinct pins, and 2 0 is too short; both fall back to 0 1 2.
  std::set<int> distinct(order.begin(), order.end());
  if (static_cast<int>(order.size()) != part.PinCount() || static_cast<int>(distinct.size()) != part.PinCount()) {
    order.clear();
    for (int i = 0; i < part.PinCount(); ++i) order.push_back(i);
  }
  return order;
}

// Writes one macro as a .SUBCKT block: header, pin warnings, definitions, elements and models,
// then .ENDS. A row without a calling part or drawing writes nothing and counts as success.
MessageId WriteMacroBody(SpiceExportJob& job, int scope, const ScopeEntry& row) {
  const CircuitElement* call = row.callingPart;
  const auto* macro = static_cast<const CircuitModel*>(row.definingDocument);
  if (!call || !macro) return kMsgOk;
  AppendOutputLine(scope, "*\n");
  std::string line = ".SUBCKT " + row.definitionName;
  std::string warnings;
  std::map<int, std::string> pinOfNode;
  // Pins that have no usable node number in the drawing are numbered above its node count. With a
  // count of 6, two such pins become 7 and 8 in the Spice2G dialect.
  int nextFree = macro->nodeCount;
  const ComponentDefinition* component = call->definition;
  const int pins = component ? component->PinCount() : 0;
  for (int pin = 0; pin < pins; ++pin) {
    const std::string name = component->pins[static_cast<std::size_t>(pin)].name;
    const int node = LabelNode(*macro, name);
    // Spice2G gets node numbers. The other dialects get the pin name in upper case, the same form
    // in which LocalNodeName returns a label, so header and element lines agree.
    if (job.dialect == kDialectSpice2G) line += " " + std::to_string(node > 0 ? node : ++nextFree);
    else line += " " + Upper(name);
    if (node == 0) warnings += ";Warning pin '" + name + "' should be Grounded.\n";
    if (node > 0) {
      // The map keeps the first pin seen on each node. A second pin on that node is not inserted,
      // and the warning can then name both.
      auto [it, fresh] = pinOfNode.emplace(node, name);
      if (!fresh) warnings += ";Warning pin '" + it->second + "' and '" + name + "' are linked.\n";
    }
  }
  // The letter "." selects the attributes that belong to the definition's header, while the
  // instance lines use "X".
  WriteMacroParams(job, line, *call, '.', scope);
  NewOutputLine(scope).text = line + "\n";
  // The warnings start with ";" and the header with ".", so sorting leaves them in place, one
  // below the other.
  if (!warnings.empty()) NewOutputLine(scope).text = warnings;
  WriteParamStatements(job, scope);
  // Values inside the body keep the macro's parameters by name, so every instance can
  // pass its own through the call's PARAMS:.
  ExpansionCircuit& expansion = job.data->expansion;
  const int exporting = expansion.netlistExport;
  expansion.netlistExport = 1;
  const MessageId result = WriteElementLines(job, scope);
  // The former setting is put back before the result is tested, so that a failed body does not
  // leave the expansion in export mode.
  expansion.netlistExport = exporting;
  if (result) return result;
  // The models go between .SUBCKT and .ENDS, which makes them local to this subcircuit.
  WriteModelStatements(job, scope);
  AppendOutputLine(scope, ".ENDS %s\n", row.definitionName.c_str());
  AppendOutputLine(scope, "*\n");
  return kMsgOk;
}

// A library subcircuit's own text, from where the compile found its definition.
void WriteLibrarySubcircuitText(SpiceExportJob& job, int scope, const ScopeEntry& row) {
  if (!row.definitionPlace || !row.definitionPlace->text) return;
  const SubcktPlace& place = *row.definitionPlace;
  const std::string& text = *place.text;
  // The definition starts at the .SUBCKT statement at or before the restart offset.
  std::size_t start = std::min(place.offset, text.size());
  // Changing case keeps the length, so a position found in the upper case copy is valid in the
  // original text too.
  const std::string upper = Upper(text);
  const std::size_t head = upper.rfind(".SUBCKT", start);
  // Goes back to the beginning of the line that holds .SUBCKT. If no .SUBCKT is found, copying
  // starts at the offset itself.
  if (head != std::string::npos) start = text.rfind('\n', head) == std::string::npos ? 0 : text.rfind('\n', head) + 1;
  AppendOutputLine(scope, "*** From file %s\n", place.file.c_str());
  int depth = 0;
  std::size_t at = start;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(at, end - at);
    // Steps over the line break. After a last line without one, this lies one past the end of the
    // text and stops the loop.
    at = end + 1;
    while (!piece.empty() && piece.back() == '\r') piece.pop_back();
    std::string trimmed = piece;
    TrimSpace(trimmed);
    if (trimmed.size() > 1 && trimmed[0] == '+' && std::isalpha(static_cast<unsigned char>(trimmed[1])))
      piece.insert(piece.find('+') + 1, " ");
    if (job.dialect == kDialectSpice2G) piece = Upper(piece);
    if (StartsWithNoCase(trimmed, ".SUBCKT")) ++depth;
    AppendOutputLine(scope, "%s\n", piece.c_str()).active = 0;
    // An inner .ENDS only lowers the depth, so nested definitions are copied with the outer one.
    // The text that follows the closing .ENDS in the library stays out.
    if (StartsWithNoCase(trimmed, ".ENDS") && --depth <= 0) break;
  }
  AppendOutputLine(scope, "\n").active = 0;
}

}  // namespace

// Has to run before element lines are written, as ScopeNodeName only reads what is stored here.
// Scopes of another kind, or without a drawing, get no entry.
void PrepareScopeNodeNames(SpiceExportJob& job) {
  job.scopeNodeNames.clear();
  const ExpansionCircuit& expansion = job.data->expansion;
  for (int scope = 2; scope <= expansion.LastScope(); ++scope) {
    const ScopeEntry& row = expansion.scopeTable[static_cast<std::size_t>(scope)];
    if (row.definitionKind == kScopeMacro && row.definingDocument)
      NameMacroScopeNodes(job, scope, *static_cast<const CircuitModel*>(row.definingDocument));
  }
}

// An empty result means that the scope or the node has no name of its own in the table.
std::string ScopeNodeName(const SpiceExportJob& job, int node, int scope) {
  auto names = job.scopeNodeNames.find(scope);
  if (names == job.scopeNodeNames.end()) return {};
  auto name = names->second.find(node);
  return name == names->second.end() ? std::string() : name->second;
}

// Appends the part name, its nodes, the definition name and the parameters, for example "X1 IN OUT
// AMP" followed by "+PARAMS: GAIN=2".
void WriteInstanceLine(SpiceExportJob& job, std::string& line, const CircuitElement& part, int scope,
                       const std::vector<std::string>& nodes) {
  const int called = CalledScope(job, part);
  const ScopeEntry* row = ScopeRow(job, called);
  line += SpicePartName(job, part);
  if (part.ElectricalType() == kSubcktType) {
    // The pin order comes from the part and the nodes from the caller, so a pin beyond the end of
    // the node list is passed over.
    for (int pin : HeaderPinOrder(part))
      if (pin < static_cast<int>(nodes.size())) line += " " + nodes[static_cast<std::size_t>(pin)];
  } else {
    for (const std::string& node : nodes) line += " " + node;
  }
  std::string name = row ? row->definitionName : std::string();
  // A part that opened no scope, or whose scope has no definition name, takes the name from its
  // model attribute, expanded.
  if (name.empty()) {
    MessageId err = kMsgOk;
    name = ExpandPartAttributeText(job.data->expansion.expander, &part, ModelAttributeOfType(part.ElectricalType()), err);
  }
  line += " " + name;
  WriteMacroParams(job, line, part, 'X', scope);
  line += "\n";
}

MessageId WriteScopeBodies(SpiceExportJob& job) {
  const ExpansionCircuit& expansion = job.data->expansion;
  const bool expand = SpiceExport().expandSubckt != 0;
  for (int scope = 2; scope <= expansion.LastScope(); ++scope) {
    const ScopeEntry& row = expansion.scopeTable[static_cast<std::size_t>(scope)];
    bool written = false;
    // A definition is written once, for the first scope that uses it: if scopes 2 and 4 both call
    // AMP, only 2 writes the body. Kind and protection are compared as well as the name, so a
    // macro and a subcircuit of the same name both get their turn.
    for (int earlier = 2; earlier < scope && !written; ++earlier) {
      const ScopeEntry& other = expansion.scopeTable[static_cast<std::size_t>(earlier)];
      written = other.definitionKind == row.definitionKind && other.hidden == row.hidden &&
                EqualNoCase(other.definitionName, row.definitionName);
    }
    if (written) continue;
    if (row.definitionKind == kScopeSubcircuit) {
      // Without expansion the library's text is not copied. In the PSpice and Spice3 dialects,
      // WriteLibraryLines names the library files instead.
      if (!expand) continue;
      if (row.hidden) AppendOutputLine(scope, "* Subckt %s is protected\n", row.definitionName.c_str());
      else WriteLibrarySubcircuitText(job, scope, row);
      continue;
    }
    // A protected macro leaves only this comment in the file, and its contents are not written.
    if (row.hidden) {
      AppendOutputLine(scope, "* Macro %s is protected\n", row.definitionName.c_str());
      continue;
    }
    if (MessageId r = WriteMacroBody(job, scope, row)) return r;
  }
  return kMsgOk;
}

}  // namespace qv
