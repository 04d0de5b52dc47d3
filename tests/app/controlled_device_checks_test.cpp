// The compile's loop and DC path checks on switches and controlled sources: a voltage loop
// closed through an E or H source is refused, a switch or a voltage output ties a node to
// ground. From SPICE text through the whole compile, and on hand-made schematic devices
// (dependent sources and switch parts have no SPICE statement).
#include <string>
#include <vector>

#include "devices/controlled_source_records.h"
#include "devices/switch_records.h"
#include "netlist/compile_pipeline.h"
#include "netlist/checks/controlled_device_checks.h"
#include "netlist/checks/dc_path.h"
#include "netlist/checks/post_build.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/netlist/post_build_fixture.h"

namespace qv::test {
namespace {

struct CheckCase {
  const char* label;
  const char* lines;   // the netlist between its title and .END, lines separated by '|'
  MessageId expected;  // 0, 10853 (loop), 10856 or 10863 (nodes without a DC path)
  const char* text;    // the message text of a missing DC path
};

class TextCheckTest : public CompiledCircuitTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(TextCheckTest, CompileFindsLoopsAndDcPaths) {
  const CheckCase& c = GetParam();
  *ProgramCompileSettings().checkDcPathToGround = 1;
  std::string text = "Check case\r\n";
  for (const char* p = c.lines; *p; ++p) text += *p == '|' ? std::string("\r\n") : std::string(1, *p);
  text += "\r\n.END\r\n";
  const MessageId result = CompileText(text);
  if (c.expected == kMsgOk) {
    EXPECT_EQ(result, kMsgOk) << Messages();
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    return;
  }
  EXPECT_EQ(result, kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u) << Messages();
  const MessageRecord& m = ui.messages[0];
  EXPECT_EQ(m.messageId, c.expected);
  if (c.expected != kMsgVoltageLoop) {
    EXPECT_EQ(m.formatted, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCheckTest,
    ::testing::Values(
        CheckCase{"EAcrossAVoltageSource", "V1 A 0 DC 1|E1 A 0 B 0 2|R1 B 0 1K", kMsgVoltageLoop, ""},
        CheckCase{"HAcrossAVoltageSource", "V1 A 0 DC 1|R1 A B 1K|VS B 0 DC 0|H1 A 0 VS 10", kMsgVoltageLoop, ""},
        CheckCase{"PolynomialEsInParallel", "V1 B 0 DC 1|R1 B 0 1K|E1 A 0 POLY(1) B 0 0 1|E2 A 0 B 0 3|R2 A 0 1K",
                  kMsgVoltageLoop, ""},
        CheckCase{"ELoopThroughTwoSources", "V1 A 0 DC 1|R1 A 0 1K|E1 A C A 0 1|V2 C 0 DC 0", kMsgVoltageLoop, ""},
        CheckCase{"GAcrossAVoltageSourceIsNoLoop", "V1 A 0 DC 1|G1 A 0 A 0 1M", kMsgOk, ""},
        CheckCase{"FAcrossAVoltageSourceIsNoLoop", "V1 A 0 DC 1|R1 A B 1K|VS B 0 DC 0|F1 A 0 VS 2", kMsgOk, ""},
        CheckCase{"EOutputGroundsItsNode", "V1 A 0 DC 1|R1 A 0 1K|E1 B 0 A 0 2|C1 B D 1U|R2 D 0 1K", kMsgOk, ""},
        CheckCase{"SSwitchGroundsItsNode",
                  "V1 A 0 DC 5|R1 A B 1K|C1 B D 1U|S1 D 0 A 0 SM|R3 D E 1K|C2 E 0 1U|"
                  ".MODEL SM SW(RON=1 ROFF=1MEG VT=1 VH=0.1)",
                  kMsgOk, ""},
        CheckCase{"CapacitorAloneLeavesTheNodeFloating", "V1 A 0 DC 5|R1 A B 1K|C1 B D 1U|R3 D E 1K|C2 E 0 1U",
                  kMsgNoDcPaths, "Nodes D, E have no DC path to ground."},
        CheckCase{"WSwitchGroundsItsNode",
                  "V1 A 0 DC 5|R1 A S 1K|VS S 0 DC 0|C1 A D 1U|W1 D 0 VS WM|.MODEL WM ISWITCH(RON=1 ROFF=1MEG IT=1M)",
                  kMsgOk, ""},
        // The control side of a switch conducts nothing.
        CheckCase{"SwitchControlConductsNothing",
                  "V1 A 0 DC 5|R1 A B 1K|S1 B 0 C 0 SM|C1 A C 1U|.MODEL SM SW(RON=1 ROFF=1MEG VT=1 VH=0.1)",
                  kMsgNoDcPath, "Node C has no DC path to ground."}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Schematic devices made by hand ----

class SchematicDeviceCheckTest : public PostBuildFixture {
 protected:
  void SetUp() override {
    PostBuildFixture::SetUp();
    InstallControlledDeviceChecks();
  }
  // A dependent source with its control pins 2 and 3 and output pins 0 and 1.
  DependentSource* AddDependent(const std::string& name, int type, int outPlus, int outMinus, int ctlPlus,
                                int ctlMinus) {
    auto* s = NewRecord<DependentSource>(DeviceKind::DependentSource,
                                         &AddPart(type, name, {outPlus, outMinus, ctlPlus, ctlMinus}));
    s->electricalType = type;
    s->outputPlus = outPlus;
    s->outputMinus = outMinus;
    s->controlPlus = ctlPlus;
    s->controlMinus = ctlMinus;
    return s;
  }
  Switch* AddSwitchPart(const std::string& name, int mode, int p, int m, int controlA, int controlB) {
    auto* s = NewRecord<Switch>(DeviceKind::Switch, &AddPart(12, name, {p, m, controlB, controlA}));
    s->controlKind = mode;
    s->p = p;
    s->m = m;
    s->controlA = controlA;
    s->controlB = controlB;
    return s;
  }
};

struct DependentCase {
  const char* label;
  int type;
  bool outputIsBranch;  // VofV, VofI: the output fixes a voltage
  bool senseIsBranch;   // IofI, VofI: the control pins are a zero-volt sense branch
};

class DependentSourceCheckTest : public SchematicDeviceCheckTest,
                                 public ::testing::WithParamInterface<DependentCase> {};

// A voltage source across the output (nodes 1, 0), then across the control pins (2, 3):
// a loop exactly where the dependent source fixes a voltage.
TEST_P(DependentSourceCheckTest, LoopsThroughOutputAndSenseBranches) {
  const DependentCase& c = GetParam();
  const struct {
    int plus, minus;
    bool loop;
  } placements[] = {{1, 0, c.outputIsBranch}, {2, 3, c.senseIsBranch}};
  for (const auto& at : placements) {
    Clear();
    AddSpiceSource("V1", at.plus, at.minus);
    for (int node = 1; node <= 3; ++node) AddResistor("R" + std::to_string(node), node, 0);
    AddDependent("DEP", c.type, 1, 0, 2, 3);
    EXPECT_EQ(CheckVoltageLoops(document, circuit.nodeCount), at.loop ? kMsgAlreadyReported : kMsgOk) << at.plus;
    EXPECT_EQ(ErrorSourcePart(), at.loop ? PartNamed("DEP") : nullptr) << at.plus;
  }
}

// Nodes 1 (output) and 3 (control) reach ground only through the dependent source.
TEST_P(DependentSourceCheckTest, DcPathsThroughOutputAndSenseBranches) {
  const DependentCase& c = GetParam();
  AddResistor("R1", 4, 0);
  AddCapacitor("C1", 1, 4);
  AddDependent("DEP", c.type, 1, 0, 2, 3);
  AddResistor("R2", 2, 0);
  AddCapacitor("C2", 3, 0);
  NameNode("OUT", 1);
  NameNode("CTL", 3);
  const MessageId result = CheckDcPathToGround(document, circuit.nodeCount);
  std::vector<std::string> floating;
  if (!c.outputIsBranch) floating.push_back("OUT");
  if (!c.senseIsBranch) floating.push_back("CTL");
  if (floating.empty()) {
    ExpectReport(result, kMsgOk, nullptr);
  } else if (floating.size() == 1) {
    ExpectReport(result, kMsgNoDcPath, ("Node " + floating[0] + " has no DC path to ground.").c_str());
  } else {
    ExpectReport(result, kMsgNoDcPaths, "Nodes OUT, CTL have no DC path to ground.");
  }
}

INSTANTIATE_TEST_SUITE_P(Types, DependentSourceCheckTest,
                         ::testing::Values(DependentCase{"IofV", kTypeIofV, false, false},
                                           DependentCase{"IofI", kTypeIofI, false, true},
                                           DependentCase{"VofV", kTypeVofV, true, false},
                                           DependentCase{"VofI", kTypeVofI, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SchematicDeviceCheckTest, SwitchPartJoinsItsSwitchedNodesOnly) {
  AddSpiceSource("V1", 3, 0);
  AddCapacitor("C1", 3, 1);
  AddSwitchPart("SW1", 2, 1, 0, 3, 2);  // node 2 is only its control
  NameNode("CTL", 2);
  ExpectReport(CheckDcPathToGround(document, circuit.nodeCount), kMsgNoDcPath, "Node CTL has no DC path to ground.");
}

TEST_F(SchematicDeviceCheckTest, CurrentControlledSwitchPartFindsItsInductor) {
  AddInductor("L0", 1, 3);
  Inductor* across = AddInductor("L1", 2, 1);
  Switch* current = AddSwitchPart("SW1", kSwitchControlCurrent, 4, 0, 1, 2);
  Switch* voltage = AddSwitchPart("SW2", kSwitchControlVoltage, 4, 0, 1, 2);
  EXPECT_EQ(LinkCurrentSwitchInductors(document), kMsgOk);
  EXPECT_EQ(current->controlInductor, across);
  EXPECT_EQ(voltage->controlInductor, nullptr);
}

}  // namespace
}  // namespace qv::test
