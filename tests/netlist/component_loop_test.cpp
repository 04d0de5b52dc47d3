// The component loop: dispatch by electrical type, parts that build nothing, progress on
// large circuits, model sources, dependent sources and switches; and a SPICE text built
// end to end from its element statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "devices/controlled_source_records.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "netlist/builders/build_couplings.h"
#include "netlist/builders/build_sources.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/build_switches.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/statements/element_statements.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/builders/poly_source.h"
#include "netlist/statements/statement_dispatch.h"
#include "netlist/reader/statement_tables.h"
#include "tests/netlist/builder_fixture.h"

namespace qv {
namespace {

class ComponentLoopTest : public test::BuilderFixture {};

// One part of each kind goes through a single loop, so the device lists show both which builder
// ran and in what order.
TEST_F(ComponentLoopTest, EachTypeGoesToItsBuilder) {
  AddPart(kTypeBattery, "V1", {1, 0}, "9");
  AddPart(kTypeISpice, "I1", {2, 0}, "DC 1M");
  AddPart(kTypeIsource, "I2", {3, 0}, "2M");
  // An analog state has a single pin; the builder supplies node 0 as the other end of the source.
  AddPart(kTypeAnalogState, "V2", {4}, "DC 3");
  AddPart(2, "R1", {1, 2}, "1K");
  AddPart(4, "C1", {2, 0}, "1U");
  AddPart(3, "L1", {2, 3}, "1M");
  // A type 14 part without a name or value is accepted and adds nothing to the lists checked
  // below.
  AddPart(14, "", {1, 2}, "");
  AddPart(kTypeMacro, "X1", {}, "");
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  // Records come back in the order of their parts, which lets the arrays below be matched by
  // index.
  const std::vector<SpiceSource*> sources = All<SpiceSource>(DeviceKind::SpiceSource);
  ASSERT_EQ(sources.size(), 4u);
  // Batteries and analog states are voltage sources, Isource parts current sources.
  const int types[] = {kTypeVSpice, kTypeISpice, kTypeISpice, kTypeVSpice};
  // A bare number such as "9" is read as the DC value, and the suffix M means milli, so "DC 1M" is
  // 1e-3.
  const double dc[] = {9, 1e-3, 2e-3, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sources[i]->typeCode, types[i]) << i;
    EXPECT_DOUBLE_EQ(sources[i]->parameters[kParamDc], dc[i]) << i;
    EXPECT_EQ(sources[i]->header.tag, kTagSpiceSource);
  }
  EXPECT_EQ(sources[3]->plus, 4);
  EXPECT_EQ(sources[3]->minus, 0);
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 1);
  EXPECT_EQ(DeviceCount(DeviceKind::Capacitor), 1);
  EXPECT_EQ(DeviceCount(DeviceKind::Inductor), 1);
  // The last part is the macro X1: it makes no device here, but its name is still registered.
  EXPECT_TRUE(circuit_.elements.back().nameRegistered);
  // The analog state part grounds its source: the circuit has a ground.
  EXPECT_TRUE(Compile().g_groundFound);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ComponentLoopTest, GroundPartsAndDigitalParts) {
  AddPart(kTypeGround, "", {0}, "");
  // A digital input passes through the loop without a message, although no device is asked for
  // here.
  AddPart(kTypeDigitalInput, "N1", {1, 2, 3}, "");
  ASSERT_EQ(Build(), kMsgOk);
  EXPECT_TRUE(Compile().g_groundFound);
  EXPECT_TRUE(ui_.messages.empty());
}

// The good resistor R9 follows each bad part, so a resistor count of zero proves that the loop
// stopped instead of skipping ahead.
TEST_F(ComponentLoopTest, FailuresStopTheLoopAtTheirPart) {
  struct Case {
    int type;
    const char* name;
    const char* value;
    int message;
  };
  const Case cases[] = {
      {kTypeMacro, "", "", 10841},           // a macro still needs a name
      {136, "X1", "", kMsgPartNotSimulated},  // no N-port builder installed here
      {kTypeVSpice, "V1", "DC 1 DC 2", 10839},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Device records point back at their parts, so they are freed before the parts are cleared.
    FreeSimulationData();
    circuit_.elements.clear();
    ui_.messages.clear();
    // Cleared so that the part found there afterwards must come from this case and not from the
    // one before.
    Compile().g_errorSource = ErrorSourceRecord();
    CircuitElement& bad = AddPart(c.type, c.name, {1, 0}, c.value);
    AddPart(2, "R9", {1, 0}, "1");
    EXPECT_EQ(Build(), kMsgAlreadyReported);
    EXPECT_EQ(LastMessage(), c.message) << LastText();
    EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 0);
    EXPECT_EQ(Compile().g_errorSource.part, &bad);
  }
}

// A step is one percent: for 5000 parts the text appears at each multiple of 50 and is empty
// between. With 1000 parts even the tenth, a full percent, gives no text, because small circuits
// stay quiet.
TEST_F(ComponentLoopTest, ProgressOfLargeCircuits) {
  EXPECT_EQ(ComponentProgressText(50, 5000), "Processing component 50 of 5000 1%");
  EXPECT_EQ(ComponentProgressText(51, 5000), "");
  EXPECT_EQ(ComponentProgressText(4950, 5000), "Processing component 4950 of 5000 99%");
  EXPECT_EQ(ComponentProgressText(10, 1000), "");
  for (int i = 0; i < 5000; ++i) AddPart(14, "", {1, 2}, "");
  ASSERT_EQ(Build(), kMsgOk);
  // 100 progress texts, one per percent, and a final empty text that clears the status line.
  ASSERT_EQ(ui_.statusTexts.size(), 101u);
  EXPECT_EQ(ui_.statusTexts.front(), "Processing component 50 of 5000 1%");
  EXPECT_EQ(ui_.statusTexts[99], "Processing component 5000 of 5000 100%");
  EXPECT_EQ(ui_.statusTexts.back(), "");
}

TEST_F(ComponentLoopTest, DependentSourcesTakeUpToThreeValues) {
  // The third value is kept as a whole number and cut rather than rounded, so 7.9 becomes 7.
  CircuitElement& part = AddPart(kTypeVofV, "E1", {1, 2, 3, 4}, "2, 3.5, 7.9");
  AddPart(kTypeIofI, "F1", {1, 0, 2, 0}, "10");
  AddPart(kTypeIofV, "G1", {1, 0, 2, 0}, "1, X");
  EXPECT_EQ(Build(), kMsgAlreadyReported);  // G1's second value does not compute
  const std::vector<DependentSource*> sources = All<DependentSource>(DeviceKind::DependentSource);
  // G1 fails on its second value after its record was made, so the list holds three sources and
  // not two.
  ASSERT_EQ(sources.size(), 3u);
  DependentSource* e = sources[0];
  EXPECT_EQ(e->electricalType, kTypeVofV);
  EXPECT_DOUBLE_EQ(e->gain, 2.0);
  EXPECT_DOUBLE_EQ(e->secondValue, 3.5);
  EXPECT_EQ(e->thirdValue, 7);
  EXPECT_EQ(e->controlPlus, 3);
  EXPECT_EQ(e->controlMinus, 4);
  EXPECT_EQ(e->outputPlus, 1);
  EXPECT_EQ(e->outputMinus, 2);
  // The instance data of a part points straight at the gain inside the device record, not at a
  // copy.
  EXPECT_EQ(PartInstanceData(part), &e->gain);
  EXPECT_DOUBLE_EQ(sources[1]->gain, 10.0);
  // A value left out of the text reads as zero.
  EXPECT_DOUBLE_EQ(sources[1]->secondValue, 0.0);
}

struct SwitchCase {
  const char* value;
  int control;  // 0: rejected
  double x1, x2, on, off;
};

// The text gives control letter, x1, x2, on resistance and off resistance, and the record stores
// conductances: 10m becomes 1 / 0.01 = 100 and 1G becomes 1e-9. A missing x2 becomes 1e30, and
// missing or zero resistances give 1000 and 1e-9. The control letter may be lower case. Equal
// limits are rejected, but x1 may be above x2, as in "I,5,2,0,0".
const SwitchCase kSwitchCases[] = {
    {"V,1,2,10m,1G", kSwitchControlVoltage, 1, 2, 100, 1e-9},
    {"V,1", kSwitchControlVoltage, 1, 1e30, 1000, 1e-9},
    {"t, 1u, 2u", kSwitchControlTime, 1e-6, 2e-6, 1000, 1e-9},
    {"I,5,2,0,0", kSwitchControlCurrent, 5, 2, 1000, 1e-9},
    {"V,2,2", 0, 0, 0, 0, 0},
    {"X,1,2", 0, 0, 0, 0, 0},
    {"", 0, 0, 0, 0, 0},
};

TEST_F(ComponentLoopTest, SwitchValueChoosesControlBandAndResistances) {
  for (const SwitchCase& c : kSwitchCases) {
    SCOPED_TRACE(c.value);
    FreeSimulationData();
    circuit_.elements.clear();
    ui_.messages.clear();
    CircuitElement& part = AddPart(kTypeSwitchPart, "SW1", {1, 2, 3, 4}, c.value);
    const MessageId result = Build();
    Switch* s = First<Switch>(DeviceKind::Switch);
    // A rejected value must leave no switch record behind, so First finds nothing.
    if (!c.control) {
      EXPECT_EQ(result, kMsgAlreadyReported);
      EXPECT_EQ(LastMessage(), kMsgIllegalSwitchValue);
      EXPECT_NE(LastText().find(c.value), std::string::npos);
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_EQ(result, kMsgOk) << LastText();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->controlKind, c.control);
    EXPECT_DOUBLE_EQ(s->x1, c.x1);
    EXPECT_DOUBLE_EQ(s->x2, c.x2);
    EXPECT_DOUBLE_EQ(s->onConductance, c.on);
    EXPECT_DOUBLE_EQ(s->offConductance, c.off);
    // The control pins are stored in reverse: with pins {1, 2, 3, 4}, controlA is the fourth pin
    // and controlB the third.
    EXPECT_EQ(s->controlA, 4);
    EXPECT_EQ(s->controlB, 3);
    EXPECT_EQ(s->p, 1);
    EXPECT_EQ(s->m, 2);
    // Part and device point at each other even though the name is not registered.
    EXPECT_EQ(part.device, &s->header);
    EXPECT_EQ(s->header.part, &part);
    EXPECT_FALSE(part.nameRegistered);  // linked without name registration
  }
}

TEST_F(ComponentLoopTest, ModelSourcesAndSpiceSwitches) {
  Model(".MODEL P1 PUL(VONE=3)");
  Model(".MODEL S0 SIN(F=1K RS=0)");
  Model(".MODEL S50 SIN(F=1K RS=50)");
  Model(".MODEL SM VSWITCH(RON=1)");
  Model(".MODEL WM ISWITCH(RON=1)");
  CircuitElement& pulse = AddPart(kTypePulseSourcePart, "V1", {1, 0}, "", "P1");
  AddPart(kTypeSineSourcePart, "V2", {2, 0}, "", "S0");
  AddPart(kTypeSineSourcePart, "V3", {3, 0}, "", "S50");
  AddPart(kTypeSwitchS, "S1", {1, 2, 3, 4}, "", "SM");
  AddPart(kTypeSwitchW, "W1", {1, 2}, "", "WM");
  // Taken before the build, because a sine source with a series resistance adds a node to the
  // circuit.
  const int nodesBefore = circuit_.nodeCount;
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  PulseSource* p = First<PulseSource>(DeviceKind::PulseSource);
  EXPECT_EQ(p->plus, 1);
  EXPECT_EQ(p->header.part, &pulse);
  ASSERT_NE(p->header.model, nullptr);
  // The model is found by name and linked through the device header; value_or keeps a model
  // without a scoped name from throwing.
  EXPECT_EQ(p->header.model->scopedName.value_or(""), "P1");
  const std::vector<SineSource*> sines = All<SineSource>(DeviceKind::SineSource);
  ASSERT_EQ(sines.size(), 2u);
  // RS = 0: no series resistor and no internal node.
  EXPECT_EQ(sines[0]->plus, 2);
  EXPECT_EQ(sines[0]->minus, 0);
  // RS = 50: the source drives an internal node "V3_plus" through RS.
  EXPECT_EQ(sines[1]->plus, nodesBefore + 1);
  EXPECT_EQ(circuit_.nodeCount, nodesBefore + 1);
  // Node names are stored in upper case, so the suffix made as "_plus" reads "_PLUS" here.
  EXPECT_EQ(NodeEntryName(CompilerNodes().g_nodeNames.back()), "V3_PLUS");
  const std::vector<Resistor*> resistors = All<Resistor>(DeviceKind::Resistor);
  ASSERT_EQ(resistors.size(), 1u);
  // The resistor sits between the part's own node 3 and the new internal node, so the outside
  // circuit still connects at node 3.
  EXPECT_EQ(resistors[0]->p, 3);
  EXPECT_EQ(resistors[0]->m, nodesBefore + 1);
  EXPECT_DOUBLE_EQ(resistors[0]->v.value, 50.0);
  VoltageSwitch* s = First<VoltageSwitch>(DeviceKind::VoltageSwitch);
  // Here the control pins keep their order, unlike those of the switch part tested above.
  EXPECT_EQ(s->controlPlus, 3);
  EXPECT_EQ(s->controlMinus, 4);
  EXPECT_NE(s->header.model, nullptr);
  CurrentSwitch* w = First<CurrentSwitch>(DeviceKind::CurrentSwitch);
  EXPECT_EQ(w->p, 1);
  EXPECT_EQ(w->m, 2);
  EXPECT_NE(w->header.model, nullptr);
  // W1 names no controlling source; the loop accepts that and leaves the pointer null.
  EXPECT_EQ(w->controllingSource, nullptr);

  // The second half starts from an empty circuit, so the failure can come only from the model name
  // that does not exist.
  FreeSimulationData();
  circuit_.elements.clear();
  AddPart(kTypeSwitchS, "S2", {1, 2, 3, 4}, "", "NOSUCH");
  EXPECT_EQ(Build(), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgMissingModel);
}

TEST_F(ComponentLoopTest, UserSourceRepeatRoundsHalvesAwayFromZero) {
  // Negative halves matter: floor(x + 0.5) would turn -2.5 into -2, but the expected count is -3.
  // An empty repeat text counts as 0.
  const std::pair<const char*, int> cases[] = {{"2.5", 3}, {"-2.5", -3}, {"2.4", 2}, {"", 0}};
  for (const auto& [repeat, count] : cases) {
    SCOPED_TRACE(repeat);
    FreeSimulationData();
    circuit_.elements.clear();
    CircuitElement& part = AddPart(kTypeUserSourcePart, "U1", {1, 0}, "");
    // The quotes belong to the attribute text only; the file name in the record comes without
    // them.
    SetAttribute(part, kAttrFile, "\"wave.usr\"");
    // Attribute 28 ends up as the expression of the source and attribute 88 as its repeat count.
    SetAttribute(part, 28, "V(OUT)");
    SetAttribute(part, 88, repeat);
    ASSERT_EQ(Build(), kMsgOk) << LastText();
    UserSource* u = First<UserSource>(DeviceKind::UserSource);
    EXPECT_EQ(u->repeatCount, count);
    EXPECT_STREQ(u->fileName, "wave.usr");
    EXPECT_STREQ(u->expression, "V(OUT)");
  }
}

// SPICE text: the element statements make the parts, the loop builds them.
class SpiceTextBuildTest : public test::BuilderFixture {
 protected:
  void SetUp() override {
    BuilderFixture::SetUp();
    // The handler table is shared by the whole process, so all 26 letters are saved before the
    // real element handlers replace them.
    for (char c = 'A'; c <= 'Z'; ++c) saved_.emplace_back(c, ElementHandlerTable[c - 'A'].handler);
    InstallElementHandlers();
  }
  void TearDown() override {
    for (auto& [letter, handler] : saved_) SetElementHandler(letter, handler);
    BuilderFixture::TearDown();
  }
  // Runs each statement through the dispatcher and then turns the pins into node numbers. Call it
  // once per test: a second call would take the finished node numbers of earlier parts for indices
  // into the name table.
  void Read(const std::vector<std::string>& statements, int dialect) {
    NetlistSource& row0 = OpenOuterSource();
    OpenTextPageSource(row0, "", &circuit_, 0);
    // The dialect is set on the open source before the first statement is dispatched, as the
    // statements are read under it.
    row0.dialect = dialect;
    for (const std::string& s : statements) ASSERT_EQ(DispatchStatement(s.c_str()), kMsgOk) << s << LastText();
    // Node numbering: text parts hold node-name entries until the numbering pass.
    for (CircuitElement& part : circuit_.elements)
      for (int& pin : part.pinNodes) {
        // Until here a pin holds an index into g_nodeNames; the entry found there holds the real
        // node number.
        pin = CompilerNodes().g_nodeNames[static_cast<std::size_t>(pin)].node;
        circuit_.nodeCount = std::max(circuit_.nodeCount, pin);
      }
  }
  int Node(const char* name) { return GetNodeNumber(name, 1, -1); }
  std::vector<std::pair<char, StatementHandler>> saved_;
};

TEST_F(SpiceTextBuildTest, SpiceStatementsBecomeDevices) {
  Model(".MODEL RMOD RES(R=1)");
  // K1 and H1 refer to other parts by name, so this text also needs the passes that run after the
  // loop.
  Read({"V1 IN 0 DC 5 AC 1 SIN(0 1 1K)", "R1 IN MID 10K RMOD", "C1 MID 0 1U IC=2", "L1 MID OUT 1M",
        "L2 OUT 0 2M", "K1 L1 L2 0.5", "E1 A 0 POLY(2) IN 0 MID 0 0 1 1", "H1 B 0 V1 100", "G1 B 0 IN 0 1M",
        "I1 0 B DC 1M"},
       kDialectSpice3);
  // The order matters: the loop makes the records, the next two passes link them by name, and the
  // last one computes values given as expressions.
  ASSERT_EQ(Build(), kMsgOk) << LastText();
  ASSERT_EQ(BuildInductorCouplings(document_), kMsgOk) << LastText();
  ASSERT_EQ(ResolvePolySourceControls(document_), kMsgOk) << LastText();
  ASSERT_EQ(CompileDeviceExpressions(document_), kMsgOk) << LastText();

  const std::vector<SpiceSource*> sources = All<SpiceSource>(DeviceKind::SpiceSource);
  ASSERT_EQ(sources.size(), 2u);
  // One V statement may mix a DC value, an AC value and a waveform; the waveform decides the form
  // while the other two stay as parameters.
  EXPECT_EQ(sources[0]->form, kFormSin);
  EXPECT_DOUBLE_EQ(sources[0]->parameters[kParamDc], 5.0);
  EXPECT_DOUBLE_EQ(sources[0]->parameters[kParamAcMagnitude], 1.0);
  EXPECT_EQ(sources[0]->plus, Node("IN"));
  EXPECT_EQ(sources[1]->typeCode, kTypeISpice);

  Resistor* r = First<Resistor>(DeviceKind::Resistor);
  EXPECT_DOUBLE_EQ(r->v.value, 10e3);
  ASSERT_NE(r->header.model, nullptr);
  EXPECT_EQ(r->p, Node("IN"));
  EXPECT_EQ(r->m, Node("MID"));
  Capacitor* c = First<Capacitor>(DeviceKind::Capacitor);
  EXPECT_DOUBLE_EQ(c->initialVoltage, 2.0);

  InductorCoupling* k = First<InductorCoupling>(DeviceKind::InductorCoupling);
  ASSERT_NE(k, nullptr);
  EXPECT_DOUBLE_EQ(k->k, 0.5);

  const std::vector<PolySource*> polys = All<PolySource>(DeviceKind::PolySource);
  // E1, H1 and G1 all become polynomial sources, although only E1 is written with POLY.
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys[0]->electricalType, kTypeEVofV);
  // Controls are counted from 1 here: POLY(2) of E1 fills entries 1 and 2 with the pairs at IN and
  // MID.
  EXPECT_EQ(polys[0]->controls[1].plus, Node("IN"));
  EXPECT_EQ(polys[0]->controls[2].plus, Node("MID"));
  EXPECT_EQ(polys[1]->electricalType, kTypeHVofI);
  // H1 is controlled by a current, so its control is the record of V1 and not a pair of nodes.
  EXPECT_EQ(polys[1]->controls[1].source, &sources[0]->header);
  // A simple gain lands in coefficient 2: 100 for H1, and 1M, that is 1e-3, for G1.
  EXPECT_DOUBLE_EQ(polys[1]->coefficients[2], 100.0);
  EXPECT_EQ(polys[2]->electricalType, kTypeGIofV);
  EXPECT_DOUBLE_EQ(polys[2]->coefficients[2], 1e-3);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SpiceTextBuildTest, TheWholeCompileFindsAMissingControllingSource) {
  // No statement defines VX, the source that H1 names; the other parts are complete, so this is
  // the only error to find.
  Read({"V1 1 0 5", "R1 1 0 1K", "H1 2 0 VX 10", "R2 2 0 1K"}, kDialectPSpice);
  // The text was read above (the reader of the pipeline would find the ground node there).
  PipelineHooks().groundCheck = false;
  const MessageId result = CompileCircuit(document_, true);
  EXPECT_EQ(result, kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgSourceNotFound) << LastText();
  EXPECT_NE(LastText().find("VX"), std::string::npos);
}

}  // namespace
}  // namespace qv
