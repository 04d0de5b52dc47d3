/*
 * Creates the basic device records, adds internal nodes with unique names, evaluates part
 * attributes and ties each finished device to its part. A builder allocates a record with one of
 * the New functions, may add nodes through NewNamedInternalNode, and ends with LinkDeviceToPart,
 * which checks the name, stores the links and sets the power limit. Scopes and scoped names come
 * from the current document's expansion when there is one. Failures are reported here and passed
 * on as kMsgAlreadyReported, so callers must not report them again. The hooks, the generated-name
 * flags and the part data table are state shared by these functions.
 */
#include "netlist/device_instance.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/compile_state.h"
#include "netlist/expand_attribute.h"
#include "netlist/expand_scopes.h"

namespace qv {
namespace {

DeviceBuildHooks g_deviceHooks;
// Node-name entries made for internal nodes (the node-name record has no generated flag).
std::vector<bool> g_generatedNames;

// Holds no null pointers: setting null removes the part's entry, so a missing entry and no data
// mean the same. The keys are part addresses, so entries must be cleared before the parts go away.
std::unordered_map<const CircuitElement*, void*> g_instanceData;

// Clears per-circuit data and the forced allocation failures, but leaves the installed hook
// functions in place.
void ResetDeviceInstanceState() {
  g_generatedNames.clear();
  g_instanceData.clear();
  g_deviceHooks.failAllocations = 0;
}
const bool g_registered = RegisterStateReset(&ResetDeviceInstanceState);

// The kind's list must hold records of at least this size; a model module that
// registered a larger record keeps it.
void EnsureRecordSize(DeviceKind kind, std::size_t size) {
  // The size only grows, and the list's existing destroy function is passed on again so that
  // registering anew does not lose it.
  DeviceList& list = DeviceListOf(kind);
  if (list.nodeSize < size) RegisterDeviceKind(kind, size, list.destroy);
}

ExpansionCircuit* CurrentExpansion() {
  CompileDocument* doc = Compile().g_currentCircuitDoc;
  return doc ? doc->expansion : nullptr;
}

// Without an expansion every part counts as being in scope 1, which NodeKey treats as the unscoped
// top level.
int ScopeOf(const CircuitElement& part) {
  ExpansionCircuit* expansion = CurrentExpansion();
  return expansion ? expansion->ScopeOfPart(&part) : 1;
}

// The key FindNodeEntry compares for a name in a scope.
std::string NodeKey(std::string_view name, int scope) {
  // Scopes 0 and 1 use the bare name in upper case, so "out" becomes "OUT"; any other scope goes
  // through MakeScopedName. The stored key must match the form the search uses, or the uniqueness
  // test in NameInternalNode would miss it.
  if (scope == 0 || scope == 1) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  }
  return MakeScopedName(name, scope);
}

int PowerAttributeId() {
  static const int id = AttributeIdFromName("POWER");
  return id;
}

}  // namespace

DeviceBuildHooks& DeviceHooks() {
  (void)g_registered;
  return g_deviceHooks;
}

void LoadPinNodes() {
  CompileState& c = Compile();
  const auto* part = static_cast<const CircuitElement*>(c.g_currentCompilePart);
  // All four entries are written each time, so no node of the previous part remains. Pins the part
  // lacks, or a missing part, give 0.
  for (int pin = 0; pin < 4; ++pin)
    c.g_pinNodes[pin] = part && pin < part->PinCount() ? part->pinNodes[pin] : 0;
}

void AbortOutOfMemory() {
  // The derived data selected by kResetOutOfMemory (reader tables and definitions) is released
  // before the message is made, which leaves memory for reporting.
  if (CompileDocument* doc = Compile().g_currentCircuitDoc) ResetDerivedData(*doc, kResetOutOfMemory);
  ReportMessage("E", kMsgOutOfMemory);
}

DeviceInstance* AllocateDevice(DeviceKind kind, std::int32_t tag, MessageId& error) {
  DeviceInstance* device = nullptr;
  // A positive count makes that many calls fail in turn: with 2, the next two allocations return
  // null and the third is real. A forced failure takes the same path as a real one. On success
  // error is left untouched.
  if (g_deviceHooks.failAllocations > 0)
    --g_deviceHooks.failAllocations;
  else
    device = NewDeviceInstance(kind, tag);
  if (!device) {
    AbortOutOfMemory();
    error = kMsgAlreadyReported;
  }
  return device;
}

ResistorInstance* NewResistor(int node1, int node2, double resistance, int flag, MessageId& error) {
  EnsureRecordSize(DeviceKind::Resistor, sizeof(ResistorInstance));
  auto* r = reinterpret_cast<ResistorInstance*>(AllocateDevice(DeviceKind::Resistor, kTagResistor, error));
  if (!r) return nullptr;
  r->node1 = node1;
  r->node2 = node2;
  // All three values start equal; a caller that needs them to differ changes the returned record.
  r->resistance = r->nominalResistance = r->baseResistance = resistance;
  r->flags = flag;
  return r;
}

CapacitorInstance* NewCapacitor(int node1, int node2, double capacitance, MessageId& error) {
  EnsureRecordSize(DeviceKind::Capacitor, sizeof(CapacitorInstance));
  // Read before the allocation, so the number counts the capacitors already present and the first
  // one gets 0.
  const int sequence = DeviceCount(DeviceKind::Capacitor);
  auto* c = reinterpret_cast<CapacitorInstance*>(AllocateDevice(DeviceKind::Capacitor, kTagCapacitor, error));
  if (!c) return nullptr;
  c->node1 = node1;
  c->node2 = node2;
  c->capacitance = c->nominalCapacitance = c->baseCapacitance = capacitance;
  c->sequence = sequence;
  return c;
}

InductorInstance* NewInductor(double inductance, int node1, int node2, MessageId& error) {
  EnsureRecordSize(DeviceKind::Inductor, sizeof(InductorInstance));
  const int sequence = DeviceCount(DeviceKind::Inductor);
  auto* l = reinterpret_cast<InductorInstance*>(AllocateDevice(DeviceKind::Inductor, kTagInductor, error));
  if (!l) return nullptr;
  l->node1 = node1;
  l->node2 = node2;
  l->inductance = l->nominalInductance = l->baseInductance = inductance;
  l->sequence = sequence;
  return l;
}

SpiceSourceInstance* NewVoltageSource(int positiveNode, int negativeNode, int typeCode,
                                      double dcValue, MessageId& error) {
  EnsureRecordSize(DeviceKind::SpiceSource, sizeof(SpiceSourceInstance));
  auto* v = reinterpret_cast<SpiceSourceInstance*>(
      AllocateDevice(DeviceKind::SpiceSource, kTagSpiceSource, error));
  if (!v) return nullptr;
  v->positiveNode = positiveNode;
  v->negativeNode = negativeNode;
  v->typeCode = typeCode;
  v->dcValue = v->nominalDcValue = dcValue;
  return v;
}

int NewInternalNode() {
  CompileDocument* doc = Compile().g_currentCircuitDoc;
  if (!doc || !doc->circuit) return 0;
  // Node numbers are handed out by raising the circuit's count: with 12 nodes the new one is 13.
  // The 0 returned without a circuit is also the ground number.
  return ++doc->circuit->nodeCount;
}

MessageId NameInternalNode(const CircuitElement& part, std::string_view suffix, int node) {
  const int scope = ScopeOf(part);
  std::string base = GetPartNameUpper(&part);
  base += suffix;
  std::string name = base;
  // FindNodeEntry searches every page (-1): a generated name must be unique in its scope.
  for (int n = 1; FindNodeEntry(name, scope, -1) >= 0; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "_%d", n);
    name = base + number;
  }
  NodeNameEntry entry;
  entry.name = NodeKey(name, scope);
  entry.node = node;
  entry.scope = static_cast<std::int16_t>(scope);
  entry.page = static_cast<std::int16_t>(part.page);
  auto& names = CompilerNodes().g_nodeNames;
  // Entry 0 of the table is ground, so it is put in before the first generated name when the table
  // is still empty.
  if (names.empty()) names.push_back(NodeNameEntry{"0", 0, 1, 0});
  names.push_back(std::move(entry));
  // The flags run parallel to the name table. Entries added elsewhere since the last call are
  // filled in as false, and only the new last entry is marked.
  g_generatedNames.resize(names.size(), false);
  g_generatedNames.back() = true;
  return kMsgOk;
}

int NewNamedInternalNode(int value, int existingNode, std::string_view suffix,
                         const CircuitElement& part) {
  // Zero means that no separate node is needed and the device connects straight to the existing
  // one. Otherwise the result is a new node, or -1 when it could not be named.
  if (value == 0) return existingNode;
  const int node = NewInternalNode();
  if (NameInternalNode(part, suffix, node) != kMsgOk) return -1;
  return node;
}

bool IsGeneratedNodeName(int entry) {
  return entry >= 0 && entry < static_cast<int>(g_generatedNames.size()) && g_generatedNames[entry];
}

void ClearGeneratedNodeNames() { g_generatedNames.clear(); }

double EvaluatePartAttribute(const CircuitElement& part, int attributeId, MessageId& error) {
  // An earlier error makes this a no-op returning 0, so a builder can read several attributes in a
  // row and test error once at the end.
  if (error != kMsgOk) return 0.0;
  std::string text;
  MessageId err = kMsgOk;
  // With an expansion the text is expanded in the part's scope first; without one the attribute is
  // evaluated as written. A failure in either step is reported once, with the attribute's name.
  if (ExpansionCircuit* expansion = CurrentExpansion())
    text = ExpandPartAttributeValue(*expansion, &part, attributeId, err);
  else
    text = GetAttributeValue(&part, AttributeKeyRef(attributeId));
  double value = 0.0;
  if (err == kMsgOk) value = EvaluateNumberText(text.c_str(), &err);
  if (err != kMsgOk) {
    // The evaluator's own message, with the attribute named in a row.
    const char* key = GetAttributeKeyName(attributeId);
    ReportMessage("NME", &part, "Attribute:", key ? key : "", err);
    error = kMsgAlreadyReported;
    return 0.0;
  }
  return value;
}

MessageId LinkDeviceToPart(DeviceInstance* device, int electricalType, void* modelInstance,
                           void* instanceData, CircuitElement& part) {
  // The device may be null for a part that has no single record. The part is then still named and
  // registered, and only the device link and the power limit are skipped.
  if (device) {
    device->part = &part;
    part.device = device;
  }
  const std::string name = GetPartNameUpper(&part);
  if (name.empty()) {
    ReportMessage("NE", &part, kMsgMustSpecifyPartName);
    return kMsgAlreadyReported;
  }
  if (g_deviceHooks.checkPartName) {
    // Reserved symbol names, duplicate part names and illegal characters.
    if (g_deviceHooks.checkPartName(part, name, 418) != kMsgOk) return kMsgAlreadyReported;
  }
  part.compilerLink = modelInstance;
  SetPartInstanceData(part, instanceData);
  part.deviceKind = electricalType;
  ExpansionCircuit* expansion = CurrentExpansion();
  // Must be set before registerPartName, which receives this scoped name, whereas the check above
  // gets the plain one.
  part.compilerText = expansion ? GetScopedPartName(expansion, &part) : name;
  if (g_deviceHooks.registerPartName) {
    const MessageId result = g_deviceHooks.registerPartName(part, part.compilerText);
    if (result != kMsgOk) {
      // Running out of memory is the one result reported here; for other failures the hook is
      // taken to have reported already.
      if (result == kMsgOutOfMemory) AbortOutOfMemory();
      return kMsgAlreadyReported;
    }
  }
  if (device) {
    const std::string& power = GetAttributeValue(&part, AttributeKeyRef(PowerAttributeId()));
    if (power.empty()) {
      // An empty POWER attribute gives 1.0 for a diode and 0.1 for other types. A written value is
      // evaluated, and an error in it fails the link after the part has been registered.
      device->powerLimit = electricalType == kDiodeType ? 1.0 : 0.1;
    } else {
      MessageId error = kMsgOk;
      device->powerLimit = EvaluatePartAttribute(part, PowerAttributeId(), error);
      if (error != kMsgOk) return error;
    }
  }
  return kMsgOk;
}

void SetPartInstanceData(CircuitElement& part, void* data) {
  if (data)
    g_instanceData[&part] = data;
  else
    g_instanceData.erase(&part);
}

void* PartInstanceData(const CircuitElement& part) {
  auto it = g_instanceData.find(&part);
  return it == g_instanceData.end() ? nullptr : it->second;
}

void ClearPartInstanceData() { g_instanceData.clear(); }

}  // namespace qv
