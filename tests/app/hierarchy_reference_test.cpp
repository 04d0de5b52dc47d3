// Hierarchical circuits against the reference simulator (ngspice): the scoped names of
// devices and nodes of a SPICE text with nested subcircuits, and a schematic that places
// the same hierarchy as macro files (.MAC), whose operating point, node and device counts
// and names must agree with ngspice's for the SPICE text of the same circuit
// (tests/data/app/reference/macro_hierarchy_op.cir).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "app/spice_text_file.h"
#include "circuit/electrical_types.h"
#include "netlist/expr_circuit.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/macro_schematic_fixture.h"

namespace qv {
namespace {

struct ReferenceNames {
  std::set<std::string> devices;
  std::set<std::string> nodes;
};

// ngspice names a device inside instances "r.x1.x2.r1" (the letter again before each
// nested definition's instance); the program writes the instance path, X1.X2.R1.
std::string ProgramName(const std::string& ngspiceName) {
  std::vector<std::string> parts;
  std::stringstream in(ngspiceName);
  for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
  std::string name;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].size() == 1 && i + 1 < parts.size()) continue;
    name += (name.empty() ? "" : ".") + parts[i];
  }
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

ReferenceNames ReadReferenceNames(const std::string& name) {
  ReferenceNames names;
  std::ifstream in(test::TestDataDir() / "app" / "reference" / (name + ".names"));
  for (std::string kind, text; in >> kind >> text;)
    (kind == "device" ? names.devices : names.nodes).insert(ProgramName(text));
  return names;
}

std::set<std::string> PublishedPartNames() {
  std::set<std::string> names;
  for (const ExprPart& part : PublishedCircuit().parts)
    if (part.electricalType != kTypeGround && part.electricalType != kTypeMacro && part.electricalType != kTypeSubckt)
      names.insert(part.name);
  return names;
}

// Every reference node is a node of its own in the compiled circuit.
void ExpectNodesNamed(const std::set<std::string>& nodes) {
  std::set<int> numbers;
  for (const std::string& name : nodes) {
    int number = -1;
    for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
      if (NodeEntryNameIs(entry, name)) number = entry.node;
    EXPECT_GT(number, 0) << name;
    numbers.insert(number);
  }
  EXPECT_EQ(numbers.size(), nodes.size());
}

using HierarchyNames = test::CompiledCircuitTest;

TEST_F(HierarchyNames, NestedSubcircuitNamesAgreeWithTheReference) {
  CompileFile("subckt_nested_op");
  const ReferenceNames reference = ReadReferenceNames("subckt_nested_op");
  ASSERT_EQ(reference.devices.size(), 12u);
  EXPECT_EQ(PublishedPartNames(), reference.devices);
  ExpectNodesNamed(reference.nodes);
  EXPECT_EQ(doc.circuit.nodeCount, static_cast<int>(reference.nodes.size()));
}

class MacroHierarchy : public test::MacroSchematicTest {};

// LEG: R1 from A to N (1k), R2 from N to ground (2k). STAGE: R1 from IN to OUT ({RTOP}),
// R2 from OUT to ground ({RBOT}), a LEG on OUT; RTOP defaults to 1k, RBOT to 6k.
TEST_F(MacroHierarchy, MacroSchematicAgreesWithTheReferenceSubcircuits) {
  const ComponentDefinition& leg = ComponentLibraries().g_componentLibraries.back().definitions.emplace_back();
  {
    auto& d = const_cast<ComponentDefinition&>(leg);
    d.type = kTypeMacro;
    d.name = "ONEPIN";
    ComponentPin pin;
    pin.name = "A";
    pin.kind = 'a';
    d.pins.push_back(pin);
  }
  WriteMacro("LEG.MAC", [&](test::SchematicWriter& w) {
    w.Part(*resistor, "R1", 0, 0, "1k");
    w.Part(*resistor, "R2", 4, 0, "2k");
    w.Part(*ground, "G1", 8, 0);
    w.Text("A", 0, 0);
    w.Text("N", 4, 0);
  });
  WriteMacro("STAGE.MAC", [&](test::SchematicWriter& w) {
    w.Part(*resistor, "R1", 0, 0, "{RTOP}");
    w.Part(*resistor, "R2", 4, 0, "{RBOT}");
    w.Part(*ground, "G1", 8, 0);
    w.Part(leg, "X1", 4, 0, "LEG");
    w.Text("IN", 0, 0);
    w.Text("OUT", 4, 0);
    w.Text(".PARAMETERS(RTOP=1k, RBOT=6k)", 30, 30);
  });
  test::SchematicWriter w(top);
  w.Part(*source, "V1", 0, 0, "DC 12");
  w.Part(*ground, "G0", 0, 4);
  CircuitElement& x1 = w.Part(*twoPin, "X1", 0, 0, "STAGE");
  CircuitElement& x2 = w.Part(*twoPin, "X2", 4, 0, "STAGE");
  w.Part(*resistor, "R9", 8, 0, "5k");
  w.Part(*ground, "G9", 12, 0);
  w.Text("IN", 0, 0);
  w.Text("MID", 4, 0);
  w.Text("OUT", 8, 0);
  w.Attribute(x1, "Param:RTOP", "2k");
  w.Attribute(x2, "Param:RTOP", "3k");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();

  // Counts: ngspice's nodes and devices of the SPICE text of the same circuit.
  std::ifstream counts(test::TestDataDir() / "app" / "reference" / "macro_hierarchy_op.counts");
  for (std::string word; counts >> word;) {
    int count = 0;
    counts >> count;
    if (word == "nodes") {
      EXPECT_EQ(top.circuit.nodeCount, count);
    } else if (word == "R") {
      EXPECT_EQ(DeviceCount(DeviceKind::Resistor), count);
    } else if (word == "V") {
      EXPECT_EQ(DeviceCount(DeviceKind::SpiceSource), count);
    }
  }
  const ReferenceNames reference = ReadReferenceNames("macro_hierarchy_op");
  EXPECT_EQ(PublishedPartNames(), reference.devices);
  ExpectNodesNamed(reference.nodes);

  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  const auto rows = test::ReadReferenceRows("macro_hierarchy_op");
  ASSERT_EQ(rows.size(), 1u);
  const char* nodes[] = {"IN", "MID", "OUT", "X1.X1.N", "X2.X1.N"};
  for (int column = 1; column <= 5; ++column) {
    const double expected = rows[0][static_cast<std::size_t>(column)];
    EXPECT_NEAR(Voltage(nodes[column - 1]), expected, 1e-9 * std::abs(expected)) << nodes[column - 1];
  }
}

}  // namespace
}  // namespace qv
