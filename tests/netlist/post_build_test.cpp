// The post-build checks and links other than the loop check: node connection rules,
// current-controlled switches and their inductors, W switches and their sources, lossy
// lines grouped by model, and the AC-source and part-name warnings.
#include <map>

#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_scopes.h"
#include "devices/model_records.h"
#include "core/analysis_kind.h"
#include "netlist/statements/text_node.h"
#include "tests/netlist/post_build_fixture.h"

namespace qv::test {
namespace {

// Type numbers of parts whose pins the connection count treats specially, apart from the last,
// which the W switch tests use.
constexpr int kMacroType = 22;
constexpr int kOType = 55;
constexpr int kDcMotorType = 145;
constexpr int kTimerType = 146;
constexpr int kWType = 116;

// ---- Node connections ----

struct PartSpec {
  // The nodes are listed in pin order. The position matters for the kinds where some pins count
  // twice or not at all.
  int type;
  const char* name;
  std::vector<int> nodes;
};

// One circuit with the result expected from the node check. The strict flag goes straight to the
// check, so the same parts can appear in two rows with different outcomes.
struct ConnectionCase {
  const char* label;
  bool strict;
  std::vector<PartSpec> parts;
  MessageId expected;
  const char* text = nullptr;        // the message text, when one is expected
  const char* sourcePart = nullptr;  // the part named as error source
};

class NodeConnectionTest : public PostBuildFixture, public ::testing::WithParamInterface<ConnectionCase> {};

// Node 3 is named OUT in every case, which shows that a message uses the node's name where there
// is one and its number otherwise.
TEST_P(NodeConnectionTest, FirstOffendingNodeIsReportedWithItsPart) {
  const ConnectionCase& c = GetParam();
  std::map<std::string, const CircuitElement*> parts;
  // The address of each part is kept for the comparison with the error source, so part names must
  // be unique within a row.
  for (const PartSpec& p : c.parts) parts[p.name] = &AddPart(p.type, p.name, p.nodes);
  NameNode("OUT", 3);
  ExpectReport(CheckNodeConnections(document, c.strict), c.expected, c.text);
  if (c.sourcePart) {
    EXPECT_EQ(ErrorSourcePart(), parts.at(c.sourcePart));
  }
}

// In OpenResistorStrict node 1 has two connections, V1 and R1, but node 3 has only R1 and fails;
// without strict one is enough. FirstOfTwoBadNodes goes by node number: R1 comes first in the
// list, but R2 sits on node 1 and is named. The timer gives nodes 1, 2 and 3 two connections each
// and node 4 one, so node 4 is reported. The open source rows show that a node touched only by a
// source is accepted even in strict mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeConnectionTest,
    ::testing::Values(
        ConnectionCase{"OpenResistorStrict", true, {{30, "V1", {1, 0}}, {2, "R1", {1, 3}}},
                       kMsgFewConnections, "Less than two connections at analog node OUT.", "R1"},
        ConnectionCase{"OpenResistorNotStrict", false, {{30, "V1", {1, 0}}, {2, "R1", {1, 3}}}, kMsgOk},
        ConnectionCase{"OpenPulseSourceStrict", true, {{13, "V1", {2, 0}}}, kMsgOk},
        ConnectionCase{"OpenPulseSourceNotStrict", false, {{13, "V1", {2, 0}}}, kMsgOk},
        ConnectionCase{"OpenBatteryAndSineAndSpiceSource", true,
                       {{1, "B1", {1, 0}}, {17, "VS", {2, 0}}, {30, "V1", {4, 0}}, {37, "NFV1", {5, 0}}},
                       kMsgOk},
        ConnectionCase{"FirstOfTwoBadNodes", true, {{2, "R1", {2, 0}}, {2, "R2", {1, 0}}},
                       kMsgFewConnections, "Less than two connections at analog node 1.", "R2"},
        // Not strict: an O device's own pins do not count, so its lone analog node has none.
        ConnectionCase{"UnconnectedODevice", false, {{kOType, "O1", {1, 0, 1}}},
                       kMsgOpenODeviceNode, "No connections on O Device analog node '1'.", "O1"},
        // Strict: its analog pins count, its digital pin (digital node 1) does not.
        ConnectionCase{"ODeviceDigitalPinNotCounted", true, {{kOType, "O1", {1, 0, 1}}},
                       kMsgFewConnections, "Less than two connections at analog node 1.", "O1"},
        ConnectionCase{"ODeviceWithAnalogPartNotStrict", false, {{2, "R1", {1, 0}}, {kOType, "O1", {1, 0, 4}}},
                       kMsgOk},
        // Pins 0 to 2 of a timer count twice, its pin 3 once.
        ConnectionCase{"TimerPinsCountTwice", true, {{kTimerType, "T1", {1, 2, 3, 4}}},
                       kMsgFewConnections, "Less than two connections at analog node 4.", "T1"},
        ConnectionCase{"DcMotorPinsCountTwice", true, {{kDcMotorType, "M1", {1, 2, 0}}}, kMsgOk},
        // The last part to touch a node is the one named.
        ConnectionCase{"MacroPinsDoNotCount", true, {{2, "R1", {1, 0}}, {kMacroType, "X1", {1, 0}}},
                       kMsgFewConnections, "Less than two connections at analog node 1.", "R1"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Current-controlled switches and their inductors ----

struct TestSwitch {
  // The header must stay the first member, because the hook casts a DeviceInstance reference back
  // to the whole record.
  DeviceInstance header;
  int mode;
  int control1, control2;
  Inductor* controller;
};

// The link pass reaches the switch through a hook that returns its mode, its two control nodes and
// the address of its controller slot. The pass writes the inductor it finds through that address.
class SwitchLinkTest : public PostBuildFixture {
 protected:
  void SetUp() override {
    PostBuildFixture::SetUp();
    PostBuildKinds().switchControl = [](DeviceInstance& device) {
      // The cast holds because AddSwitch makes every Switch record in these tests with this
      // layout.
      auto& s = reinterpret_cast<TestSwitch&>(device);
      return PostBuildKindHooks::SwitchControl{s.mode, s.control1, s.control2, &s.controller};
    };
  }
  TestSwitch* AddSwitch(const char* name, int mode, int c1, int c2) {
    // The control nodes go to the last two pins in reverse order, while the record holds them as
    // given.
    auto* s = NewRecord<TestSwitch>(DeviceKind::Switch, &AddPart(12, name, {5, 0, c2, c1}));
    s->mode = mode;
    s->control1 = c1;
    s->control2 = c2;
    return s;
  }
};

// L0 shares only node 1 with the switches and must not match. L1 and L2 both lie across nodes 1
// and 2 in opposite directions, so the first in the list wins for either order of the control
// nodes. Mode 3 is current control; mode 2 leaves the slot null.
TEST_F(SwitchLinkTest, InductorAcrossTheControlNodesInEitherOrder) {
  AddInductor("L0", 1, 3);
  Inductor* l1 = AddInductor("L1", 1, 2);
  AddInductor("L2", 2, 1);
  TestSwitch* forward = AddSwitch("SW1", 3, 1, 2);
  TestSwitch* reverse = AddSwitch("SW2", 3, 2, 1);
  TestSwitch* voltage = AddSwitch("SW3", 2, 1, 2);
  EXPECT_EQ(LinkCurrentSwitchInductors(document), kMsgOk);
  EXPECT_EQ(forward->controller, l1) << "the first inductor across the nodes";
  EXPECT_EQ(reverse->controller, l1);
  EXPECT_EQ(voltage->controller, nullptr) << "only current control needs an inductor";
  EXPECT_TRUE(ui.messages.empty());
}

// The pass goes on after a failure: SW1 and SW3 each give a message, and SW2 between them is still
// linked.
TEST_F(SwitchLinkTest, EverySwitchWithoutInductorIsReported) {
  AddInductor("L1", 1, 2);
  TestSwitch* first = AddSwitch("SW1", 3, 1, 3);
  TestSwitch* good = AddSwitch("SW2", 3, 1, 2);
  TestSwitch* second = AddSwitch("SW3", 3, 4, 0);
  EXPECT_EQ(LinkCurrentSwitchInductors(document), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 2u);
  for (const MessageRecord& m : ui.messages) {
    EXPECT_EQ(m.messageId, kMsgNoSwitchInductor);
    EXPECT_EQ(m.formatted, "Can't find an inductor across switch input nodes.");
  }
  // With two reports the error source remains the first switch, not the last one.
  EXPECT_EQ(ErrorSourcePart(), first->header.part);
  EXPECT_NE(good->controller, nullptr);
  EXPECT_EQ(second->controller, nullptr);
}

// ---- W switches and their controlling sources ----

struct TestCurrentSwitch {
  // First member for the same reason as in TestSwitch: the hook casts from the header to the whole
  // record.
  DeviceInstance header;
  DeviceInstance* source;
};

struct WCase {
  const char* label;
  const char* ref;
  MessageId expected;
  const char* text;
  // Left null in the failing rows, where the test expects the switch's source to stay null.
  const char* source = nullptr;  // the part whose device becomes the controlling source
};

class CurrentSwitchFixture : public PostBuildFixture {
 protected:
  void SetUp() override {
    PostBuildFixture::SetUp();
    // A schematic: its definitions apply outside braces too.
    circuit.windowKind = expansion.windowKind = 1;
    InitScopeTable(expansion, "");
    // Gives the pass the address of the source slot, so that it can both see whether the slot is
    // already filled and write the device it finds.
    PostBuildKinds().currentSwitchSource = [](DeviceInstance& device) {
      return &reinterpret_cast<TestCurrentSwitch&>(device).source;
    };
    // These parts cover the kinds a REF may name, along with a current source, a resistor and an
    // unbuilt part that it must reject.
    AddSpiceSource("VSENSE", 1, 2);
    AddSpiceSource("ISRC", 3, 0, kCurrentSourceType);
    AddPulseSource("VPULSE", 4, 0);
    AddSineSource("VSINE", 5, 0, 5);
    AddResistor("R1", 2, 0);
    AddPart(kVoltageSourceType, "VUNBUILT", {6, 0});  // a part without a device
  }
  // The REF is stored as an attribute of the part, so it goes through the same name lookup and
  // definitions as one entered in a schematic. The record itself starts without a source.
  TestCurrentSwitch* AddW(const char* name, const char* ref) {
    CircuitElement& part = AddPart(kWType, name, {7, 0});
    SetAttributeValue(circuit, part, 27, std::string_view(ref));  // REF
    return NewRecord<TestCurrentSwitch>(DeviceKind::CurrentSwitch, &part);
  }
};

class CurrentSwitchSourceTest : public CurrentSwitchFixture, public ::testing::WithParamInterface<WCase> {};

TEST_P(CurrentSwitchSourceTest, RefNamesAVoltageSourcePart) {
  const WCase& c = GetParam();
  SourceRef definitionSource;
  definitionSource.kind = kSourceLine;
  definitionSource.scope = 1;
  // Asserted, because the row that uses SENSE as its REF would fail for the wrong reason if the
  // definition had not been taken in.
  ASSERT_EQ(ParseDefineStatement(expansion.expander, ".DEFINE SENSE VSENSE", definitionSource, kDefineKind), 0);
  TestCurrentSwitch* w = AddW("W1", c.ref);
  ExpectReport(ResolveCurrentSwitchSources(document), c.expected, c.text);
  if (c.expected == kMsgOk) {
    // The switch must hold the very device of the named part, which also proves that a lower-case
    // name or a define ends at the same part.
    EXPECT_EQ(w->source, PartNamed(c.source)->device);
  } else {
    EXPECT_EQ(ErrorSourcePart(), w->header.part);
    EXPECT_EQ(w->source, nullptr);
  }
}

// A blank REF counts as missing, just like an empty one. A REF that names something unusable gets
// the other message, with the name in it, whether the part is absent, of the wrong kind or without
// a device.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentSwitchSourceTest,
    ::testing::Values(WCase{"SpiceVoltageSource", "VSENSE", kMsgOk, "", "VSENSE"},
                      WCase{"LowerCaseName", "vsense", kMsgOk, "", "VSENSE"},
                      WCase{"PulseSource", "VPULSE", kMsgOk, "", "VPULSE"},
                      WCase{"SineSource", "VSINE", kMsgOk, "", "VSINE"},
                      WCase{"NameThroughADefine", "SENSE", kMsgOk, "", "VSENSE"},
                      WCase{"EmptyRef", "", kMsgMissingWSource, "Missing voltage source in W Device."},
                      WCase{"BlankRef", "  ", kMsgMissingWSource, "Missing voltage source in W Device."},
                      WCase{"Resistor", "R1", kMsgCantFindSource, "Can't find the source 'R1'."},
                      WCase{"CurrentSource", "ISRC", kMsgCantFindSource, "Can't find the source 'ISRC'."},
                      WCase{"NoSuchPart", "VNONE", kMsgCantFindSource, "Can't find the source 'VNONE'."},
                      WCase{"PartWithoutDevice", "VUNBUILT", kMsgCantFindSource,
                            "Can't find the source 'VUNBUILT'."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CurrentSwitchFixture, ResolvedSwitchesAreLeftAloneAndTheFirstFailureStops) {
  // The REF names a resistor and would fail if it were looked up. The slot filled below is the
  // only thing that keeps W1 from being reported.
  TestCurrentSwitch* resolved = AddW("W1", "R1");
  DeviceInstance given{};
  resolved->source = &given;
  TestCurrentSwitch* bad = AddW("W2", "");
  // W3 could be resolved, so its null source shows that the pass never got to it, unlike the
  // inductor pass, which reports every failing switch.
  TestCurrentSwitch* after = AddW("W3", "VSENSE");
  EXPECT_EQ(ResolveCurrentSwitchSources(document), kMsgAlreadyReported);
  EXPECT_EQ(resolved->source, &given);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ErrorSourcePart(), bad->header.part);
  EXPECT_EQ(after->source, nullptr) << "the pass stops at the first failure";
}

// ---- Lossy lines grouped by model ----

struct TestLossyLine {
  DeviceInstance header;
  // Link to the next line of the same model; null ends the chain.
  DeviceInstance* nextLine;
};

// The TRN model instances of the test: their first lines and lossless flags.
std::map<const ModelInstance*, DeviceInstance*> g_firstLines;
// Both maps are keyed by model address and live outside the test, so the hooks can reach them
// without a capture.
std::map<const ModelInstance*, bool> g_lossless;

TEST_F(PostBuildFixture, LossyLinesOfOneModelAreChainedInListOrder) {
  PostBuildKinds().nextLossyLine = [](DeviceInstance& line) {
    return &reinterpret_cast<TestLossyLine&>(line).nextLine;
  };
  // The address of a map element may be handed out, since later insertions into a std::map do not
  // move existing elements.
  PostBuildKinds().firstLossyLine = [](ModelInstance& model) { return &g_firstLines[&model]; };
  PostBuildKinds().isLosslessModel = [](const ModelInstance& model) { return g_lossless[&model]; };
  ModelInstance a, b, lossless;
  g_lossless = {{&a, false}, {&b, false}, {&lossless, true}};
  // Put into the first-line entries of a and b and into each line's link, so that a link the
  // grouping fails to clear shows up as a wrong pointer.
  DeviceInstance stale{};
  g_firstLines = {{&a, &stale}, {&b, &stale}, {&lossless, nullptr}};
  std::vector<TestLossyLine*> lines;
  // The cast gives the braced list one element type; a bare nullptr among the pointers would stop
  // its type from being deduced.
  for (ModelInstance* model : {&a, &b, &a, &lossless, &a, static_cast<ModelInstance*>(nullptr)}) {
    lines.push_back(NewRecord<TestLossyLine>(DeviceKind::LossyLine));
    lines.back()->header.model = model;
    lines.back()->nextLine = &stale;
  }
  GroupLossyLinesByModel();
  EXPECT_EQ(g_firstLines[&a], &lines[0]->header);
  EXPECT_EQ(lines[0]->nextLine, &lines[2]->header);
  EXPECT_EQ(lines[2]->nextLine, &lines[4]->header);
  EXPECT_EQ(lines[4]->nextLine, nullptr);
  EXPECT_EQ(g_firstLines[&b], &lines[1]->header);
  EXPECT_EQ(lines[1]->nextLine, nullptr);
  EXPECT_EQ(g_firstLines[&lossless], nullptr);
  // Lines left out of the grouping must lose their old link too, both for a lossless model and for
  // no model.
  EXPECT_EQ(lines[3]->nextLine, nullptr);
  EXPECT_EQ(lines[5]->nextLine, nullptr);
}

// ---- Zero AC sources ----

bool g_functionSourceHasAc = false;
// Shared by several tests in the process, so a test that raises it lowers it again before it ends.
bool g_runInProgress = false;

struct AcCase {
  const char* label;
  const char* sources;  // B battery, A SPICE source with AC 1, S sine, P pulse, F function source
  // Without the hook the check cannot tell whether a function source has an AC expression, and
  // then it gives no warning.
  bool functionHook;    // the function sources' owner answers whether they have an AC expression
  bool functionHasAc;
  bool warns;
};

// A header is enough here, since the AC question is answered by the hook and not by a field of the
// record.
struct TestFunctionSource {
  DeviceInstance header;
};

class AcSourceFixture : public PostBuildFixture {
 protected:
  // One device is added per letter, so "BA" gives a battery followed by a source with an AC
  // magnitude of 1. An empty string adds nothing, which is the case of a circuit without sources.
  void AddSources(const std::string& sources) {
    for (char kind : sources) {
      if (kind == 'B') AddSpiceSource("B1", 1, 0);  // a battery builds a SPICE voltage source
      if (kind == 'A') AddSpiceSource("V1", 1, 0)->parameters[kParamAcMagnitude] = 1.0;
      if (kind == 'S') AddSineSource("VS", 2, 0, 2);
      if (kind == 'P') AddPulseSource("VP", 3, 0);
      if (kind == 'F') NewRecord<TestFunctionSource>(DeviceKind::FunctionSource);
    }
  }
};

class ZeroAcSourceTest : public AcSourceFixture, public ::testing::WithParamInterface<AcCase> {};

TEST_P(ZeroAcSourceTest, WarnsOnlyWhenNoSourceGivesAnAcSignal) {
  const AcCase& c = GetParam();
  AddSources(c.sources);
  g_functionSourceHasAc = c.functionHasAc;
  // Installed only when the row asks for it, so the last row runs with the question left open.
  if (c.functionHook) PostBuildKinds().hasAcExpression = [](const DeviceInstance&) { return g_functionSourceHasAc; };
  WarnZeroAcSources(document);
  if (!c.warns) {
    EXPECT_TRUE(ui.messages.empty());
    return;
  }
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(LastMessageId(), kMsgZeroAcSources);
  EXPECT_EQ(LastText(), "The AC signal magnitudes of all sources in this circuit are zero.");
  // The message carries the address of the user's setting, which lets the dialog switch off later
  // warnings.
  EXPECT_EQ(LastKeepWarning(), ProgramCompileSettings().acSignalWarning);
}

// A sine or pulse source is enough to silence the warning, with no AC value set. For a function
// source the answer depends on the hook: no warns, yes does not, and unknown does not either.
INSTANTIATE_TEST_SUITE_P(Cases, ZeroAcSourceTest,
                         ::testing::Values(AcCase{"OnlyABattery", "B", false, false, true},
                                           AcCase{"NoSourceAtAll", "", false, false, true},
                                           AcCase{"SpiceSourceWithAc", "BA", false, false, false},
                                           AcCase{"SineSource", "BS", false, false, false},
                                           AcCase{"PulseSource", "P", false, false, false},
                                           AcCase{"FunctionWithoutAc", "BF", true, false, true},
                                           AcCase{"FunctionWithAc", "BF", true, true, false},
                                           AcCase{"FunctionSourceUnknown", "BF", false, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Demo, batch run and run in progress are raised one at a time, so each must hold back the warning
// by itself. The message that follows once all are down proves that the circuit would have warned
// all along.
TEST_F(AcSourceFixture, SuppressedInDemoBatchRunAndOnceSwitchedOff) {
  AddSources("B");
  Expansion().hooks.runInProgress = [] { return g_runInProgress; };
  ProgramCompileSettings().demoPlaying = [] { return true; };
  WarnZeroAcSources(document);
  // An unset callback counts as no demo playing; otherwise the later warning could not appear.
  ProgramCompileSettings().demoPlaying = nullptr;
  ProgramCompileSettings().batchRunActive = [] { return true; };
  WarnZeroAcSources(document);
  ProgramCompileSettings().batchRunActive = [] { return false; };
  g_runInProgress = true;
  WarnZeroAcSources(document);
  EXPECT_TRUE(ui.messages.empty());
  g_runInProgress = false;
  WarnZeroAcSources(document);
  ASSERT_EQ(ui.messages.size(), 1u);
  // The user ticks the box: the warning is off from then on.
  *ui.messages.back().keepWarning = 0;
  // The setting was cleared through the pointer in the message, so the count stays at 1.
  WarnZeroAcSources(document);
  EXPECT_EQ(ui.messages.size(), 1u);
}

// Goes through the whole compile instead of calling the check directly. The build hook makes a
// source for V1 with no AC magnitude and skips R1, which leaves the circuit without an AC signal.
TEST_F(AcSourceFixture, CompileForAcAnalysisWarnsAfterSuccess) {
  CurrentAnalysis().g_analysisKind = 1;  // the run entry of an AC analysis
  PipelineHooks().buildComponents = [](CompileDocument& d) {
    for (CircuitElement& part : d.circuit->elements) {
      if (part.ElectricalType() != kVoltageSourceType) continue;
      auto* v = NewRecord<SpiceSource>(DeviceKind::SpiceSource, &part);
      v->plus = part.pinNodes[0];
      v->typeCode = kVoltageSourceType;
    }
    Compile().g_groundFound = true;
    return kMsgOk;
  };
  AddPart(kVoltageSourceType, "V1", {1, 0});
  AddPart(kResistorType, "R1", {1, 0});
  // The compile still returns success, since the warning does not count as an error.
  EXPECT_EQ(CompileCircuit(document, true), kMsgOk);
  EXPECT_EQ(LastMessageId(), kMsgZeroAcSources);
}

// ---- Part and node with the same name ----

TEST_F(PostBuildFixture, PartNamedLikeANodeWarnsOnceUnlessSwitchedOffOrRunning) {
  Expansion().hooks.runInProgress = [] { return g_runInProgress; };
  AddPart(kResistorType, "R1", {1, 0}).nameRegistered = 1;
  CircuitElement& out = AddPart(kResistorType, "OUT", {2, 0});
  out.nameRegistered = 1;
  AddPart(kResistorType, "IN", {1, 0}).nameRegistered = 1;
  AddPart(kResistorType, "MID", {1, 0});  // built nothing: not checked
  NameNode("IN", 1);
  NameNode("OUT", 2);
  NameNode("MID", 3);

  EXPECT_EQ(WarnPartNodeSameName(document), kMsgOk);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(LastMessageId(), kMsgPartNodeSameName);
  EXPECT_EQ(LastText(), "Part and node have the same name.");
  EXPECT_EQ(LastKeepWarning(), ProgramCompileSettings().partNodeSameWarning);

  // The warning setting is still on here, so only the run in progress can keep the count at 1. The
  // next call lowers the flag and clears the setting instead.
  g_runInProgress = true;
  EXPECT_EQ(WarnPartNodeSameName(document), kMsgOk);
  g_runInProgress = false;
  *ProgramCompileSettings().partNodeSameWarning = 0;
  EXPECT_EQ(WarnPartNodeSameName(document), kMsgOk);
  EXPECT_EQ(ui.messages.size(), 1u);
}


// Parts in subcircuit scopes against nodes named by the text reader in those scopes: a
// part shares a node's name only in its own scope (X1.N is not X1.X2.N), and a top-level
// name with a point is the whole name of a scope's node.
TEST_F(PostBuildFixture, PartNamedLikeANodeOfItsOwnScopeOnly) {
  std::map<const CircuitElement*, int> scopes;
  // Parts without an entry in the map belong to scope 1, the top level. The map is captured by
  // reference, so entries added later are seen.
  expansion.partScope = [&scopes](const CircuitElement& part) {
    auto it = scopes.find(&part);
    return it == scopes.end() ? 1 : it->second;
  };
  CircuitElement& callX1 = AddPart(kResistorType, "X1", {1, 0});
  const int x1 = expansion.AddCalledScope(callX1, 1, kScopeSubcircuit);
  SetScopePath(expansion, x1, 1, "X1");
  CircuitElement& callX2 = AddPart(kResistorType, "X2", {1, 0});
  scopes[&callX2] = x1;
  // X2 is called from inside X1, which makes its scope path X1.X2.
  const int x2 = expansion.AddCalledScope(callX2, x1, kScopeSubcircuit);
  SetScopePath(expansion, x2, x1, "X2");
  int entry = -1;
  // The nodes are entered in lower case while most part names below are in upper case, so the
  // comparison must ignore case.
  ASSERT_EQ(LookupTextNode("in", entry, 1, -1, false, false), kMsgOk);
  ASSERT_EQ(LookupTextNode("n", entry, x1, -1, false, false), kMsgOk);
  ASSERT_EQ(LookupTextNode("m.k", entry, x2, -1, false, false), kMsgOk);
  // Copied only after both scopes have their paths, because the node names are completed from
  // these paths.
  for (const ScopeEntry& row : expansion.scopeTable) CompilerNodes().scopePaths.push_back(row.path);

  struct Case {
    const char* name;
    int scope;
    bool warns;
  };
  // Put the scope path before the part name and compare the result with the node's full name.
  // X2.M.K inside X1 becomes X1.X2.M.K, which is a node, but at the top level it stays X2.M.K and
  // matches nothing. X1.N matches at the top level, while inside X1 it would become X1.X1.N. K
  // alone fails in X1.X2 because the node there is M.K.
  const Case cases[] = {{"N", 2, false}, {"n", 1, true},    {"N", 0, false},     {"M", 2, false},
                        {"K", 2, false}, {"M.K", 2, true},  {"X2.M.K", 1, true}, {"X2.M.K", 0, false},
                        {"IN", 0, true}, {"X1.N", 0, true}, {"X1.N", 1, false},  {"R7", 2, false}};
  for (const Case& c : cases) {
    // scope: 0 the top level, 1 X1, 2 X1.X2
    const int scope = c.scope == 0 ? 1 : c.scope == 1 ? x1 : x2;
    ui.messages.clear();
    // Only the part of the previous case is registered, so it goes and the two calling parts stay.
    // Left in place, it could raise the warning for a later case.
    circuit.elements.remove_if([&](const CircuitElement& part) { return part.nameRegistered; });
    CircuitElement& part = AddPart(kResistorType, c.name, {1, 0});
    part.nameRegistered = 1;
    // Must be set before the check, or the part would be taken as top level. It also replaces an
    // old entry if the new part got the address of a removed one.
    scopes[&part] = scope;
    EXPECT_EQ(WarnPartNodeSameName(document), kMsgOk);
    EXPECT_EQ(ui.messages.size(), c.warns ? 1u : 0u) << c.name << " in scope " << scope;
  }
}

}  // namespace
}  // namespace qv::test
