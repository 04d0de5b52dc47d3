/*
 * Allocates device records, fills the basic ones (resistor, capacitor, inductor, voltage source)
 * and ties them to the parts of the circuit being compiled. LinkDeviceToPart joins a part with its
 * main device and registers the part's name. For further devices, a builder calls MarkDeviceLists
 * before making them and OwnDevicesSince afterwards, which records the part for those that have no
 * link of their own. Other functions create and name internal nodes and evaluate attributes as
 * numbers. The side tables are keyed by the addresses of parts and devices, so they must be
 * cleared when those objects go away.
 */
#include "netlist/builders/device_instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_settings.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/node_name_index.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_scopes.h"
#include "models/device_release.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

DeviceBuildHooks g_deviceHooks;
// Node-name entries made for internal nodes (the node-name record has no generated flag).
std::vector<bool> g_generatedNames;

std::unordered_map<const CircuitElement*, void*> g_instanceData;
// The parts whose builders made internal devices, by device.
std::unordered_map<const DeviceInstance*, const CircuitElement*> g_deviceOwners;

// Installed name hooks survive the reset; of the hook structure only the allocation failure
// counter returns to 0.
void ResetDeviceInstanceState() {
  g_generatedNames.clear();
  g_instanceData.clear();
  g_deviceOwners.clear();
  g_deviceHooks.failAllocations = 0;
}
const bool g_registered = RegisterStateReset(&ResetDeviceInstanceState);

// The kind's list must hold records of at least this size; a model module that
// registered a larger record (or its own release routine) keeps it.
void EnsureRecordSize(DeviceKind kind, std::size_t size, DeviceDestroyRoutine release) {
  // A list with 200-byte records and a release routine is left alone when 160 bytes are asked for.
  // Asking for 240 registers it again at 240 with the routine it already had.
  DeviceList& list = DeviceListOf(kind);
  if (list.nodeSize < size || (!list.destroy && release))
    RegisterDeviceKind(kind, std::max(list.nodeSize, size), list.destroy ? list.destroy : release);
}

ExpansionCircuit* CurrentExpansion() {
  CompileDocument* doc = Compile().g_currentCircuitDoc;
  return doc ? doc->expansion : nullptr;
}

// Without an expansion everything is in scope 1, the same default CompilePartExpression uses for
// devices without a part.
int ScopeOf(const CircuitElement& part) {
  ExpansionCircuit* expansion = CurrentExpansion();
  return expansion ? expansion->ScopeOfPart(&part) : 1;
}

// The key FindNodeEntry compares for a name in a scope.
std::string NodeKey(std::string_view name, int scope) {
  if (scope == 0 || scope == 1) {
    std::string key(name);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  }
  return MakeScopedName(name, scope);
}

constexpr int kAnalysisAc = 1;

int PowerAttributeId() {
  static const int id = AttributeIdFromName("POWER");
  return id;
}

}  // namespace

DeviceBuildHooks& DeviceHooks() {
  (void)g_registered;
  return g_deviceHooks;
}

// Fills all four entries so that no node of the previous part remains. A two-pin part on nodes 3
// and 7 gives 3, 7, 0, 0. Since 0 is also the number of node "0", a builder cannot tell an absent
// pin from a grounded one by this value.
void LoadPinNodes() {
  CompileState& c = Compile();
  const auto* part = static_cast<const CircuitElement*>(c.g_currentCompilePart);
  for (int pin = 0; pin < 4; ++pin)
    c.g_pinNodes[pin] = part && pin < part->PinCount() ? part->pinNodes[pin] : 0;
}

// The failed compile then releases what it made (the pipeline's failure path).
void AbortOutOfMemory() { ReportMessage("E", kMsgOutOfMemory); }

// Null means failure, already reported and with error set; on success error is left as it was. A
// positive failAllocations makes that many calls fail: with 2, the next two fail and the third
// allocates.
DeviceInstance* AllocateDevice(DeviceKind kind, std::int32_t tag, MessageId& error) {
  DeviceInstance* device = nullptr;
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

DeviceInstance* AllocateDevice(DeviceKind kind, std::int32_t tag, std::size_t recordSize,
                               DeviceDestroyRoutine release, MessageId& error) {
  // The size has to be registered before the allocation below, so that the list knows how large a
  // record to make.
  EnsureRecordSize(kind, recordSize, release);
  return AllocateDevice(kind, tag, error);
}

Resistor* NewResistor(int node1, int node2, double resistance, int flag, MessageId& error) {
  auto* r = AllocateRecord<Resistor>(DeviceKind::Resistor, kTagResistor, ReleaseResistor, error);
  if (!r) return nullptr;
  r->p = node1;
  r->m = node2;
  // The three values start equal; CompilePassive sets them again if the value comes from an
  // expression.
  r->v.value = r->v.workingValue = r->v.nominalValue = resistance;
  r->v.temperatureFactor = 1.0;
  r->noise = flag;
  return r;
}

Capacitor* NewCapacitor(int node1, int node2, double capacitance, MessageId& error) {
  // Counted before the allocation adds the new record, so numbering starts at 1: with three
  // capacitors present, the new one gets state number 4.
  const int sequence = DeviceCount(DeviceKind::Capacitor);
  auto* c = AllocateRecord<Capacitor>(DeviceKind::Capacitor, kTagCapacitor, ReleaseCapacitor, error);
  if (!c) return nullptr;
  c->p = node1;
  c->m = node2;
  c->v.value = c->v.workingValue = c->v.nominalValue = capacitance;
  c->v.temperatureFactor = 1.0;
  c->stateNumber = sequence + 1;
  return c;
}

// The value comes first here, while NewResistor and NewCapacitor take the nodes first. Numbers
// convert silently between int and double, so swapped arguments would still compile.
Inductor* NewInductor(double inductance, int node1, int node2, MessageId& error) {
  const int sequence = DeviceCount(DeviceKind::Inductor);
  auto* l = AllocateRecord<Inductor>(DeviceKind::Inductor, kTagInductor, ReleaseInductor, error);
  if (!l) return nullptr;
  l->p = node1;
  l->m = node2;
  l->v.value = l->v.workingValue = l->v.nominalValue = inductance;
  l->v.temperatureFactor = 1.0;
  l->ordinal = sequence + 1;
  return l;
}

SpiceSource* NewVoltageSource(int positiveNode, int negativeNode, int typeCode, double dcValue,
                              MessageId& error) {
  auto* v = AllocateRecord<SpiceSource>(DeviceKind::SpiceSource, kTagSpiceSource, ReleaseSpiceSource, error);
  if (!v) return nullptr;
  v->plus = positiveNode;
  v->minus = negativeNode;
  v->typeCode = typeCode;
  v->form = kFormDc;
  v->lastParameter = -1;
  // The DC value goes into the working value and into both parameter sets, so they agree from the
  // start.
  v->value = v->parameters[kParamDc] = v->nominalParameters[kParamDc] = dcValue;
  v->timeScale = v->valueScale = 1.0;
  return v;
}

// Replaces the holder's text rather than adding to it. The old text is freed only after the copy
// is made, so it survives a failed allocation and the argument may even point into it. An empty
// text is stored as a non-null "", which CompilePartExpression still treats as a text to compile.
MessageId AppendExpressionText(std::string_view text, DeviceExpression& holder) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  std::free(holder.text);
  holder.text = copy;
  return kMsgOk;
}

MessageId AppendAcFrequencyExpression(const CircuitElement& part, DeviceExpression& holder) {
  if (CurrentAnalysis().g_analysisKind != kAnalysisAc) return kMsgOk;
  static const int freq = AttributeIdFromName("FREQ");
  // Tests the raw attribute first, so parts without FREQ skip the expansion. The text is tested
  // again below because the expansion itself may come out empty.
  if (GetAttributeValue(&part, AttributeKeyRef(freq)).empty()) return kMsgOk;
  MessageId error = kMsgOk;
  std::string text;
  if (ExpansionCircuit* expansion = CurrentExpansion())
    text = ExpandPartAttributeValue(*expansion, &part, freq, error);
  else
    text = GetAttributeValue(&part, AttributeKeyRef(freq));
  if (error != kMsgOk) return error;
  if (text.empty()) return kMsgOk;
  return AppendExpressionText(text, holder);
}

// Returns 0 when no circuit is being compiled; that cannot be a new node, since the count is
// raised before it is returned. A count of 12 gives node 13.
int NewInternalNode() {
  CompileDocument* doc = Compile().g_currentCircuitDoc;
  if (!doc || !doc->circuit) return 0;
  return ++doc->circuit->nodeCount;
}

MessageId NameInternalNode(const CircuitElement& part, std::string_view suffix, int node) {
  const int scope = ScopeOf(part);
  // For part Q1 and suffix "_Sense" the first try is "Q1_Sense", then "Q1_Sense_1", "Q1_Sense_2"
  // and so on until one is free. In scopes 0 and 1 NodeKey then stores it in upper case, as
  // "Q1_SENSE".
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
  // Deep in a hierarchy the name is kept as its local name, as the text reader keeps the
  // nodes of such scopes (the compiled scope paths cover every scope by now).
  const ScopePathLink* path = scope > 1 ? LinkOf(CompilerNodes().scopePaths, scope) : nullptr;
  // The test adds one for the separator: a path of 40 characters and a name of 8 count as 49.
  // Without a path the name is stored through NodeKey, whatever its length.
  const std::size_t pathLength = path ? path->length : 0;
  if (pathLength + 1 + name.size() > NodeNameIndex::kWholeNameLength && pathLength > 0) {
    entry.text = name;
    entry.local = true;
  } else {
    entry.text = NodeKey(name, scope);
  }
  entry.node = node;
  // Scope and page are narrowed to 16 bits here, so neither may exceed 32767.
  entry.scope = static_cast<std::int16_t>(scope);
  entry.page = static_cast<std::int16_t>(part.page);
  auto& names = CompilerNodes().g_nodeNames;
  // Entry 0 is kept for node "0", so a generated name does not land there even in an empty table.
  if (names.empty()) names.push_back(NodeNameEntry{"0", 0, 1, 0});
  names.push_back(std::move(entry));
  // Entries the reader added since the last generated name are filled in as false. With five names
  // read and one generated, the flags grow to six and just index 5 is true.
  g_generatedNames.resize(names.size(), false);
  g_generatedNames.back() = true;
  return kMsgOk;
}

// A zero value means no separate node is wanted, so the existing one is shared. The parameter is
// an int, so a fractional resistance has to be turned into a flag by the caller: 0.5 would arrive
// as 0. A naming failure gives -1.
int NewNamedInternalNode(int value, int existingNode, std::string_view suffix,
                         const CircuitElement& part) {
  if (value == 0) return existingNode;
  const int node = NewInternalNode();
  if (NameInternalNode(part, suffix, node) != kMsgOk) return -1;
  return node;
}

bool IsGeneratedNodeName(int entry) {
  // Entries past the end count as not generated, because the flags grow only when a name is
  // generated.
  return entry >= 0 && entry < static_cast<int>(g_generatedNames.size()) && g_generatedNames[entry];
}

void ClearGeneratedNodeNames() { g_generatedNames.clear(); }

double EvaluatePartAttribute(const CircuitElement& part, int attributeId, MessageId& error) {
  // An earlier error passes straight through, so a caller can evaluate several attributes in a row
  // and test error once at the end.
  if (error != kMsgOk) return 0.0;
  std::string text;
  MessageId err = kMsgOk;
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
  // The links are made before the name is checked, so the device knows its part even if the call
  // then fails. A null device is allowed and leaves part.device alone.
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
  part.deviceKind = static_cast<std::int16_t>(electricalType);
  ExpansionCircuit* expansion = CurrentExpansion();
  // Set whether or not a hook is installed, and it stays set if the hook fails.
  part.nameRegistered = 1;
  if (g_deviceHooks.registerPartName) {
    // The name already read, in the scope GetScopedPartName would name it by.
    const MessageId result =
        g_deviceHooks.registerPartName(part, expansion, expansion ? expansion->ScopeOfPart(&part) : 1, name);
    if (result != kMsgOk) {
      // Running out of memory is reported here; for other failures the hook is expected to have
      // given its own message.
      if (result == kMsgOutOfMemory) AbortOutOfMemory();
      return kMsgAlreadyReported;
    }
  }
  if (device) {
    const std::string& power = GetAttributeValue(&part, AttributeKeyRef(PowerAttributeId()));
    if (power.empty()) {
      // Without a POWER attribute the limit is 1.0 for the diode type and 0.1 for the others. A
      // POWER that cannot be evaluated makes the whole link fail, although the name is registered
      // by then.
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
  // Null removes the entry, so the map holds no null pointers and PartInstanceData returns null
  // just for parts without data.
  if (data)
    g_instanceData[&part] = data;
  else
    g_instanceData.erase(&part);
}

void* PartInstanceData(const CircuitElement& part) {
  auto it = g_instanceData.find(&part);
  return it == g_instanceData.end() ? nullptr : it->second;
}

void ClearPartInstanceData() {
  g_instanceData.clear();
  g_deviceOwners.clear();
}

// Notes the ends of the lists instead of walking them. The insert mode must stay the same until
// OwnDevicesSince, which relies on it to find the new records.
DeviceListMark MarkDeviceLists() {
  DeviceListMark mark;
  for (int k = 0; k < kDeviceKindCount; ++k) {
    mark.heads[k] = DeviceListTable[k]->head;
    mark.tails[k] = DeviceListTable[k]->tail;
  }
  return mark;
}

void OwnDevicesSince(const DeviceListMark& mark, const CircuitElement& part) {
  for (int k = 0; k < kDeviceKindCount; ++k) {
    const DeviceList& list = *DeviceListTable[k];
    // New devices stand after the old tail (inserted at the tail) or before the old head.
    DeviceInstance* first = mark.tails[k] ? mark.tails[k]->next : list.head;
    // With A, B marked and then C, D made, tail insertion gives A, B, C, D and the walk runs from
    // C to the end. Insertion at the head gives D, C, A, B and the walk stops at A. A list that
    // was empty at the mark is walked whole in both modes.
    DeviceInstance* stop = nullptr;
    if (g_deviceInsertMode == 1) {
      first = list.head;
      stop = mark.heads[k];
    }
    for (DeviceInstance* d = first; d && d != stop; d = d->next)
      if (!d->part) g_deviceOwners[d] = &part;
  }
}

// Null for a device that OwnDevicesSince did not record, which includes those already linked to a
// part at that time; for them device.part gives the answer.
const CircuitElement* DeviceOwnerPart(const DeviceInstance& device) {
  auto it = g_deviceOwners.find(&device);
  return it == g_deviceOwners.end() ? nullptr : it->second;
}

}  // namespace qv
