#include "netlist/expr_circuit.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/node_names.h"
#include "core/pointer_map.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/statements/text_node.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "expr/run_data.h"
#include "models/core_model.h"
#include "devices/bsim4_records.h"
#include "devices/controlled_source_records.h"
#include "devices/ekv_records.h"
#include "devices/igbt_records.h"
#include "devices/line_records.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "circuit/cct_doc.h"
#include "netlist/builders/current_sense.h"
#include "netlist/builders/display_sense.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/digital_build.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expr_device_values.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/device_list.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

ExprCircuit g_published;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Node names by node number: the first top-level name of each analog node that does not
// begin with a digit, else its first name of any scope (a schematic names every node by its number and
// then by its node-name texts: V(A) finds the node a text "A" marks).
void PublishNodeNames(const CircuitModel& circuit) {
  const int nodeCount = circuit.nodeCount;
  g_published.nodeNames.assign(static_cast<std::size_t>(nodeCount) + 1, std::string());
  g_published.nodeNames[0].assign(1, '0');
  std::vector<bool> named(static_cast<std::size_t>(nodeCount) + 1, false);
  const auto& table = CompilerNodes().g_nodeNames;
  for (std::size_t e = 0; e < table.size(); ++e) {
    const NodeNameEntry& entry = table[e];
    if (entry.node <= 0 || entry.node > nodeCount || entry.text.empty()) continue;
    // Digital nodes are numbered apart: their numbers name no analog node.
    if (TextNodeKind(static_cast<int>(e)) == 1) continue;
    const auto at = static_cast<std::size_t>(entry.node);
    const bool proper = entry.scope == 1 && !std::isdigit(static_cast<unsigned char>(entry.text[0]));
    if (g_published.nodeNames[at].empty() || (proper && !named[at])) {
      g_published.nodeNames[at] = NodeEntryName(entry);
      named[at] = proper;
    }
  }
  for (int n = 1; n <= nodeCount; ++n)
    if (g_published.nodeNames[static_cast<std::size_t>(n)].empty()) g_published.nodeNames[static_cast<std::size_t>(n)] = std::to_string(n);
}

struct PartDevice {
  DeviceKind kind;
  DeviceInstance* device;
};

// The first device each element built, over every device list in order, by the element's
// position in the element list (which the elements' compilerIndex takes for the look-up:
// no hashing and, as devices are built in element order, memory read in order).
std::vector<PartDevice> FirstDevices(CircuitModel& circuit, std::vector<const CircuitElement*>& byPosition) {
  byPosition.reserve(circuit.elements.size());
  for (CircuitElement& element : circuit.elements) {
    element.compilerIndex = static_cast<int>(byPosition.size());
    byPosition.push_back(&element);
  }
  std::vector<PartDevice> first(byPosition.size(), PartDevice{DeviceKind::Resistor, nullptr});
  for (int kind = 0; kind < kDeviceKindCount; ++kind)
    for (DeviceInstance* d : Devices(static_cast<DeviceKind>(kind))) {
      if (!d->part) continue;
      const int at = d->part->compilerIndex;
      if (at < 0 || at >= static_cast<int>(byPosition.size()) || byPosition[static_cast<std::size_t>(at)] != d->part)
        continue;  // not an element of this circuit
      PartDevice& slot = first[static_cast<std::size_t>(at)];
      // A display part is read through its own record (its currents are its sense
      // sources'), not through the first resistor built with it.
      const bool ownDisplayRecord = IsSensedDisplayKind(static_cast<DeviceKind>(kind)) && d->part->device == d;
      if (!slot.device || ownDisplayRecord) slot = PartDevice{static_cast<DeviceKind>(kind), d};
    }
  return first;
}

// The lower-case first letter of each of the first four pin names of a component, kept
// for the components met so far (a circuit uses few, each for many parts).
class PinLetterCache {
 public:
  // The letters of the component's pins 0 to pins - 1 (pins at most 4).
  const char* Letters(const ComponentDefinition* definition, int pins) {
    Row* row = &noDefinition_;
    if (definition) {
      const std::size_t* known = where_.Find(definition);
      if (!known) {
        where_.TryEmplace(definition, rows_.size());
        rows_.push_back(Row{definition, "", 0});
      }
      row = &rows_[known ? *known : rows_.size() - 1];
    }
    for (; row->named < pins; ++row->named) {
      const std::string name = definition ? GetPinName(*definition, row->named) : std::string();
      row->letters[row->named] = name.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    }
    return row->letters;
  }

 private:
  struct Row {
    const ComponentDefinition* definition;
    char letters[5];
    int named;  // letters known so far
  };
  std::vector<Row> rows_;
  PointerMap<std::size_t> where_;  // row of each component
  Row noDefinition_{nullptr, "", 0};
};

// The solver vector slot of a state's present value, or null.
double* StateSlot(std::vector<double>& history, int stateNumber) {
  const std::size_t index = static_cast<std::size_t>(stateNumber - 1) * kHistorySlots;
  return stateNumber > 0 && index < history.size() ? &history[index] : nullptr;
}

// The pin currents of a transistor, by pin letter: each pin's present current and its AC
// pair (null when the kind keeps its AC current elsewhere or not at all).
void SetPinCurrents(ExprPart& part, const char* letters, std::initializer_list<double*> present,
                    std::initializer_list<double*> ac) {
  std::copy(letters, letters + std::char_traits<char>::length(letters), part.currentPins);
  std::copy(present.begin(), present.end(), part.pinCurrents);
  std::copy(ac.begin(), ac.end(), part.acPinCurrents);
}

// A kept complex current serves both runs: its real part outside AC, the pair in AC.
void SetComplexPinCurrents(ExprPart& part, const char* letters, ComplexValue* currents, int count) {
  std::copy(letters, letters + count, part.currentPins);
  for (int i = 0; i < count; ++i) part.pinCurrents[i] = part.acPinCurrents[i] = &currents[i].real;
}

void FillPinCurrents(ExprPart& part, DeviceKind kind, DeviceInstance* device) {
  switch (kind) {
    case DeviceKind::Mosfet: {
      auto* m = reinterpret_cast<Mosfet*>(device);
      // The slots hold addresses: the instance needs its AC record now.
      MosfetAcCurrents* ac = OwnAcCurrents(*m);
      if (!ac) throw std::bad_alloc();
      SetPinCurrents(part, "gdsb", {&m->gateCurrent, &m->drainCurrent, &m->sourceCurrent, &m->bulkCurrent},
                     {&ac->gate.real, &ac->drain.real, &ac->source.real, &ac->bulk.real});
      break;
    }
    case DeviceKind::EkvMosfet: {
      // The EKV model has no AC power pass: no AC pin currents.
      auto* m = reinterpret_cast<EkvMosfet*>(device);
      SetPinCurrents(part, "gdsb", {&m->ig, &m->id, &m->is, &m->ib}, {nullptr, nullptr, nullptr, nullptr});
      break;
    }
    case DeviceKind::Bsim4Mosfet: {
      // BSIM4 keeps its four terminal currents of every load (the tunnelling, leakage and
      // substrate currents included) and its four AC currents.
      auto* m = reinterpret_cast<Bsim4Mosfet*>(device);
      SetPinCurrents(part, "gdsb", {&m->ig, &m->id, &m->is, &m->ib},
                     {&m->acTerminal[0].real, &m->acTerminal[1].real, &m->acTerminal[2].real, &m->acTerminal[3].real});
      break;
    }
    case DeviceKind::Bjt:
      SetComplexPinCurrents(part, "cbes", reinterpret_cast<Bjt*>(device)->terminalCurrents, 4);
      break;
    case DeviceKind::Jfet:
    case DeviceKind::GaasFet:
      SetComplexPinCurrents(part, "gds", reinterpret_cast<JunctionFet*>(device)->terminalCurrents, 3);
      break;
    case DeviceKind::TransmissionLine: {
      auto* t = reinterpret_cast<TransmissionLine*>(device);
      SetPinCurrents(part, "ab", {&device->deviceCurrent.real, &t->port2Current},
                     {&device->acDeviceCurrent.real, &t->acPort2Current.real});
      break;
    }
    case DeviceKind::LossyLine: {
      auto* t = reinterpret_cast<LossyLine*>(device);
      SetPinCurrents(part, "ab", {&device->deviceCurrent.real, &t->port2Current},
                     {&device->acDeviceCurrent.real, &t->acPort2Current.real});
      break;
    }
    case DeviceKind::Igbt:
      SetComplexPinCurrents(part, "cge", reinterpret_cast<Igbt*>(device)->terminalCurrents, 3);
      break;
    default:
      break;
  }
}

void FillDeviceFields(ExprPart& part, DeviceKind kind, DeviceInstance* device, int inductorOrdinal) {
  SolverState& s = Solver();
  // The power slots hold addresses: the device needs its own power record for them.
  if (!OwnDevicePowers(kind, *device)) throw std::bad_alloc();
  part.current = &device->deviceCurrent.real;
  part.acCurrent = &device->acDeviceCurrent.real;
  part.powerSlots[0] = &device->powers->generatedPower.real;
  part.powerSlots[1] = &device->powers->dissipatedPower.real;
  part.powerSlots[2] = &device->powers->storedPower.real;
  part.acPowerSlots[0] = &device->powers->acGeneratedPower.real;
  part.acPowerSlots[1] = &device->powers->acDissipatedPower.real;
  part.acPowerSlots[2] = &device->powers->acStoredPower.real;
  FillPinCurrents(part, kind, device);
  part.device = device;
  part.deviceList = &DeviceListOf(kind);
  switch (kind) {
    case DeviceKind::Resistor:
      part.resistance = &reinterpret_cast<Resistor*>(device)->v.effectiveValue;
      break;
    case DeviceKind::Capacitor: {
      auto* c = reinterpret_cast<Capacitor*>(device);
      part.capacitance = &c->v.effectiveValue;
      part.charge = StateSlot(s.g_chargeHistory, c->stateNumber);
      break;
    }
    case DeviceKind::Inductor: {
      auto* l = reinterpret_cast<Inductor*>(device);
      part.inductance = &l->v.effectiveValue;
      part.branchIndex = s.g_nodeCount + inductorOrdinal;
      if (l->core) part.core = CoreExpressionState(l->core);  // B(L), H(L) ... of its core
      break;
    }
    case DeviceKind::SpiceSource: {
      auto* v = reinterpret_cast<SpiceSource*>(device);
      if (v->typeCode == kSourceTypeVoltage) part.branchIndex = v->branch;
      break;
    }
    case DeviceKind::SineSource:
      part.branchIndex = reinterpret_cast<SineSource*>(device)->branch;
      break;
    case DeviceKind::PulseSource:
      part.branchIndex = reinterpret_cast<PulseSource*>(device)->branch;
      break;
    case DeviceKind::UserSource:
      part.branchIndex = reinterpret_cast<UserSource*>(device)->branch;
      break;
    case DeviceKind::PolySource: {
      // E and H own their output branch; G and F have none (their current is kept).
      auto* p = reinterpret_cast<PolySource*>(device);
      if (p->branch > 0) part.branchIndex = p->branch;
      break;
    }

    case DeviceKind::DependentSource: {
      auto* d = reinterpret_cast<DependentSource*>(device);
      if (d->electricalType == kTypeVofV) part.branchIndex = d->branch;
      if (d->electricalType == kTypeVofI) part.branchIndex = d->branch + 1;  // after the sense branch
      break;
    }
    default:
      break;
  }
}

}  // namespace

ModelParameterRef FindPublishedModelParameter(const void* model, std::string_view name) {
  ModelParameterRef ref;
  auto* instance = static_cast<ModelInstance*>(const_cast<void*>(model));
  if (!instance) return ref;
  ref.index = FindModelParameter(instance->type, name);
  const ModelParameterEntry* entry = GetModelParameterEntry(instance->type, ref.index);
  // Only real-valued parameters are numbers an expression can read; a state character or
  // a text parameter is refused like a name that is not there.
  if (entry && entry->valueType == kModelValueReal &&
      static_cast<std::size_t>(ref.index) < instance->working.values.size())
    ref.value = &instance->working.values[static_cast<std::size_t>(ref.index)];
  return ref;
}

namespace {

bool ExpandWithCurrentCircuit(const char* text, std::string* expanded, MessageId* error, bool wholeTextBraced) {
  CCTDoc* document = CurrentCircuit().g_currentCircuitDoc;
  if (!document || !text) return false;
  *error = kMsgOk;
  CircuitCompileData* data = FindCompileData(*document);
  if (!data) {
    *expanded = text;  // never compiled: nothing is defined yet
    return true;
  }
  constexpr int kTopScope = 1;
  constexpr int kMarkersAsParentheses = 1;
  *error = ExpandAttribute(data->expansion.expander, *expanded, kTopScope, text, wholeTextBraced, kMarkersAsParentheses);
  return true;
}

}  // namespace

bool ExpandCurrentCircuitText(const char* text, std::string* expanded, MessageId* error) {
  return ExpandWithCurrentCircuit(text, expanded, error, false);
}

bool ExpandCurrentCircuitExpression(const char* text, std::string* expanded, MessageId* error) {
  return ExpandWithCurrentCircuit(text, expanded, error, true);
}

MessageId ExpandExpressionTextOfCircuit(const void*, std::string_view text, std::string& out) {
  const std::string copy(text);
  MessageId error = kMsgOk;
  if (!ExpandCurrentCircuitExpression(copy.c_str(), &out, &error)) out = copy;
  return error;
}

namespace {

// The compile whose parts the published circuit fills when they are first asked for.
const CompileDocument* g_partsSource = nullptr;

void PublishParts(ExprCircuit& published) {
  const CompileDocument* document = g_partsSource;
  g_partsSource = nullptr;
  if (!document || !document->circuit) return;
  CircuitModel& circuit = *document->circuit;
  std::vector<const CircuitElement*> byPosition;
  const std::vector<PartDevice> devices = FirstDevices(circuit, byPosition);
  PointerMap<int> inductorOrdinals;
  int ordinal = 0;
  for (DeviceInstance* d : Devices(DeviceKind::Inductor)) inductorOrdinals.TryEmplace(d, ++ordinal);
  PinLetterCache pinLetters;
  std::size_t withDevice = 0;
  for (const PartDevice& device : devices) withDevice += device.device != nullptr;
  published.parts.reserve(withDevice);

  for (std::size_t at = 0; at < byPosition.size(); ++at) {
    const CircuitElement& element = *byPosition[at];
    const PartDevice* device = &devices[at];
    if (element.kind != kElementPart || !device->device) continue;
    ExprPart part;
    // Parts of subcircuit instances are named by their instance path (X1.R1).
    part.name = document->expansion ? GetScopedPartName(document->expansion, &element)
                                    : Upper(GetAttributeValue(&element, kAttrPart));
    part.electricalType = element.ElectricalType();
    if (IsValidElectricalType(part.electricalType))
      part.deviceKinds = ElectricalTypeTable[part.electricalType].deviceKinds;
    const int pins = std::min(4, static_cast<int>(element.pinNodes.size()));
    const char* letters = pinLetters.Letters(element.definition, pins);
    for (int pin = 0; pin < pins; ++pin) {
      part.nodes[pin] = element.pinNodes[pin];
      part.pinLetters[pin] = letters[pin];
    }
    const int* inductor = inductorOrdinals.Find(device->device);
    FillDeviceFields(part, device->kind, device->device, inductor ? *inductor : 0);
    part.model = device->device->model;
    part.deviceKind = static_cast<int>(device->kind);
    published.parts.push_back(std::move(part));
  }
}

}  // namespace

void PublishCircuitToExpressions(const CompileDocument& document) {
  g_published = ExprCircuit{};
  g_published.findModelParameter = FindPublishedModelParameter;
  g_published.senseCurrent = SenseCurrentOfPart;
  g_published.deviceValue = DeviceValueOfPart;
  g_published.nodeInScope = [](std::string_view name, int scope) { return GetNodeNumber(name, scope, -1); };
  PublishNodeNames(*document.circuit);
  PublishDigitalNodes(g_published);
  // The part table waits for the first expression that reads a part: the devices, parts
  // and solver vectors it points into stay as they are until the circuit is withdrawn or
  // compiled again.
  g_partsSource = &document;
  g_published.publishParts = PublishParts;

  ExprRunData& run = RunData();
  SolverState& s = Solver();
  run.circuit = &g_published;
  run.solution.solution = s.g_solution.data();
  run.solution.acSolution = s.g_acSolution.data();
  run.solution.size = static_cast<int>(s.g_solution.size());
  run.solution.exists = !s.g_solution.empty();
  run.solution.dcSolution = &s.g_dcSolution;
}

void PublishCircuitNamesToExpressions(const CompileDocument& document) {
  PublishCircuitToExpressions(document);
  RunData().solution = ExprSolutionState{};
}

void ForgetPublishedParts(const CompileDocument& document) {
  if (g_partsSource != &document) return;
  g_partsSource = nullptr;
  g_published.publishParts = nullptr;
}

void WithdrawCircuitFromExpressions() {
  g_partsSource = nullptr;
  ExprRunData& run = RunData();
  if (run.circuit == &g_published) run.circuit = nullptr;
  run.solution = ExprSolutionState{};
  g_published = ExprCircuit{};
}

const ExprCircuit& PublishedCircuit() {
  CircuitParts(g_published);  // the part table as an expression would see it
  return g_published;
}

}  // namespace qv
