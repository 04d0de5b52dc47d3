// Schematic macros from .MAC and .CIR files compiled by the whole engine: the macro's parts
// join the circuit in a scope of their own, its pins take the caller's nodes, its
// parameters come from defaults, "Param:" attributes or a .MACRO alias with values, and
// the errors of calls that cannot be expanded are reported. Operating points are checked
// against the divider formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "circuit/load_circuit.h"
#include "circuit/protected_circuit_file.h"
#include "circuit/selection_ops.h"
#include "netlist/compile_pipeline.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/statements/macro_call.h"
#include "netlist/statements/macro_parameter_header.h"
#include "tests/app/macro_schematic_fixture.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

using test::SchematicWriter;

class MacroSchematic : public test::MacroSchematicTest {};

// V(OUT) of 10 V over RTOP into RBOT || R9.
double Divided(double rtop, double rbot, double load) {
  const double lower = rbot * load / (rbot + load);
  return 10.0 * lower / (rtop + lower);
}

TEST_F(MacroSchematic, MacroPartsJoinTheCircuitInTheirScope) {
  WriteDivider("DIV.MAC", "RTOP=1K, RBOT=3K");
  SchematicWriter w(top);
  PlaceCall(w, *twoPin, "X1", "DIV");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 3);
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  const double out = Divided(1e3, 3e3, 1e3);
  EXPECT_NEAR(Voltage("X1.OUT"), out, 1e-9);
  EXPECT_NEAR(Voltage("X1.IN"), 10.0, 1e-9);
  // The macro's pin nodes are the caller's nodes.
  EXPECT_EQ(NodeOf("X1.OUT"), PartNode("R9", 0));
  EXPECT_EQ(NodeOf("X1.IN"), PartNode("V1", 0));
  // A second compile builds the same circuit from the same numbering.
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 3);
  sink.points.clear();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X1.OUT"), out, 1e-9);
}

TEST_F(MacroSchematic, ParametersFromParamAttributesAndDefaults) {
  WriteDivider("DIV.MAC", "RTOP=1K, RBOT");
  SchematicWriter w(top);
  CircuitElement& call = PlaceCall(w, *twoPin, "X1", "DIV");
  // RBOT has no default: without a value the call is refused, naming it.
  EXPECT_EQ(Compile(), kMsgAlreadyReported);
  EXPECT_EQ(LastMessage(), kMsgMissingMacroValue);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("RBOT"), std::string::npos) << ui.messages.back().text;
  w.Attribute(call, "Param:RBOT", "2K");
  w.Attribute(call, "Param:RTOP", "{4K/2}");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X1.OUT"), Divided(2e3, 2e3, 1e3), 1e-9);
}

// AMP1 is an alias of DIV with an explicit list; RTOP needs a value, RBOT defaults to 1K.
TEST_F(MacroSchematic, AliasesWithValueLists) {
  WriteDivider("DIV.MAC", "RTOP, RBOT=1K");
  struct Case {
    const char* alias;
    MessageId expected;
    double rtop, rbot;
  };
  const Case cases[] = {
      {".MACRO AMP1 DIV(3K,2K)", kMsgOk, 3e3, 2e3},
      {".MACRO AMP1 DIV(3K)", kMsgOk, 3e3, 1e3},
      {".MACRO AMP1 DIV(3K,2K,7)", kMsgMacroParameterCount, 0, 0},
      {".MACRO AMP1 DIV()", kMsgMissingMacroValue, 0, 0},
      {".MACRO AMP1 DIV(3K", kMsgBadMacroParameters, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    CCirDoc fresh;
    fresh.SetPathName(top.PathName());
    fresh.circuit.loadedForLookup = true;
    SchematicWriter w(fresh);
    PlaceCall(w, *twoPin, "X1", "AMP1");
    fresh.PageText(1)->SetText(std::string(c.alias) + "\r\n");
    ui.messages.clear();
    const MessageId result = CompileCircuitDocument(fresh, true);
    if (c.expected == kMsgOk) {
      ASSERT_EQ(result, kMsgOk) << Messages();
      double temperature = 27.0;
      ASSERT_EQ(UpdateModelTemperatures(temperature), kMsgOk);
      ASSERT_EQ(UpdateDeviceTemperatures(temperature), kMsgOk);
      sink.points.clear();
      ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
      EXPECT_NEAR(Voltage("X1.OUT"), Divided(c.rtop, c.rbot, 1e3), 1e-9);
    } else {
      EXPECT_EQ(result, kMsgAlreadyReported);
      EXPECT_EQ(LastMessage(), c.expected) << Messages();
    }
    ReleaseCompileData(fresh);
  }
}

// A name without extension finds NAME.MAC before NAME.CIR; a .CIR file serves as a macro.
TEST_F(MacroSchematic, MacFileIsFoundBeforeCirFile) {
  WriteDivider("AMP.MAC", "RTOP=1K, RBOT=1K");
  WriteDivider("AMP.CIR", "RTOP=9K, RBOT=1K");
  SchematicWriter w(top);
  PlaceCall(w, *twoPin, "X1", "AMP");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X1.OUT"), Divided(1e3, 1e3, 1e3), 1e-9);
  std::filesystem::remove(home.path() / "AMP.MAC");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  sink.points.clear();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X1.OUT"), Divided(9e3, 1e3, 1e3), 1e-9);
}

// A macro distributed as a protected file is read without asking for its password (a
// hidden load) and solves as the plain one; its document is marked protected.
TEST_F(MacroSchematic, ProtectedMacroFileServesAsTheMacro) {
  WriteDivider("SEALED.MAC", "RTOP=2K, RBOT=6K");
  const std::filesystem::path path = home.path() / "SEALED.MAC";
  test::WriteBytes(path, ProtectCircuitText(test::ReadBytes(path), "Vault"));
  ASSERT_EQ(test::ReadBytes(path).find("RTOP"), std::string::npos);
  SchematicWriter w(top);
  PlaceCall(w, *twoPin, "X1", "SEALED");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X1.OUT"), Divided(2e3, 6e3, 1e3), 1e-9);
}

// Files before 7.00 keep a macro call in one VALUE text: saving one builds it from FILE
// and the "Param:" attributes (an empty one takes the macro's default), reading it makes
// those attributes again, right after FILE, and the circuit solves with them.
TEST_F(MacroSchematic, OlderFilesKeepTheMacroCallInValue) {
  WriteDivider("AMP.MAC", "RTOP=10, RBOT=2K");
  // The header is read (a load of its own) while another file is read: that reader's
  // pending warnings are left alone.
  CircuitFileState().g_illegalCoordinates = true;
  EXPECT_EQ(ReadMacroParameterHeader("AMP", home.path().string() + "/"), "(RTOP=10, RBOT=2K)");
  EXPECT_TRUE(CircuitFileState().g_illegalCoordinates);
  CircuitFileState().g_illegalCoordinates = false;
  SchematicWriter w(top);
  CircuitElement& call = PlaceCall(w, *twoPin, "X1", "AMP");
  w.Attribute(call, "Param:RTOP", "1K");
  w.Attribute(call, "Param:RBOT", "");
  const std::filesystem::path old = home.path() / "old.cir";
  ASSERT_EQ(SaveCircuitFile(top, old.string(), 0x60000), kMsgOk) << Messages();
  const std::string text = test::ReadBytes(old);
  EXPECT_NE(text.find(",VALUE,AMP(1K,2K)\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Param:"), std::string::npos);

  MessageId error = kMsgOk;
  CCirDoc* back = LoadCircuitFile(old.string(), kDocKindSchematic, kLoadSilent, error);
  ASSERT_NE(back, nullptr) << error << Messages();
  const CircuitElement* part = nullptr;
  for (const CircuitElement& e : back->circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "X1") part = &e;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(FindAttribute(part, kAttrValue), nullptr);
  std::vector<std::pair<std::string, std::string>> order;
  for (const AttributeRecord& a : part->attributes) {
    const char* name = GetAttributeKeyName(a);
    order.emplace_back(name ? name : a.keyName.str(), a.value);
  }
  const auto file = std::find(order.begin(), order.end(), std::pair<std::string, std::string>("FILE", "AMP"));
  ASSERT_NE(file, order.end());
  ASSERT_GE(order.end() - file, 3);
  EXPECT_EQ(file[1], (std::pair<std::string, std::string>("Param:RTOP", "1K")));
  EXPECT_EQ(file[2], (std::pair<std::string, std::string>("Param:RBOT", "2K")));
  EXPECT_EQ(FindAttribute(part, "Param:RTOP")->displayFlags & (kAttrShowName | kAttrShowValue), 0);
  // The parameters read back solve the divider of 1K over 2K.
  w.Attribute(call, "Param:RBOT", GetAttributeValue(part, "Param:RBOT"));
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X1.OUT"), Divided(1e3, 2e3, 1e3), 1e-9);
}

// A macro that places another macro: the inner instance is X1.X2, its nodes X1.X2.OUT.
TEST_F(MacroSchematic, NestedMacrosGetInstancePaths) {
  WriteDivider("INNER.MAC", "RTOP=1K, RBOT=1K");
  WriteMacro("OUTER.MAC", [&](SchematicWriter& w) {
    w.Part(*twoPin, "X2", 0, 0, "INNER");
    w.Part(*resistor, "R5", 4, 0, "{RS}");
    w.Text("IN", 0, 0);
    w.Text("OUT", 8, 0);
    w.Text(".PARAM RS=2K", 20, 20);
  });
  SchematicWriter w(top);
  w.Part(*source, "V1", 0, 0, "DC 10");
  w.Part(*ground, "G0", 0, 4);
  w.Part(*twoPin, "X1", 0, 0, "OUTER");
  w.Part(*resistor, "R9", 4, 0, "1K");
  w.Part(*ground, "G9", 8, 0);
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  EXPECT_EQ(DeviceCount(DeviceKind::Resistor), 4);
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  // 10 V into 1k then (1k || (2k + 1k)).
  const double mid = 10.0 * 750.0 / 1750.0;
  EXPECT_NEAR(Voltage("X1.X2.OUT"), mid, 1e-9);
  EXPECT_NEAR(Voltage("X1.OUT"), mid / 3.0, 1e-9);
  EXPECT_EQ(NodeOf("X1.X2.IN"), NodeOf("X1.IN"));
}

TEST_F(MacroSchematic, CallsThatCannotBeExpandedAreErrors) {
  WriteMacro("LOOP.MAC", [&](SchematicWriter& w) {
    w.Part(*twoPin, "X5", 0, 0, "LOOP");
    w.Text("IN", 0, 0);
    w.Text("OUT", 4, 0);
  });
  WriteMacro("NOPINS.MAC", [&](SchematicWriter& w) { w.Part(*resistor, "R1", 0, 0, "1K"); });
  struct Case {
    const char* file;
    MessageId expected;
    const char* subject;
  };
  const Case cases[] = {
      {"LOOP", 10878, "LOOP"},
      {"NOPINS", kMsgMacroPinNotDefined, "IN, OUT"},
      {"NOWHERE", 15022, "NOWHERE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CCirDoc fresh;
    fresh.SetPathName(top.PathName());
    fresh.circuit.loadedForLookup = true;
    SchematicWriter w(fresh);
    PlaceCall(w, *twoPin, "X1", c.file);
    ui.messages.clear();
    EXPECT_EQ(CompileCircuitDocument(fresh, true), kMsgAlreadyReported);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().messageId, c.expected) << Messages();
    EXPECT_NE(ui.messages.back().text.find(c.subject), std::string::npos) << ui.messages.back().text;
    ReleaseCompileData(fresh);
  }
}

// Pins A and B tied to one analog node inside the macro join the caller's nodes; pin C
// tied to the macro's ground grounds the caller's node; a label $G_SUPPLY inside the macro
// is the circuit's node of that name.
TEST_F(MacroSchematic, ShortedPinsGroundedPinsAndGlobalLabels) {
  WriteMacro("TIES.MAC", [&](SchematicWriter& w) {
    w.Part(*resistor, "R1", 0, 0, "1K");  // from the joined node to $G_SUPPLY
    w.Part(*ground, "G1", 20, 0);
    w.Text("A", 0, 0);
    w.Text("B", 0, 0);
    w.Text("C", 20, 0);
    w.Text("$G_SUPPLY", 4, 0);
  });
  SchematicWriter w(top);
  w.Part(*source, "V1", 0, 0, "DC 10");
  w.Part(*ground, "G0", 0, 4);
  w.Part(*resistor, "R7", 0, 0, "1K");  // node (0,0) to node (4,0)
  w.Part(*threePin, "X1", 4, 0, "TIES");  // A at (4,0), B at (8,0), C at (12,0)
  w.Part(*resistor, "R8", 12, 0, "1K");  // C to (16,0)
  w.Part(*source, "V2", 16, 0, "DC 3");
  w.Part(*ground, "G2", 16, 4);
  w.Part(*source, "V3", 30, 0, "DC 5");
  w.Part(*ground, "G3", 30, 4);
  w.Text("$G_SUPPLY", 30, 0);
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  EXPECT_EQ(NodeOf("X1.A"), NodeOf("X1.B"));
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  // A and B: 10 V and 5 V through 1k each: 7.5 V; C is ground.
  EXPECT_NEAR(Voltage("X1.A"), 7.5, 1e-9);
  EXPECT_NEAR(Voltage("$G_SUPPLY"), 5.0, 1e-9);
  EXPECT_EQ(NodeOf("X1.C"), 0);
}

// A schematic part of type Subckt whose pins are named: its .SUBCKT in the circuit's text
// page maps header pins by name, whatever their order.
TEST_F(MacroSchematic, SchematicSubcircuitPartsReadTheirDefinition) {
  SchematicWriter w(top);
  CircuitElement& call = PlaceCall(w, *subckt, "X3", "");
  SetAttributeValue(top.circuit, call, kAttrName, std::string_view("HALF"));
  top.PageText(1)->SetText(".SUBCKT HALF Q P PARAMS: R=3K\r\nR1 P Q {R}\r\n.ENDS\r\n");
  ASSERT_EQ(Compile(), kMsgOk) << Messages();
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  EXPECT_NEAR(Voltage("X3.Q"), 10.0 * 1e3 / 4e3, 1e-9);
  EXPECT_EQ(NodeOf("X3.P"), PartNode("V1", 0));
  EXPECT_EQ(NodeOf("X3.Q"), PartNode("R9", 0));
}

// The compile of a translation expands only the single part it is given.
TEST_F(MacroSchematic, TranslationOfOnePartExpandsOnlyThatPart) {
  WriteDivider("DIV.MAC", "RTOP=1K, RBOT=1K");
  SchematicWriter w(top);
  CircuitElement& first = PlaceCall(w, *twoPin, "X1", "DIV");
  w.Part(*twoPin, "X2", 20, 0, "NOWHERE");  // would fail when expanded
  w.Part(*ground, "G5", 24, 0);
  w.Part(*ground, "G6", 20, 0);
  CircuitCompileData& data = CompileDataOf(top);
  const std::size_t before = top.circuit.elements.size();
  ASSERT_EQ(CompileForTranslation(data.compile, &first, kTranslateExpandMacros | kTranslateFinishFlattening),
            kMsgOk)
      << Messages();
  EXPECT_EQ(top.circuit.elements.size(), before + 3);  // R1, R2 and the ground of X1 only
  ASSERT_EQ(data.expansion.LastScope(), 2);
  EXPECT_EQ(ScopePathText(data.expansion, 2), "X1");
  EXPECT_EQ(data.expansion.scopeTable[2].definitionName, "DIV");
  EXPECT_GE(NodeOf("X1.OUT"), 1);
  EXPECT_EQ(ElectricalTypeTable[kTypeResistor].partCount, 3);
  // Without the single part the other call is expanded, and fails.
  EXPECT_EQ(CompileForTranslation(data.compile, nullptr, kTranslateExpandMacros | kTranslateFinishFlattening),
            kMsgAlreadyReported);
}

TEST(MacroCallText, ArgumentListsSplitAtTopLevelCommas) {
  std::vector<std::string> items;
  EXPECT_EQ(SplitArgumentList(items, "1K, F(2,3) ,X =4)"), 3);
  EXPECT_EQ(items, (std::vector<std::string>{"1K", "F(2,3)", "X=4"}));
  EXPECT_EQ(SplitArgumentList(items, ")"), 0);
  EXPECT_EQ(SplitArgumentList(items, "1,2"), -1);
  EXPECT_EQ(SplitArgumentList(items, "1,2) X"), -1);
}

}  // namespace
}  // namespace qv
