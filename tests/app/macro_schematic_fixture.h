#pragma once
// Schematics with macros, built in code: a small component library (resistor, SPICE
// voltage source, ground, macros and subcircuits with named pins), macro files written
// as circuit files into the test's folder, and a top-level schematic compiled by the
// whole engine and solved for its operating point.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_library.h"
#include "circuit/node_names.h"
#include "circuit/node_numbering.h"
#include "circuit/selection_ops.h"
#include "core/paths.h"
#include "devices/device_list.h"
#include "models/temperature_update.h"
#include "netlist/circuit_compile.h"
#include "solver/transient_run.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/recording_sink.h"

namespace qv::test {

struct PinSpec {
  int x, y;
  const char* name = "";
};

// Places parts, labels and statements on page 0 of a schematic document. Positions are
// taken from (10, 10): circuit files keep coordinates from 1 up.
class SchematicWriter {
 public:
  explicit SchematicWriter(CCirDoc& document) : doc_(document) {}
  CircuitElement& Part(const ComponentDefinition& component, const std::string& name, int x, int y,
                       const std::string& value = {}) {
    CircuitElement& e = *doc_.circuit.NewElement();
    e.kind = kElementPart;
    e.definition = &component;
    e.x1 = x + kOrigin;
    e.y1 = y + kOrigin;
    e.pinNodes.assign(component.pins.size(), 0);
    SetAttributeValue(doc_.circuit, e, kAttrPart, std::string_view(name));
    if (!value.empty()) SetAttributeValue(doc_.circuit, e, component.type == 22 ? kAttrFile : kAttrValue,
                                          std::string_view(value));
    return e;
  }
  void Attribute(CircuitElement& part, const std::string& key, const std::string& value) {
    SetAttributeValue(doc_.circuit, part, std::string_view(key), std::string_view(value));
  }
  // A node label (a plain name) or a statement (a text beginning with ".").
  void Text(const std::string& text, int x, int y) {
    GridTextRecord& t = *doc_.circuit.NewGridText();
    t.text = text;
    t.x = x + kOrigin;
    t.y = y + kOrigin;
    UpdateGridTextNodeFlag(t);
  }
  void Wire(int x1, int y1, int x2, int y2) {
    CircuitElement& e = *doc_.circuit.NewElement();
    e.kind = kElementWire;
    e.x1 = x1 + kOrigin;
    e.y1 = y1 + kOrigin;
    e.x2 = x2 + kOrigin;
    e.y2 = y2 + kOrigin;
  }

 private:
  static constexpr int kOrigin = 10;
  CCirDoc& doc_;
};

class MacroSchematicTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    library.stamp.path = (home.path() / "parts.cmp").string();
    auto add = [&](int type, const char* name, std::vector<PinSpec> pins) -> const ComponentDefinition& {
      ComponentDefinition& d = library.definitions.emplace_back();
      d.type = type;
      d.name = name;
      for (const PinSpec& p : pins) {
        ComponentPin pin;
        pin.x = static_cast<std::int16_t>(p.x);
        pin.y = static_cast<std::int16_t>(p.y);
        pin.name = p.name;
        if (type == 22 || type == 49) pin.kind = 'a';
        d.pins.push_back(pin);
      }
      return d;
    };
    resistor = &add(2, "Resistor", {{0, 0}, {4, 0}});
    source = &add(30, "VSpice", {{0, 0}, {0, 4}});
    ground = &add(18, "Ground", {{0, 0}});
    twoPin = &add(22, "TWOPIN", {{0, 0, "IN"}, {4, 0, "OUT"}});
    threePin = &add(22, "THREEPIN", {{0, 0, "A"}, {4, 0, "B"}, {8, 0, "C"}});
    subckt = &add(49, "HALFSUB", {{0, 0, "P"}, {4, 0, "Q"}});
    top.SetPathName((home.path() / "top.cir").string());
    top.circuit.loadedForLookup = true;  // numbered without a window
  }
  void TearDown() override {
    ReleaseCompileData(top);
    EngineFixture::TearDown();
  }

  // Writes a macro file made by `place` into the test folder.
  template <class Place>
  void WriteMacro(const std::string& fileName, Place place) {
    CCirDoc macro;
    SchematicWriter writer(macro);
    place(writer);
    const std::string path = (home.path() / fileName).string();
    ASSERT_EQ(macro.SaveToPath(&path), kMsgOk) << Messages();
  }
  // A divider: R1 from IN to OUT, R2 from OUT to ground; values {RTOP} and {RBOT}.
  void WriteDivider(const std::string& fileName, const std::string& parameters) {
    WriteMacro(fileName, [&](SchematicWriter& w) {
      w.Part(*resistor, "R1", 0, 0, "{RTOP}");
      w.Part(*resistor, "R2", 4, 0, "{RBOT}");
      w.Part(*ground, "G1", 8, 0);
      w.Text("IN", 0, 0);
      w.Text("OUT", 4, 0);
      if (!parameters.empty()) w.Text(".PARAMETERS(" + parameters + ")", 20, 20);
    });
  }

  // V1 (10 V) on node A at (0,0); the call's first pin there, its second pin at (4,0)
  // with the load R9 to ground.
  CircuitElement& PlaceCall(SchematicWriter& w, const ComponentDefinition& component, const std::string& name,
                            const std::string& file, double load = 1e3) {
    w.Part(*source, "V1", 0, 0, "DC 10");
    w.Part(*ground, "G0", 0, 4);
    CircuitElement& call = w.Part(component, name, 0, 0, file);
    w.Part(*resistor, "R9", 4, 0, std::to_string(load));
    w.Part(*ground, "G9", 8, 0);
    return call;
  }

  MessageId Compile() {
    top.circuit.renumberNeeded = true;
    const MessageId result = CompileCircuitDocument(top, true);
    if (result != kMsgOk) return result;
    double temperature = 27.0;
    EXPECT_EQ(UpdateModelTemperatures(temperature), kMsgOk);
    EXPECT_EQ(UpdateDeviceTemperatures(temperature), kMsgOk);
    return result;
  }
  MessageId OperatingPoint() {
    TransientLimits limits;
    limits.stopTime = 1e-3;
    limits.flagWord = 0xC0;
    return RunTransient(limits, sink);
  }
  // The node of a (scoped) node name; -1 when the compile has no such name.
  static int NodeOf(const std::string& name) {
    for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
      if (NodeEntryNameIs(entry, name)) return entry.node;
    return -1;
  }
  // The node of a pin of the circuit's own part of that name.
  int PartNode(const std::string& name, int pin) const {
    for (const CircuitElement& e : top.circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return e.pinNodes.at(pin);
    ADD_FAILURE() << "no part " << name;
    return -1;
  }
  double Voltage(const std::string& name) const {
    const int node = NodeOf(name);
    EXPECT_GE(node, 0) << "no node " << name;
    if (node <= 0 || sink.points.empty()) return 0.0;
    return sink.points.back().solution[static_cast<std::size_t>(node)];
  }
  std::vector<MessageId> MessageIds() const {
    std::vector<MessageId> ids;
    for (const MessageRecord& m : ui.messages) ids.push_back(m.messageId);
    return ids;
  }
  MessageId LastMessage() const { return ui.messages.empty() ? 0 : ui.messages.back().messageId; }

  const ComponentDefinition* resistor = nullptr;
  const ComponentDefinition* source = nullptr;
  const ComponentDefinition* ground = nullptr;
  const ComponentDefinition* twoPin = nullptr;
  const ComponentDefinition* threePin = nullptr;
  const ComponentDefinition* subckt = nullptr;
  CCirDoc top;
  RecordingSink sink;
};

}  // namespace qv::test
