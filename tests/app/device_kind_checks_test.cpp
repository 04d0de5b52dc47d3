// The DC path and voltage loop checks over every device kind, compiled as the program
// compiles (its start-up, its preferences: the DC path check on): a node that reaches
// ground only through one device is not reported when that device joins it, a node the
// device does not join is reported by name, and every kind that fixes a voltage closes a
// loop with a voltage source across it. From SPICE text, and from schematic parts for the
// kinds only schematics have.
#include <string>
#include <vector>

#include "netlist/checks/dc_path.h"
#include "netlist/checks/post_build.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/schematic_fixture.h"

namespace qv::test {
namespace {

// One row of the text tables: a netlist and the outcome its compile must have. The members are
// bare pointers that own nothing, which suffices because the rows are built from string literals
// that live as long as the program.
struct KindCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its table; GoogleTest rejects a space or a repeated label when it
  // registers the tests.
  const char* label;
  // Element lines only, with no '|' after the last one: NetlistText adds the title, the last line
  // end and .END. Since each '|' becomes a line break, an expression in a netlist can't use that
  // character.
  const char* lines;   // the netlist between its title and .END, lines separated by '|'
  MessageId expected;  // 0, 10853 (loop), 10856 or 10863 (nodes without a DC path)
  // Compared whole, so node names, their order and the full stop all count. For a row that expects
  // kMsgOk it is not looked at, and those rows leave it empty.
  const char* text;    // the message's text
};

// Builds the complete netlist around a row's lines. SPICE takes the first line as the title
// whatever it says, so without one the first element, often V1, would be swallowed and its node
// would lose its path to ground.
std::string NetlistText(const char* lines) {
  std::string text = "Device kind case\r\n";
  std::string trailer;
  // "V1 A 0 1|R1 A B 1K" becomes two lines parted by a CR LF pair; the second is still open at the
  // end of the loop.
  for (const char* p = lines; *p; ++p) text += *p == '|' ? std::string("\r\n") : std::string(1, *p);
  // A dialect trailer is the file's last line.
  const std::size_t at = text.find(";$SpiceType");
  if (at != std::string::npos) {
    trailer = text.substr(at) + "\r\n";
    text.erase(at);
  } else {
    // Ends the last element line, which has no '|' behind it; .END would otherwise be glued to it.
    text += "\r\n";
  }
  return text + ".END\r\n" + trailer;
}

// The messages of the two checks among those a compile showed.
std::vector<const MessageRecord*> CheckMessages(const RecordingUi& ui) {
  // The pointers refer to the records inside ui.messages, so they hold only while that list stays
  // unchanged: use the result before another compile adds messages.
  std::vector<const MessageRecord*> found;
  for (const MessageRecord& m : ui.messages)
    if (m.messageId == kMsgVoltageLoop || m.messageId == kMsgNoDcPath || m.messageId == kMsgNoDcPaths)
      found.push_back(&m);
  return found;
}

// The compile's result and the one message of the checks it showed, or none.
void ExpectChecks(MessageId result, const RecordingUi& ui, MessageId expected, const char* text,
                  const std::string& all) {
  // Messages of other kinds are dropped here, so they can't spoil the count of one below; the
  // caller's `all` still carries text to print when an expectation fails.
  const std::vector<const MessageRecord*> found = CheckMessages(ui);
  // A passing row needs both conditions: the result alone would not show a check that reported a
  // message and let the compile go on.
  if (expected == kMsgOk) {
    EXPECT_EQ(result, kMsgOk) << all;
    EXPECT_TRUE(found.empty()) << all;
    return;
  }
  // A check that finds something shows its message itself, and the compile then returns
  // kMsgAlreadyReported, not the check's own id. That is why the id has to be read from the
  // recorded message.
  EXPECT_EQ(result, kMsgAlreadyReported) << all;
  // ASSERT leaves this function when the count is wrong, which keeps found[0] below from reading
  // an empty vector. It also pins that several floating nodes give one message together, not one
  // each.
  ASSERT_EQ(found.size(), 1u) << all;
  EXPECT_EQ(found[0]->messageId, expected);
  EXPECT_EQ(found[0]->formatted, text);
}

// WithParamInterface adds only GetParam; the GoogleTest fixture itself, with ui, CompileText and
// Messages, comes from CompiledCircuitTest.
class TextKindTest : public CompiledCircuitTest, public ::testing::WithParamInterface<KindCase> {};

// Runs once for each row of both text tables, DcPaths and VoltageLoops. The body knows nothing of
// the device under test: the row's netlist must leave the device as the one thing that decides the
// outcome.
TEST_P(TextKindTest, CompileJoinsWhatTheDeviceJoins) {
  const KindCase& c = GetParam();
  const MessageId result = CompileText(NetlistText(c.lines));
  ExpectChecks(result, ui, c.expected, c.text, Messages());
  // ExpectChecks sees only the loop and DC path messages. A netlist meant to pass must compile
  // without a message of any kind, so a mistyped model parameter that merely draws a warning fails
  // here as well.
  if (c.expected == kMsgOk) {
    EXPECT_TRUE(ui.messages.empty()) << Messages();
  }
}

// The loop message names neither nodes nor devices, so one text serves the text rows and the
// schematic rows alike.
constexpr const char* kLoop = "Inductor/voltage source loop found.";

// In the passing rows a capacitor, which carries no direct current, ties the node under test to
// ground. In "Resistor", V1 joins A to 0 and C1 gives B nothing, so B is grounded through R1
// alone; were that join lost, B would be reported. Keep such nodes free of other conducting parts,
// or the row proves nothing. Model resistances such as RB=10 RE=1 RC=1 bring inner nodes that must
// be joined as well. In "FloatingPair", R2 joins X to Y but neither to 0, so both are named.
INSTANTIATE_TEST_SUITE_P(
    DcPaths, TextKindTest,
    ::testing::Values(
        // Reached only through the device: no report.
        KindCase{"Resistor", "V1 A 0 1|R1 A B 1K|C1 B 0 1N", kMsgOk, ""},
        KindCase{"Inductor", "V1 A 0 1|R0 A 0 1K|L1 A B 1M|C1 B 0 1N", kMsgOk, ""},
        KindCase{"DiodeAnode", "V1 A 0 1|D1 B A DM|C1 B 0 1N|.MODEL DM D", kMsgOk, ""},
        KindCase{"DiodeWithSeriesResistance", "V1 A 0 1|D1 A B DM|C1 B 0 1N|.MODEL DM D(RS=10)", kMsgOk, ""},
        KindCase{"BipolarWithResistances",
                 "V1 C 0 5|Q1 C B E QM|C1 B 0 1N|C2 E 0 1N|.MODEL QM NPN(RB=10 RE=1 RC=1)", kMsgOk, ""},
        KindCase{"Jfet", "V1 D 0 5|J1 D G S JM|C1 G 0 1N|C2 S 0 1N|.MODEL JM NJF(RD=1 RS=1)", kMsgOk, ""},
        KindCase{"GaasFet", "V1 D 0 5|Z1 D G S GM|C1 G 0 1N|C2 S 0 1N|.MODEL GM GASFET(RG=1 RD=1 RS=1)", kMsgOk,
                 ""},
        KindCase{"MosfetSourceAndBulk",
                 "V1 D 0 5|V2 G 0 1|M1 D G S B NM|C1 S 0 1N|C2 B 0 1N|.MODEL NM NMOS(RD=1 RS=1 RG=1 RB=1)", kMsgOk,
                 ""},
        KindCase{"Bsim3WithItsChargeNode",
                 "V1 D 0 1|V2 G 0 1|M1 D G S B N3 L=1U W=10U|C1 S 0 1N|C2 B 0 1N|"
                 ".MODEL N3 NMOS(LEVEL=8 NQSMOD=1)",
                 kMsgOk, ""},
        KindCase{"Bsim4WithGateBodyAndSeriesNodes",
                 "V1 D 0 1|V2 G 0 1|M1 D G S B N4 L=1U W=10U|C1 S 0 1N|C2 B 0 1N|"
                 ".MODEL N4 NMOS(LEVEL=14 RGATEMOD=3 RBODYMOD=1 RDSMOD=1)",
                 kMsgOk, ""},
        KindCase{"Bsim4WithItsChargeNode",
                 "V1 D 0 1|V2 G 0 1|M1 D G S B N4 L=1U W=10U|C1 S 0 1N|C2 B 0 1N|.MODEL N4 NMOS(LEVEL=14 TRNQSMOD=1)",
                 kMsgOk, ""},
        KindCase{"EkvSource", "V1 D 0 1|V2 G 0 1|V3 B 0 0|M1 D G S B EK|C1 S 0 1N|.MODEL EK NMOS(LEVEL=44)", kMsgOk,
                 ""},
        KindCase{"LosslessLinePort", "V1 A 0 1|R1 A B 50|T1 B 0 C 0 Z0=50 TD=1N|C1 C 0 1P", kMsgOk, ""},
        KindCase{"LossyLinePort", "V1 A 0 1|R1 A B 50|T1 B 0 C 0 LM|C1 C 0 1P|.MODEL LM TRN(R=0.1 L=250N C=100P)",
                 kMsgOk, ""},
        KindCase{"EValueOutput", "V1 A 0 1|R1 A 0 1K|E1 B 0 VALUE={2*V(A)}|C1 B 0 1N", kMsgOk, ""},
        KindCase{"BVoltageOutput", "V1 A 0 1|R1 A 0 1K|B1 B 0 V=2*V(A)|C1 B 0 1N", kMsgOk, ""},
        KindCase{"ETableOutput", "V1 A 0 1|R1 A 0 1K|E1 B 0 TABLE {V(A)} = (0,0) (1,1)|C1 B 0 1N", kMsgOk, ""},
        KindCase{"ELaplaceOutput", "V1 A 0 1|R1 A 0 1K|E1 B 0 LAPLACE {V(A)} = {1/(1+S)}|C1 B 0 1N", kMsgOk, ""},
        KindCase{"EFreqOutput", "V1 A 0 1|R1 A 0 1K|E1 B 0 FREQ {V(A)} = (0,0,0) (1K,-3,-45)|C1 B 0 1N", kMsgOk,
                 ""},
        KindCase{"EPolyOutput", "V1 A 0 1|R1 A 0 1K|E1 B 0 POLY(1) A 0 0 2|C1 B 0 1N", kMsgOk, ""},
        KindCase{"HPolyOutput", "V1 A 0 1|R1 A S 1K|VS S 0 0|H1 B 0 VS 10|C1 B 0 1N", kMsgOk, ""},
        KindCase{"SSwitch", "V1 A 0 5|S1 B 0 A 0 SM|C1 B 0 1N|.MODEL SM VSWITCH(RON=1 ROFF=1MEG VON=1 VOFF=0)",
                 kMsgOk, ""},
        // Joined by nothing: reported by name.
        KindCase{"FloatingPair", "V1 IN 0 1|R1 IN 0 1K|C1 X Y 1U|R2 X Y 1K", kMsgNoDcPaths,
                 "Nodes X, Y have no DC path to ground."},
        KindCase{"MosfetGatesTiedTogether", "V1 D 0 5|M1 D G 0 0 NM|M2 D G 0 0 NM|C1 G D 1N|.MODEL NM NMOS",
                 kMsgNoDcPath, "Node G has no DC path to ground."},
        KindCase{"EkvBulkIsNotTheChannel", "V1 D 0 1|V2 G 0 1|M1 D G 0 B EK|C1 B 0 1N|.MODEL EK NMOS(LEVEL=44)",
                 kMsgNoDcPath, "Node B has no DC path to ground."},
        // Without their optional nodes (0 then) BSIM3 and BSIM4 join nothing to ground.
        KindCase{"Bsim3WithoutChargeNodeFloats",
                 "V1 A 0 1|R1 A 0 1K|M1 D G S S N3 L=1U W=10U|C1 D 0 1N|C2 G 0 1N|C3 S 0 1N|"
                 ".MODEL N3 NMOS(LEVEL=8)",
                 kMsgNoDcPaths, "Nodes D, G, S have no DC path to ground."},
        KindCase{"Bsim4WithoutChargeNodeFloats",
                 "V1 A 0 1|R1 A 0 1K|M1 D G S S N4 L=1U W=10U|C1 D 0 1N|C2 G 0 1N|C3 S 0 1N|"
                 ".MODEL N4 NMOS(LEVEL=14)",
                 kMsgNoDcPaths, "Nodes D, G, S have no DC path to ground."},
        // Port 2's inner node (6, after Z0) floats with its pins.
        KindCase{"LinePortsAreNotJoined", "V1 A 0 1|R1 A B 50|T1 B 0 C D Z0=50 TD=1N|R2 C D 50", kMsgNoDcPaths,
                 "Nodes C, D, 6 have no DC path to ground."},
        KindCase{"BCurrentOutput", "V1 A 0 1|R1 A 0 1K|B1 0 B I=V(A)/1K|C1 B 0 1N", kMsgNoDcPath,
                 "Node B has no DC path to ground."},
        KindCase{"GTableCurrentOutput", "V1 A 0 1|R1 A 0 1K|G1 0 B TABLE {V(A)} = (0,0) (1,1M)|C1 B 0 1N",
                 kMsgNoDcPath, "Node B has no DC path to ground."},
        KindCase{"EControlInputIsNotJoined", "V1 A 0 1|R1 A 0 1K|E1 OUT 0 B 0 2|R2 OUT 0 1K|C1 B A 1N",
                 kMsgNoDcPath, "Node B has no DC path to ground."}),
    [](const auto& info) { return std::string(info.param.label); });

// The device lies across a voltage source, as B1 and V1 do between IN and 0. Equal voltages don't
// excuse a loop: in "ETableAcrossASource" the table gives 1 V for V(A)=1, just what V1 gives. The
// control voltage has its own node A, so the only loop is at IN. "TwoBSourcesInALoop" closes a
// ring 0-B-C-0 through B1, B2 and B3 without V1. "BChainIsNoLoop" stacks V1, B1 and B2, but the
// way back to ground is R1, which fixes no voltage.
INSTANTIATE_TEST_SUITE_P(
    VoltageLoops, TextKindTest,
    ::testing::Values(
        KindCase{"BVoltageAcrossASource", "V1 IN 0 1|B1 IN 0 V=2", kMsgVoltageLoop, kLoop},
        KindCase{"EValueAcrossASource", "V1 IN 0 1|E1 IN 0 VALUE={2}", kMsgVoltageLoop, kLoop},
        KindCase{"ETableAcrossASource", "V1 IN 0 1|R1 A 0 1K|V2 A 0 1|E1 IN 0 TABLE {V(A)} = (0,0) (1,1)",
                 kMsgVoltageLoop, kLoop},
        KindCase{"ELaplaceAcrossASource", "V1 IN 0 1|V2 A 0 1|E1 IN 0 LAPLACE {V(A)} = {1/(1+S)}", kMsgVoltageLoop,
                 kLoop},
        KindCase{"EFreqAcrossASource", "V1 IN 0 1|V2 A 0 1|E1 IN 0 FREQ {V(A)} = (0,0,0) (1K,-3,-45)",
                 kMsgVoltageLoop, kLoop},
        KindCase{"TwoBSourcesInALoop", "V1 A 0 1|R1 A 0 1K|B1 B 0 V=V(A)|B2 B C V=1|B3 C 0 V=2", kMsgVoltageLoop,
                 kLoop},
        KindCase{"BCurrentAcrossASourceIsNoLoop", "V1 IN 0 1|B1 IN 0 I=1M", kMsgOk, ""},
        KindCase{"GLaplaceAcrossASourceIsNoLoop", "V1 IN 0 1|V2 A 0 1|G1 IN 0 LAPLACE {V(A)} = {1M/(1+S)}", kMsgOk,
                 ""},
        KindCase{"BChainIsNoLoop", "V1 A 0 1|B1 B A V=1|B2 C B V=1|R1 C 0 1K", kMsgOk, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Parts only schematics have ----

struct PartCase {
  // Names the test as KindCase's label does, under the same limits on characters and repeats.
  const char* label;
  std::vector<SchematicPart> parts;
  // Holds the .MODEL line that a part's MODEL attribute refers to; empty when the row's parts need
  // no model.
  const char* textPage;
  MessageId expected;
  const char* text;
};

// Counterpart of TextKindTest for circuits given as lists of parts; both hand their result to
// ExpectChecks, so the two forms are judged alike.
class SchematicKindTest : public SchematicCircuitTest, public ::testing::WithParamInterface<PartCase> {};

// The schematic's file brings its own components, which the compile reports importing.
TEST_P(SchematicKindTest, CompileJoinsWhatThePartJoins) {
  const PartCase& c = GetParam();
  const MessageId result = CompileSchematic(c.parts, c.textPage);
  // No demand for an empty message list follows here, unlike in the text test: the import reports
  // are expected even for a circuit that passes.
  ExpectChecks(result, ui, c.expected, c.text, Messages());
}

using Attributes = std::vector<std::pair<std::string, std::string>>;
// The pin order sets the sign: the first node is the positive one. `value` is the whole source
// text, such as "DC 15".
SchematicPart Source(const char* name, const char* plus, const char* minus, const char* value) {
  return {"VSpice", name, {plus, minus}, {{"VALUE", value}}};
}
// The value is fixed because only the kind matters to the checks: a capacitor of any size gives
// its nodes no DC path.
SchematicPart Cap(const char* name, const char* a, const char* b) { return {"Capacitor", name, {a, b}, {{"VALUE", "1N"}}}; }
// Used to ground a node that is not under test, or to keep two voltage branches from closing a
// loop.
SchematicPart Res(const char* name, const char* a, const char* b) { return {"Resistor", name, {a, b}, {{"VALUE", "1K"}}}; }
// Supplies of +-15 V on VCC and VEE and the opamp X1 of model OA.
std::vector<SchematicPart> WithOpamp(std::vector<SchematicPart> parts, const char* plus, const char* minus,
                                     const char* out) {
  // `parts` is the function's own copy, extended and handed back. The names VP, VN and X1 and the
  // nodes VCC and VEE are taken here, so a row must not use them for anything else, and its text
  // page must define the model OA.
  parts.push_back(Source("VP", "VCC", "0", "DC 15"));
  // The positive pin is on ground, so 15 V across the source puts VEE at -15 V.
  parts.push_back(Source("VN", "0", "VEE", "DC 15"));
  // The pins go by position: the negative supply comes before the output and the positive supply
  // last. Swapping two of them would still build a circuit, but a different one.
  parts.push_back({"Opamp", "X1", {plus, minus, "VEE", out, "VCC"}, {{"MODEL", "OA"}}});
  return parts;
}
// A controlled part of a family (output pins 0 and 1, control pins 2 and 3).
SchematicPart Controlled(const char* type, const char* out, const char* ctlPlus, const char* ctlMinus,
                         Attributes attributes) {
  // The second output pin is always on ground, so `out` is the node under test: ("LFVofV", "B",
  // "A", "0") gives the pins B, 0, A, 0. `attributes` arrives as a copy, so moving from it leaves
  // the shared constants below whole for the next row.
  return {type, "X2", {out, "0", ctlPlus, ctlMinus}, std::move(attributes)};
}
// At S = 0 this is 1, so a part with it passes its input on unchanged at DC.
const Attributes kLaplace = {{"LAPLACE", "1/(1+S)"}};
const Attributes kTable = {{"TABLE", "(0,0) (1,1)"}};
const Attributes kFreq = {{"FREQ", "(0,0,0) (1K,-3,-45)"}};

// Same scheme as the text table, with one capacitor for each node under test. The relay has both B
// and C on capacitors, so both its pin pairs must join; the SPDT switch must join both throws,
// though only one is closed. The timer's COUNT and LAST touch no other part at all. Control pins
// differ by type: S hangs on a capacitor in both table rows, yet NTVofI grounds it through its
// control branch while NTVofV leaves it to be reported.
INSTANTIATE_TEST_SUITE_P(
    DcPaths, SchematicKindTest,
    ::testing::Values(
        // An opamp's output reaches ground through its stage resistance (levels 1 and 2)
        // or its macro model's devices (level 3); its inputs are joined to nothing.
        PartCase{"OpampLevel1Output", WithOpamp({Source("V1", "IN", "0", "DC 0"), Cap("C1", "OUT", "0")}, "IN", "0", "OUT"),
                 ".MODEL OA OPA(LEVEL=1)", kMsgOk, ""},
        PartCase{"OpampLevel2Output", WithOpamp({Source("V1", "IN", "0", "DC 0"), Cap("C1", "OUT", "0")}, "IN", "0", "OUT"),
                 ".MODEL OA OPA(LEVEL=2)", kMsgOk, ""},
        PartCase{"OpampLevel3Output", WithOpamp({Source("V1", "IN", "0", "DC 0"), Cap("C1", "OUT", "0")}, "IN", "0", "OUT"),
                 ".MODEL OA OPA(LEVEL=3)", kMsgOk, ""},
        PartCase{"OpampLevel1InputIsNotJoined",
                 WithOpamp({Cap("C1", "IN", "0"), Res("R1", "OUT", "0")}, "IN", "0", "OUT"), ".MODEL OA OPA(LEVEL=1)",
                 kMsgNoDcPath, "Node IN has no DC path to ground."},
        PartCase{"SineSourceWithSeriesResistance", {{"Sine source", "V1", {"A", "B"}, {{"MODEL", "SM"}}}, Cap("C1", "B", "0"), Res("R1", "A", "0")},
                 ".MODEL SM SIN(F=1K A=1 RS=50)", kMsgOk, ""},
        PartCase{"PulseSource", {{"Pulse source", "V1", {"A", "B"}, {{"MODEL", "PM"}}}, Cap("C1", "B", "0"), Res("R1", "A", "0")},
                 ".MODEL PM PUL(VZERO=0 VONE=1)", kMsgOk, ""},
        PartCase{"SwitchPartSwitchedNodes",
                 {Source("V1", "A", "0", "DC 5"), {"Switch", "SW1", {"B", "0", "A", "0"}, {{"VALUE", "V,1,2"}}},
                  Cap("C1", "B", "0")},
                 "", kMsgOk, ""},
        PartCase{"LaplaceVofVOutput", {Source("V1", "A", "0", "DC 1"), Controlled("LFVofV", "B", "A", "0", kLaplace), Cap("C1", "B", "0")},
                 "", kMsgOk, ""},
        PartCase{"LaplaceIofIControlBranch",
                 {Source("V1", "A", "0", "DC 1"), Res("R1", "A", "S"), Controlled("LFIofI", "B", "S", "0", kLaplace), Res("R2", "B", "0")},
                 "", kMsgOk, ""},
        PartCase{"LaplaceIofVOutputIsNotJoined",
                 {Source("V1", "A", "0", "DC 1"), Controlled("LFIofV", "B", "A", "0", kLaplace), Cap("C1", "B", "0")}, "",
                 kMsgNoDcPath, "Node B has no DC path to ground."},
        PartCase{"TableVofIOutputAndControl",
                 {Source("V1", "A", "0", "DC 1"), Cap("C0", "A", "S"), Controlled("NTVofI", "B", "S", "0", kTable), Cap("C1", "B", "0")},
                 "", kMsgOk, ""},
        PartCase{"TableVofVControlIsNotJoined",
                 {Source("V1", "A", "0", "DC 1"), Controlled("NTVofV", "B", "S", "0", kTable), Res("R1", "B", "0"), Cap("C1", "S", "A")}, "",
                 kMsgNoDcPath, "Node S has no DC path to ground."},
        PartCase{"FrequencyTableVofVOutput",
                 {Source("V1", "A", "0", "DC 1"), Controlled("LTVofV", "B", "A", "0", kFreq), Cap("C1", "B", "0")}, "",
                 kMsgOk, ""},
        PartCase{"SampleAndHoldOutput",
                 {Source("V1", "IN", "0", "DC 1"),
                  {"SAMPLE_AND_HOLD", "S1", {"IN", "OUT"}, {{"INPUT EXPR", "V(IN)"}, {"PERIOD", "1M"}}},
                  Cap("C1", "OUT", "0")},
                 "", kMsgOk, ""},
        PartCase{"SampleAndHoldInputIsNotJoined",
                 {{"SAMPLE_AND_HOLD", "S1", {"IN", "OUT"}, {{"INPUT EXPR", "V(IN)"}, {"PERIOD", "1M"}}},
                  Cap("C1", "IN", "0"), Res("R1", "OUT", "0")},
                 "", kMsgNoDcPath, "Node IN has no DC path to ground."},
        PartCase{"AnalogLedCathode",
                 {Source("V1", "A", "0", "DC 2"), {"ANIMATED ANALOG LED", "LED1", {"A", "K"}, {{"COLOR", "RED,1.8,0.01"}}},
                  Cap("C1", "K", "0")},
                 "", kMsgOk, ""},
        PartCase{"MeterMinus",
                 {Source("V1", "A", "0", "DC 2"), {"ANIMATED METER", "M1", {"A", "B"}, {{"SCALE", "m"}}}, Cap("C1", "B", "0")},
                 "", kMsgOk, ""},
        PartCase{"RelayContactAndCoil",
                 {Source("V1", "A", "0", "DC 5"),
                  {"ANIMATED RELAY", "K1", {"A", "B", "A", "C"},
                   {{"LIN", "1M"}, {"ION", "10M"}, {"IOFF", "5M"}, {"RON", "1"}, {"ROFF", "1G"}, {"RIN", "100"}}},
                  Cap("C1", "B", "0"), Cap("C2", "C", "0")},
                 "", kMsgOk, ""},
        PartCase{"DcMotorArmatureAndSpeed",
                 {Source("V1", "A", "0", "DC 5"),
                  {"ANIMATED DC MOTOR", "MOT1", {"A", "B", "SPEED"}, {{"RPSPV", "10"}, {"RMOTOR", "2"}, {"LMOTOR", "1M"}}},
                  Cap("C1", "B", "0"), Cap("C2", "SPEED", "0")},
                 "", kMsgOk, ""},
        PartCase{"SpdtSwitchThrows",
                 {Source("V1", "A", "0", "DC 5"),
                  {"ANIMATED SPDT SWITCH", "S2", {"B", "C", "A"}, {{"STATE", "UP"}, {"RON", "1"}, {"ROFF", "1G"}}},
                  Cap("C1", "B", "0"), Cap("C2", "C", "0")},
                 "", kMsgOk, ""},
        PartCase{"TimerOutputs",
                 {{"Timer", "T1", {"ELAPSED", "COUNT", "LAST", "RESET"},
                   {{"INPUTEXPR", "T"}, {"ELAPSED_SCALE", "1"}, {"INCREMENT", "1"}, {"INITIAL", "0"}, {"MIN", "0"}, {"MAX", "9"}}},
                  Cap("C1", "ELAPSED", "0"), Source("V1", "RESET", "0", "DC 0")},
                 "", kMsgOk, ""},
        PartCase{"IgbtEmitter",
                 {Source("V1", "C", "0", "DC 20"), Source("V2", "G", "0", "DC 15"), {"IGBT", "Z1", {"C", "G", "E"}, {{"MODEL", "IG"}}},
                  Cap("C1", "E", "0")},
                 ".MODEL IG NIGBT", kMsgOk, ""},
        PartCase{"IgbtGateIsNotJoined",
                 {Source("V1", "C", "0", "DC 20"), {"IGBT", "Z1", {"C", "G", "0"}, {{"MODEL", "IG"}}}, Cap("C1", "G", "0")},
                 ".MODEL IG NIGBT", kMsgNoDcPath, "Node G has no DC path to ground."},
        PartCase{"BipolarSubstrateOpen",
                 {Source("V1", "C", "0", "DC 5"), Source("V2", "B", "0", "DC 1"), {"NPN4", "Q1", {"C", "B", "0", "S"}, {{"MODEL", "QM"}}},
                  Cap("C1", "S", "0")},
                 ".MODEL QM NPN", kMsgNoDcPath, "Node S has no DC path to ground."}),
    [](const auto& info) { return std::string(info.param.label); });

// "TableIofISenseAcrossASource" closes its loop on the control side: the sensing branch from A to
// 0 lies across V1, while the output sees only R1. "FrequencyTableVofIOutputAcrossASource" is the
// reverse: R1 between A and S keeps the sensing branch out of a loop with V1, so the one loop left
// is the output against V2 at B. Drop that resistor and the row would no longer show anything
// about the output.
INSTANTIATE_TEST_SUITE_P(
    VoltageLoops, SchematicKindTest,
    ::testing::Values(
        PartCase{"SampleAndHoldAcrossASource",
                 {Source("V1", "IN", "0", "DC 1"), Source("V2", "OUT", "0", "DC 1"),
                  {"SAMPLE_AND_HOLD", "S1", {"IN", "OUT"}, {{"INPUT EXPR", "V(IN)"}, {"PERIOD", "1M"}}}},
                 "", kMsgVoltageLoop, kLoop},
        PartCase{"LaplaceVofVAcrossASource",
                 {Source("V1", "A", "0", "DC 1"), Source("V2", "B", "0", "DC 1"), Controlled("LFVofV", "B", "A", "0", kLaplace)},
                 "", kMsgVoltageLoop, kLoop},
        PartCase{"TableIofISenseAcrossASource",
                 {Source("V1", "A", "0", "DC 1"), Res("R1", "B", "0"), Controlled("NTIofI", "B", "A", "0", kTable)}, "",
                 kMsgVoltageLoop, kLoop},
        PartCase{"FrequencyTableVofIOutputAcrossASource",
                 {Source("V1", "A", "0", "DC 1"), Res("R1", "A", "S"), Source("V2", "B", "0", "DC 1"),
                  Controlled("LTVofI", "B", "S", "0", kFreq)},
                 "", kMsgVoltageLoop, kLoop},
        PartCase{"LaplaceIofVAcrossASourceIsNoLoop",
                 {Source("V1", "A", "0", "DC 1"), Source("V2", "B", "0", "DC 1"), Controlled("LFIofV", "B", "A", "0", kLaplace)},
                 "", kMsgOk, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Every device kind is classified ----

TEST(DcPathEdgeTable, NamesEveryDeviceKindOnce) {
  // One counter for each kind, indexed by the enumerator's value; this relies on the kinds running
  // from 0 to kDeviceKindCount - 1 without gaps.
  std::vector<int> seen(kDeviceKindCount, 0);
  for (DeviceKind kind : DcPathEdgeKinds()) ++seen[static_cast<int>(kind)];
  // Kinds that join no nodes must be listed too, so that leaving a kind out is told apart from
  // deciding it has no edges.
  for (DeviceKind kind : DcPathKindsWithoutEdges()) ++seen[static_cast<int>(kind)];
  // A count of 0 means a kind is in neither list, as happens when a new kind is added without a
  // decision about its DC path; 2 means it is repeated or in both. The message gives the kind's
  // number, to be looked up in DeviceKind.
  for (int kind = 0; kind < kDeviceKindCount; ++kind) EXPECT_EQ(seen[kind], 1) << "device kind " << kind;
}

}  // namespace
}  // namespace qv::test
