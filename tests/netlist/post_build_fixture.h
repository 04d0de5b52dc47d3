#pragma once
// A compiled circuit made by hand for the post-build checks: parts with pin nodes and
// names, and device records in the device lists as the builders would leave them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "core/state_registry.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/checks/dc_path.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/checks/post_build.h"
#include "devices/device_list.h"
#include "solver/newton.h"
#include "tests/support/recording_ui.h"
#include "netlist/expansion/expand_report.h"

namespace qv::test {

// Electrical types of the parts the fixtures place.
inline constexpr int kBatteryType = 1;
inline constexpr int kResistorType = 2;
inline constexpr int kInductorType = 3;
inline constexpr int kCapacitorType = 4;
inline constexpr int kCurrentSourceType = 11;
inline constexpr int kPulseSourceType = 13;
inline constexpr int kSineSourceType = 17;
inline constexpr int kVoltageSourceType = 30;

// A zero-filled record of the kind in its device list (the list grows to hold it).
template <class Record>
Record* NewRecord(DeviceKind kind, CircuitElement* part = nullptr) {
  DeviceList& list = DeviceListOf(kind);
  if (list.nodeSize < sizeof(Record)) RegisterDeviceKind(kind, sizeof(Record), list.destroy);
  auto* record = reinterpret_cast<Record*>(NewDeviceInstance(kind, 0));
  record->header.part = part;
  if (part) part->device = &record->header;
  return record;
}

// One device of a hand-made circuit: "R", "C", "L", "V" (voltage source), "I" (current
// source), "P" (pulse source) or "S" (sine source: a is pin 0, b the negative node, c its
// own node after the series resistance).
struct Device {
  const char* kind;
  const char* name;
  int a, b, c = 0;
};

// A union-find over node numbers: the independent reference the checks are compared to.
class NodeUnion {
 public:
  explicit NodeUnion(int nodeCount) : parent_(static_cast<std::size_t>(nodeCount) + 1) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int Root(int node) {
    while (parent_[node] != node) node = parent_[node] = parent_[parent_[node]];
    return node;
  }
  // Joins the two nodes' sets; false when they were joined already.
  bool Join(int a, int b) {
    a = Root(a);
    b = Root(b);
    parent_[a] = b;
    return a != b;
  }

 private:
  std::vector<int> parent_;
};

class PostBuildFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    FreeSimulationData();
    circuit.windowKind = 2;
    document.circuit = &circuit;
    document.expansion = &expansion;
    expansion.model = &circuit;
    expansion.windowKind = 2;
    expansion.title = "test.cir";
    expansion.expander.Init(&expansion);
    InitScopeTable(expansion, "");
    Expansion().g_currentCircuitDoc = &expansion;
    Compile().g_currentCircuitDoc = &document;
    Compile().g_gminResistance = 1e12;
  }
  void TearDown() override {
    FreeSimulationData();
    PostBuildKinds() = PostBuildKindHooks{};
    for (int kind = 0; kind < kDeviceKindCount; ++kind)
      SetDcPathEdgeCollector(static_cast<DeviceKind>(kind), nullptr);
    PipelineHooks() = CompilePipelineHooks{};
    ResetAllState();
  }

  CircuitElement& AddPart(int type, const std::string& name, std::vector<int> nodes) {
    definitions.push_back(std::make_unique<ComponentDefinition>());
    definitions.back()->type = type;
    CircuitElement& part = circuit.elements.emplace_back();
    part.definition = definitions.back().get();
    part.pinNodes = std::move(nodes);
    if (!name.empty()) SetAttributeValue(circuit, part, kAttrPart, std::string_view(name));
    for (int n : part.pinNodes) circuit.nodeCount = std::max(circuit.nodeCount, n);
    return part;
  }
  void NameNode(const char* name, int node) {
    auto& names = CompilerNodes().g_nodeNames;
    if (names.empty()) names.push_back(NodeNameEntry{"0", 0, 1, 0});
    names.push_back(NodeNameEntry{name, node, 1, 0});
  }

  // Devices of the built-in kinds, each with a part of its own unless part is given.
  Resistor* AddResistor(const std::string& name, int p, int m) {
    auto* r = NewRecord<Resistor>(DeviceKind::Resistor, &AddPart(kResistorType, name, {p, m}));
    r->p = p;
    r->m = m;
    return r;
  }
  Inductor* AddInductor(const std::string& name, int p, int m) {
    auto* l = NewRecord<Inductor>(DeviceKind::Inductor, &AddPart(kInductorType, name, {p, m}));
    l->p = p;
    l->m = m;
    return l;
  }
  Capacitor* AddCapacitor(const std::string& name, int p, int m) {
    auto* c = NewRecord<Capacitor>(DeviceKind::Capacitor, &AddPart(kCapacitorType, name, {p, m}));
    c->p = p;
    c->m = m;
    return c;
  }
  // type 30 a voltage source, 11 a current source.
  SpiceSource* AddSpiceSource(const std::string& name, int plus, int minus, int type = kVoltageSourceType) {
    auto* v = NewRecord<SpiceSource>(DeviceKind::SpiceSource, &AddPart(type, name, {plus, minus}));
    v->plus = plus;
    v->minus = minus;
    v->typeCode = type;
    return v;
  }
  // A sine source whose own node (after its series resistance) is plus; pin 0 is pin0.
  SineSource* AddSineSource(const std::string& name, int pin0, int minus, int plus) {
    auto* s = NewRecord<SineSource>(DeviceKind::SineSource, &AddPart(kSineSourceType, name, {pin0, minus}));
    s->plus = plus;
    s->minus = minus;
    return s;
  }
  PulseSource* AddPulseSource(const std::string& name, int plus, int minus) {
    auto* s = NewRecord<PulseSource>(DeviceKind::PulseSource, &AddPart(kPulseSourceType, name, {plus, minus}));
    s->plus = plus;
    s->minus = minus;
    return s;
  }

  // The devices with a part each; returns the parts by name.
  std::map<std::string, const CircuitElement*> Build(const std::vector<Device>& devices) {
    std::map<std::string, const CircuitElement*> parts;
    for (const Device& d : devices) {
      const std::string kind = d.kind;
      DeviceInstance* header = nullptr;
      if (kind == "R") header = &AddResistor(d.name, d.a, d.b)->header;
      if (kind == "C") header = &AddCapacitor(d.name, d.a, d.b)->header;
      if (kind == "L") header = &AddInductor(d.name, d.a, d.b)->header;
      if (kind == "V") header = &AddSpiceSource(d.name, d.a, d.b)->header;
      if (kind == "I") header = &AddSpiceSource(d.name, d.a, d.b, kCurrentSourceType)->header;
      if (kind == "P") header = &AddPulseSource(d.name, d.a, d.b)->header;
      if (kind == "S") header = &AddSineSource(d.name, d.a, d.b, d.c)->header;
      circuit.nodeCount = std::max(circuit.nodeCount, d.c);
      if (header) parts[d.name] = header->part;
    }
    return parts;
  }
  // Empties the circuit and the device lists for the next case of a loop.
  void Clear() {
    FreeSimulationData();
    circuit.elements.clear();
    circuit.nodeCount = 0;
    ui.messages.clear();
    ClearErrorSource();
  }
  const CircuitElement* PartNamed(const char* name) const {
    for (const CircuitElement& e : circuit.elements)
      if (GetAttributeValue(&e, AttributeKeyRef(kAttrPart)) == name) return &e;
    return nullptr;
  }

  // A check's result and messages: nothing shown for expected 0, else exactly one message
  // with the id and the text, and the result 15055.
  void ExpectReport(MessageId result, MessageId expected, const char* text) {
    if (expected == kMsgOk) {
      EXPECT_EQ(result, kMsgOk);
      EXPECT_TRUE(ui.messages.empty());
      return;
    }
    EXPECT_EQ(result, kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(LastMessageId(), expected);
    if (text) {
      EXPECT_EQ(LastText(), text);
    }
  }

  // The last message's text and check-box target; empty and null when none was shown.
  std::string LastText() const { return ui.messages.empty() ? std::string() : ui.messages.back().formatted; }
  const int* LastKeepWarning() const { return ui.messages.empty() ? nullptr : ui.messages.back().keepWarning; }
  MessageId LastMessageId() const { return ui.messages.empty() ? 0 : ui.messages.back().messageId; }
  const void* ErrorSourcePart() const { return Compile().g_errorSource.part; }

  RecordingUi ui;
  CircuitModel circuit;
  ExpansionCircuit expansion;
  CompileDocument document;
  std::vector<std::unique_ptr<ComponentDefinition>> definitions;
};

}  // namespace qv::test
