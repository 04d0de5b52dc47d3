// The DC path to ground check on hand-made device lists: floating nodes reported or tied
// to ground, kinds of other owners joining through their collectors, and agreement with
// an independent union-find on random circuits.
#include <random>
#include <set>

#include "devices/semiconductor_records.h"
#include "netlist/builders/device_instance.h"
#include "tests/netlist/post_build_fixture.h"
#include "netlist/expansion/expand_report.h"

namespace qv::test {
namespace {

// Adds to the post-build fixture a way to read back the resistors the check appends. The tests
// build a short device list, run CheckDcPathToGround on it with a node count, and compare the
// message shown, the returned id and the new resistors.
class DcPathTest : public PostBuildFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first because the test below reads the resistor kind's registered node
    // size. When that size is too small for a Resistor, the kind is registered again with the
    // larger size and the destroy function it already had.
    PostBuildFixture::SetUp();
    // The check's own resistors are read back as Resistor records.
    if (DeviceListOf(DeviceKind::Resistor).nodeSize < sizeof(Resistor))
      RegisterDeviceKind(DeviceKind::Resistor, sizeof(Resistor), DeviceListOf(DeviceKind::Resistor).destroy);
  }
  // Nodes of the resistors the check added (from ground to the node), in list order.
  std::vector<int> AddedResistorNodes(std::size_t builtResistors) {
    std::vector<int> nodes;
    std::size_t index = 0;
    for (const Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
      // This relies on the check appending after the resistors of the circuit. With one built and
      // three added, index 0 is skipped and indexes 1 to 3 are read.
      if (index++ < builtResistors) continue;
      // An added resistor runs from ground to the floating node and belongs to no part, so its
      // header has no part to lead back to.
      EXPECT_EQ(r->p, 0);
      EXPECT_EQ(r->v.value, 1e12);
      EXPECT_EQ(r->header.part, nullptr);
      nodes.push_back(r->m);
    }
    return nodes;
  }
};

// One circuit and the report it must give. A null sourcePart is an expectation too: the report
// must then lead to no part.
struct DcCase {
  const char* label;
  std::vector<Device> devices;
  MessageId expected;
  const char* text = nullptr;        // the message text
  const char* sourcePart = nullptr;  // the part the message leads to
};

class FloatingNodeTest : public DcPathTest, public ::testing::WithParamInterface<DcCase> {};

TEST_P(FloatingNodeTest, ReportsFloatingNodesWhenNoPathIsAdded) {
  const DcCase& c = GetParam();
  Build(c.devices);
  // Node 4 gets a name in each case, which shows that a message uses the name where a node has one
  // and the number elsewhere. Circuits that do not list node 4 are unaffected.
  NameNode("FAR", 4);
  ExpectReport(CheckDcPathToGround(document, circuit.nodeCount), c.expected, c.text);
  EXPECT_EQ(ErrorSourcePart(), c.sourcePart ? PartNamed(c.sourcePart) : nullptr);
  EXPECT_TRUE(AddedResistorNodes(DeviceCount(DeviceKind::Resistor)).empty());
}

// Capacitors and current sources do not conduct here. In the series case V1 ties node 1 to ground
// and R1 brings in node 2, but C1 cuts off 3, 4 and 5, which R2 and R3 join only to each other.
// The source part is one on the last listed node: R3 on node 5 there, and C9 on node 9 when eleven
// nodes float and nine are listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatingNodeTest,
    ::testing::Values(
        DcCase{"AllGrounded", {{"V", "V1", 1, 0}, {"R", "R1", 1, 2}, {"R", "R2", 2, 0}}, kMsgOk},
        DcCase{"CapacitorInSeriesLeavesTheFarNetworkFloating",
               {{"V", "V1", 1, 0}, {"R", "R1", 1, 2}, {"C", "C1", 2, 3}, {"R", "R2", 3, 4}, {"R", "R3", 4, 5}},
               kMsgNoDcPaths, "Nodes 3, FAR, 5 have no DC path to ground.", "R3"},
        DcCase{"CurrentSourceIntoCapacitor", {{"I", "I1", 0, 1}, {"C", "C1", 1, 0}}, kMsgNoDcPath,
               "Node 1 has no DC path to ground.", "I1"},
        DcCase{"VoltageSourceIntoCapacitor", {{"V", "V1", 1, 0}, {"C", "C1", 1, 0}}, kMsgOk},
        DcCase{"CurrentSourceBetweenNetworks", {{"I", "I1", 1, 2}, {"R", "R1", 2, 0}, {"C", "C1", 1, 2}},
               kMsgNoDcPath, "Node 1 has no DC path to ground.", "I1"},
        DcCase{"InductorConducts", {{"V", "V1", 1, 0}, {"L", "L1", 1, 2}, {"C", "C1", 2, 0}}, kMsgOk},
        DcCase{"PulseSourceConducts", {{"P", "VP", 1, 2}, {"R", "R1", 2, 0}}, kMsgOk},
        // A sine source joins both pins and its own node.
        DcCase{"SineSourceJoinsItsNodes", {{"S", "VS", 1, 0, 3}, {"C", "C1", 3, 2}, {"R", "R1", 2, 0}}, kMsgOk},
        // The last listed node, the sine source's own node, has no part on it.
        DcCase{"SineSourceOnACapacitor", {{"S", "VS", 1, 2, 3}, {"C", "C1", 2, 0}}, kMsgNoDcPaths,
               "Nodes 1, 2, 3 have no DC path to ground.", nullptr},
        DcCase{"ElevenFloatingNodesListNine",
               {{"C", "C1", 1, 0}, {"C", "C2", 2, 0}, {"C", "C3", 3, 0}, {"C", "C4", 4, 0}, {"C", "C5", 5, 0},
                {"C", "C6", 6, 0}, {"C", "C7", 7, 0}, {"C", "C8", 8, 0}, {"C", "C9", 9, 0},
                {"C", "C10", 10, 0}, {"C", "C11", 11, 0}},
               kMsgNoDcPaths, "Nodes 1, 2, 3, FAR, 5, 6, 7, 8, 9 have no DC path to ground.", "C9"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DcPathTest, NodeWithoutAPartIsReportedByNumberWithoutSource) {
  Build({{"V", "V1", 1, 0}});
  // The count is raised after Build, so node 2 exists by number alone. The check has to go by the
  // count it is given, since no device list mentions this node.
  circuit.nodeCount = 2;  // an internal node no device reaches
  // The check has shown its message itself, and this result tells the caller not to show another.
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgAlreadyReported);
  EXPECT_EQ(LastText(), "Node 2 has no DC path to ground.");
  EXPECT_EQ(ErrorSourcePart(), nullptr);
}

// The message and the result are separate because they can differ: once resistors are added, a
// warning may be shown while the check still returns kMsgOk.
struct AddCase {
  const char* label;
  bool addDcPath;
  int warning;
  bool schematic;
  bool dynamicRerun;
  MessageId expected;  // the message shown, 0 none
  MessageId result;
};

class AddDcPathTest : public DcPathTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddDcPathTest, FloatingNodesGetAHighResistanceToGround) {
  const AddCase& c = GetParam();
  circuit.windowKind = c.schematic ? 1 : 2;
  *ProgramCompileSettings().addDcPathToGround = c.addDcPath;
  *ProgramCompileSettings().addDcPathWarning = c.warning;
  ProgramCompileSettings().dynamicRerun = c.dynamicRerun;
  // V1 grounds node 1. C1 cuts off nodes 2 and 3, which R1 joins, and C2 cuts off node 4. That
  // makes two floating groups but three floating nodes, and each node gets a resistor of its own.
  Build({{"V", "V1", 1, 0}, {"C", "C1", 1, 2}, {"R", "R1", 2, 3}, {"C", "C2", 1, 4}});
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), c.result);
  EXPECT_EQ(LastMessageId(), c.expected);
  // Resistors are added when the option asks for them, or on a dynamic re-run of a schematic
  // whatever the option says.
  const bool added = c.addDcPath || (c.schematic && c.dynamicRerun);
  // The 1 stands for R1, the single resistor that came from the circuit.
  EXPECT_EQ(AddedResistorNodes(1), added ? std::vector<int>({2, 3, 4}) : std::vector<int>());
  if (c.expected == kMsgDcPathResistors) {
    EXPECT_EQ(LastText(), "Nodes 2, 3, 4 have no DC path to ground.\nResistors added.");
    // What is compared is the pointer to the warning setting, not its value, so the message is
    // tied to the setting itself.
    EXPECT_EQ(LastKeepWarning(), ProgramCompileSettings().addDcPathWarning);
  }
}

// The first two cases differ only in the warning setting. In both dynamic schematic cases that
// setting is 1 and still nothing is shown, so the re-run itself silences the warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddDcPathTest,
    ::testing::Values(AddCase{"AddedWithWarning", true, 1, true, false, kMsgDcPathResistors, kMsgOk},
                      AddCase{"AddedWithoutWarning", true, 0, true, false, 0, kMsgOk},
                      AddCase{"DynamicRerunAddsQuietly", false, 1, true, true, 0, kMsgOk},
                      AddCase{"DynamicRerunWithAddOnAddsQuietly", true, 1, true, true, 0, kMsgOk},
                      // Only a schematic re-runs dynamically.
                      AddCase{"DynamicMarkOnSpiceText", false, 1, false, true, kMsgNoDcPaths, kMsgAlreadyReported}),
    [](const auto& info) { return std::string(info.param.label); });

// Node 2 hangs on C1 alone, so exactly one resistor goes in. One and several resistors have
// separate message ids, not just different wording.
TEST_F(DcPathTest, OneAddedResistorGivesTheSingularWarning) {
  *ProgramCompileSettings().addDcPathToGround = 1;
  Build({{"V", "V1", 1, 0}, {"C", "C1", 1, 2}});
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgOk);
  EXPECT_EQ(LastMessageId(), kMsgDcPathResistor);
  EXPECT_EQ(LastText(), "Node 2 has no DC path to ground.\nResistor added.");
  // The added resistor makes the node grounded: a second check finds nothing.
  ui.messages.clear();
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgOk);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DcPathTest, FailedResistorAllocationIsReportedOnceWithoutTheWarning) {
  *ProgramCompileSettings().addDcPathToGround = 1;
  Build({{"V", "V1", 1, 0}, {"C", "C1", 1, 2}, {"C", "C2", 1, 3}});
  // The hook is armed after Build, so the failure falls on a resistor of the check. Two nodes
  // float here, and the single message shows that the failure is not reported once per node.
  DeviceHooks().failAllocations = 1;
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(LastMessageId(), kMsgOutOfMemory);
}

TEST_F(DcPathTest, FailedGraphAllocationTakesTheOutOfMemoryPath) {
  // The device list is built once, before the hook is armed, and both failing checks run on it.
  Build({{"V", "V1", 1, 0}, {"C", "C1", 1, 2}});
  for (int failing : {1, 2}) {  // the per-node arrays, then the adjacency array
    ui.messages.clear();
    PostBuildOptions().failAllocations = failing;
    EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgAlreadyReported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(LastMessageId(), kMsgOutOfMemory);
    // Disarmed at the end of each round so that the failure does not carry over into later
    // allocations.
    PostBuildOptions().failAllocations = 0;
  }
}

TEST_F(DcPathTest, DiodeJoinsItsNodesAMosfetGateDoesNot) {
  Build({{"V", "V1", 1, 0}});
  // Node 1 is grounded by V1. The diode has to carry that to its outer anode 3 and on to its
  // internal anode 4, as neither may appear in the report.
  auto* d = NewRecord<Diode>(DeviceKind::Diode, &AddPart(5, "D1", {3, 1}));
  d->anode = 3;
  d->cathode = 1;
  d->internalAnode = 4;  // behind its series resistance
  // Two gates tied only to each other: the gate does not reach the channel.
  for (const char* name : {"M1", "M2"}) {
    auto* m = NewRecord<Mosfet>(DeviceKind::Mosfet, &AddPart(9, name, {1, 2, 0, 0}));
    // With the primed nodes equal to the outer ones, the transistor brings in no further nodes.
    m->drainNode = m->drainPrimeNode = 1;
    m->gateNode = m->gatePrimeNode = 2;
  }
  // The count of 4 takes in the diode's internal anode, which is not a pin of any part.
  EXPECT_EQ(CheckDcPathToGround(document, 4), kMsgAlreadyReported);
  EXPECT_EQ(LastText(), "Node 2 has no DC path to ground.");
  // Both transistors have a pin on node 2, and the report leads to the first of them.
  EXPECT_EQ(ErrorSourcePart(), PartNamed("M1"));
}

// A kind whose record lives with another owner (here a converter's) joins through the
// collector that owner installs.
struct TestConverter {
  DeviceInstance header;
  int in, out;
};

TEST_F(DcPathTest, KindsOfOtherOwnersJoinThroughTheirCollectors) {
  Build({{"V", "V1", 1, 0}});
  auto* dac = NewRecord<TestConverter>(DeviceKind::DacConverter, &AddPart(0, "DAC1", {1, 2}));
  dac->in = 1;
  dac->out = 2;
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgAlreadyReported);
  EXPECT_EQ(LastText(), "Node 2 has no DC path to ground.") << "no collector yet";

  // The collector walks the list when the check runs, so the converter made before it was
  // installed still counts. The edge is given from output 2 to input 1 although ground is reached
  // from node 1, so an edge must work in both directions.
  SetDcPathEdgeCollector(DeviceKind::DacConverter, [](DcPathEdges& edges) {
    for (auto* c : Devices<TestConverter>(DeviceKind::DacConverter)) edges.Edge(c->out, c->in);
  });
  ui.messages.clear();
  EXPECT_EQ(CheckDcPathToGround(document, circuit.nodeCount), kMsgOk);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DcPathTest, EdgesToNodesOutsideTheCircuitAreLeftOut) {
  // With a count of 2, node 9 lies past the end and node -1 below ground. Neither resistor may
  // ground node 2, and C1 does not conduct.
  Build({{"V", "V1", 1, 0}, {"R", "R1", 1, 9}, {"R", "R2", -1, 2}, {"C", "C1", 2, 0}});
  EXPECT_EQ(CheckDcPathToGround(document, 2), kMsgAlreadyReported);
  EXPECT_EQ(LastText(), "Node 2 has no DC path to ground.");
}

// Union-find over the conducting devices (resistors, inductors, voltage sources).
std::set<int> FloatingNodes(const std::vector<Device>& devices, int nodeCount) {
  NodeUnion nodes(nodeCount);
  for (const Device& d : devices) {
    const std::string kind = d.kind;
    // Capacitors and current sources are left out, matching what the check treats as open at DC.
    if (kind == "R" || kind == "L" || kind == "V") nodes.Join(d.a, d.b);
  }
  std::set<int> floating;
  // Starts at 1 because node 0 is ground itself and cannot float.
  for (int node = 1; node <= nodeCount; ++node)
    if (nodes.Root(node) != nodes.Root(0)) floating.insert(node);
  return floating;
}

TEST_F(DcPathTest, AgreesWithUnionFindOnRandomCircuits) {
  // The fixed seed gives the same circuits on each run, so the trial number in a failure is enough
  // to find the circuit again.
  std::mt19937 random(7411);
  const char* kinds[] = {"R", "C", "L", "V", "I"};
  std::vector<std::string> names;
  // The devices take pointers into these strings, so the names are finished before the loop and
  // outlive each device list. Forty are enough for the at most 24 devices of a trial.
  for (int i = 0; i < 40; ++i) names.push_back("X" + std::to_string(i));
  for (int trial = 0; trial < 300; ++trial) {
    Clear();
    const int nodeCount = 1 + static_cast<int>(random() % 14);
    std::vector<Device> devices;
    // Zero devices is possible, and then each node floats.
    const int count = static_cast<int>(random() % 25);
    // Both ends are drawn from 0 to nodeCount, so ground, parallel devices and devices with both
    // ends on one node all occur. The braces fix the order of the random() calls from left to
    // right.
    for (int i = 0; i < count; ++i)
      devices.push_back({kinds[random() % 5], names[i].c_str(), static_cast<int>(random() % (nodeCount + 1)),
                         static_cast<int>(random() % (nodeCount + 1))});
    Build(devices);
    const std::set<int> expected = FloatingNodes(devices, nodeCount);

    *ProgramCompileSettings().addDcPathToGround = 0;
    // This first run must leave the devices as they are, because the second run below works on the
    // same circuit.
    const MessageId reported = CheckDcPathToGround(document, nodeCount);
    if (expected.empty()) {
      EXPECT_EQ(reported, kMsgOk);
      EXPECT_TRUE(ui.messages.empty());
    } else {
      std::string list;
      int listed = 0;
      // The set is in ascending order, which is the order the message must use. With nodes 2 and 5
      // floating the text searched for is "2, 5 have"; the verb right after the list shows that no
      // further node follows.
      for (int node : expected)
        if (++listed <= kDcPathListedNodes) list += (list.empty() ? "" : ", ") + std::to_string(node);
      EXPECT_EQ(reported, kMsgAlreadyReported);
      EXPECT_EQ(LastMessageId(), expected.size() == 1 ? kMsgNoDcPath : kMsgNoDcPaths);
      EXPECT_NE(LastText().find(list + (expected.size() == 1 ? " has" : " have")),
                std::string::npos);
    }

    *ProgramCompileSettings().addDcPathToGround = 1;
    *ProgramCompileSettings().addDcPathWarning = 0;
    // Counted before the second run, so that the resistors of the circuit can be told from the
    // added ones.
    const std::size_t built = static_cast<std::size_t>(DeviceCount(DeviceKind::Resistor));
    EXPECT_EQ(CheckDcPathToGround(document, nodeCount), kMsgOk);
    const std::vector<int> added = AddedResistorNodes(built);
    EXPECT_EQ(std::set<int>(added.begin(), added.end()), expected) << "trial " << trial;
    // The set comparison hides duplicates: added nodes 2, 2, 3 would equal the set 2, 3. The sizes
    // catch a node that was given two resistors.
    EXPECT_EQ(added.size(), expected.size());
  }
}

// ---- Through the compile ----

MessageId BuildPassiveParts(CompileDocument& document) {
  // Takes the place of the compile's component building. Parts that are neither resistors nor
  // capacitors are passed over without a message.
  for (CircuitElement& part : document.circuit->elements) {
    const int a = part.pinNodes[0], b = part.pinNodes[1];
    // A pin on node 0 is what marks ground as found, here by R1 with its pins on 1 and 0.
    if (a == 0 || b == 0) Compile().g_groundFound = true;
    if (part.ElectricalType() == kResistorType) {
      auto* r = NewRecord<Resistor>(DeviceKind::Resistor, &part);
      r->p = a;
      r->m = b;
    } else if (part.ElectricalType() == kCapacitorType) {
      auto* c = NewRecord<Capacitor>(DeviceKind::Capacitor, &part);
      c->p = a;
      c->m = b;
    }
  }
  return kMsgOk;
}

TEST_F(DcPathTest, CompileRunsTheCheckOnlyWhenAskedAndNotForShowAllPaths) {
  // R1 grounds node 1, while node 2 sits between two capacitors and floats in each of the three
  // compiles. The first two can therefore return kMsgOk only if the check did not run.
  AddPart(kResistorType, "R1", {1, 0});
  AddPart(kCapacitorType, "C1", {1, 2});
  AddPart(kCapacitorType, "C2", {2, 0});
  PipelineHooks().buildComponents = &BuildPassiveParts;
  EXPECT_EQ(CompileCircuit(document, true), kMsgOk) << "the preference is off";

  *ProgramCompileSettings().checkDcPathToGround = 1;
  document.pathsCompile = true;
  EXPECT_EQ(CompileCircuit(document, true), kMsgOk);

  document.pathsCompile = false;
  EXPECT_EQ(CompileCircuit(document, true), kMsgAlreadyReported);
  EXPECT_EQ(LastMessageId(), kMsgNoDcPath);
  EXPECT_EQ(LastText(), "Node 2 has no DC path to ground.");
}

}  // namespace
}  // namespace qv::test
