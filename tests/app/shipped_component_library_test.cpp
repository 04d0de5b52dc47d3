// The component library the program ships (Demo.cmp beside its other data files): the
// components older circuits name, that a circuit of a 4.00 file, whose parts name library
// components, runs through the program with it, and that a damaged library ends start-up
// instead of running on.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "core/state_registry.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path ShippedLibrary() { return test::ProgramDataFile("Demo.cmp"); }

class ShippedComponentLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  test::TempHome home;
};

// The components circuits of older files and the default tool buttons name keep their
// names, types, groups and pins (pin positions included: a circuit's wires meet them
// there). What every other component holds is tests/app/shipped_symbol_library_test.cpp's.
TEST_F(ShippedComponentLibraryTest, KeepsTheComponentsOlderCircuitsName) {
  ComponentLibraryFile library;
  ASSERT_EQ(ReadComponentLibrary(library, ShippedLibrary().string(), false), kMsgOk);
  EXPECT_EQ(library.version, kComponentLibraryVersion);
  ASSERT_TRUE(library.groupRoot);
  std::map<int, std::string> groups;
  for (const auto& g : library.groupRoot->children) groups[g->id] = g->name;

  // Component, electrical type, group, pin names in order (by the type's naming rule) and
  // the positions of two-terminal parts.
  struct Expected {
    const char* name;
    const char* type;
    const char* group;
    std::vector<std::string> pins;
  };
  const std::vector<Expected> expected = {
      {"Resistor", "Resistor", "Passive Components", {"Plus", "Minus"}},
      {"Capacitor", "Capacitor", "Passive Components", {"Plus", "Minus"}},
      {"Inductor", "Inductor", "Passive Components", {"Plus", "Minus"}},
      {"K", "K", "Passive Components", {}},
      {"Diode", "Diode", "Semiconductors", {"Anode", "Cathode"}},
      {"NPN", "NPN", "Semiconductors", {"Collector", "Base", "Emitter"}},
      {"PNP", "PNP", "Semiconductors", {"Collector", "Base", "Emitter"}},
      {"NMOS", "NMOS", "Semiconductors", {"Drain", "Gate", "Source", "Body"}},
      {"PMOS", "PMOS", "Semiconductors", {"Drain", "Gate", "Source", "Body"}},
      {"NJFET", "NJFET", "Semiconductors", {"Drain", "Gate", "Source"}},
      {"PJFET", "PJFET", "Semiconductors", {"Drain", "Gate", "Source"}},
      {"Battery", "Battery", "Sources", {"Plus", "Minus"}},
      {"Voltage Source", "VSpice", "Sources", {"Plus", "Minus"}},
      {"Current Source", "ISpice", "Sources", {"Plus", "Minus"}},
      {"VSpice", "VSpice", "Sources", {"Plus", "Minus"}},
      {"ISpice", "ISpice", "Sources", {"Plus", "Minus"}},
      {"Pulse Source", "Pulse source", "Sources", {"Plus", "Minus"}},
      {"Sine Source", "Sine source", "Sources", {"Plus", "Minus"}},
      {"Opamp", "Opamp", "Analog ICs", {"Plus input", "Minus input", "VEE", "Output", "VCC"}},
      {"Ground", "Ground", "Connectors", {"PinA"}},
      {"SPDT Switch", "ANIMATED SPDT SWITCH", "Animated Parts", {"A", "B", "C"}},
      // Subcircuit parts: their pins in the order of the NOM.LIB subcircuit they call.
      {"COUNTER4", "Subckt", "Digital Parts", {"CLK", "EN", "CLRB", "Q0", "Q1", "Q2", "Q3", "RCO"}},
      {"MUX2", "Subckt", "Digital Parts", {"A", "B", "S", "Y"}},
      {"MUX4", "Subckt", "Digital Parts", {"D0", "D1", "D2", "D3", "S0", "S1", "Y"}},
      {"DECODER2TO4", "Subckt", "Digital Parts", {"A0", "A1", "EN", "Y0", "Y1", "Y2", "Y3"}},
      {"SHIFT4", "Subckt", "Digital Parts", {"SER", "CLK", "CLRB", "Q0", "Q1", "Q2", "Q3"}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const auto d = std::find_if(library.definitions.begin(), library.definitions.end(),
                                [&](const ComponentDefinition& c) { return c.name == e.name; });
    ASSERT_NE(d, library.definitions.end());
    EXPECT_EQ(d->type, FindElectricalTypeByName(e.type));
    EXPECT_EQ(groups[d->groupId], e.group);
    std::vector<std::string> pins;
    for (int n = 0; n < d->PinCount(); ++n) pins.push_back(GetPinName(*d, n));
    EXPECT_EQ(pins, e.pins);
    if (pins.size() == 2) {
      EXPECT_EQ(d->pins[0].x, 0);
      EXPECT_EQ(d->pins[0].y, 0);
      EXPECT_EQ(d->pins[1].x, 4);
      EXPECT_EQ(d->pins[1].y, 0);
    }
    if (e.pins == std::vector<std::string>{"PinA"}) {
      EXPECT_EQ(d->pins[0].x, 0);
      EXPECT_EQ(d->pins[0].y, 0);
    }
  }
  // Every shipped component is on the "Analog" palette, the digital primitives and parts
  // on the "Digital" one (the third), and each shows its name and value.
  for (const ComponentDefinition& d : library.definitions) {
    const bool digital = groups[d.groupId] == "Digital Primitives" || groups[d.groupId] == "Digital Parts";
    EXPECT_EQ(d.mask & kMaskPaletteBits, digital ? 3 : 1) << d.name;
    EXPECT_EQ(d.mask & (kMaskShowPart | kMaskShowValue), kMaskShowPart | kMaskShowValue) << d.name;
  }
}

// V1 (DC 1) from A to ground, R1 1k from B to A, R2 3k from B to ground, in the line
// format of 4.00: its parts name the components Resistor, VSpice and Ground.
TEST_F(ShippedComponentLibraryTest, AVersion4CircuitRunsThroughTheProgram) {
  const test::ProgramRun run = test::RunProgram(test::TestDataDir() / "app" / "old_files" / "divider_v400.cir", "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  EXPECT_EQ(run.messages.find("not found"), std::string::npos) << run.messages;
  EXPECT_NE(run.messages.find("may assign nodes differently"), std::string::npos) << run.messages;
  // The divider's closed form: V(B) = 1 * 3k / (1k + 3k) = 0.75, I = 1 / 4k = 250u,
  // P(R1) = 1k * I^2 = 62.5u, P(R2) = 3k * I^2 = 187.5u.
  EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\n1 +1\.000 +2 +750\.000m *\n)"))) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\nPD +62\.500u +187\.500u *\n)"))) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\nIr +-250\.000u +-250\.000u *\n)"))) << run.output;
}

// The program and a damaged default library in a folder of their own: start-up ends with
// a message on the file's format and status 1, and the settings file is not written.
TEST_F(ShippedComponentLibraryTest, ADamagedLibraryEndsStartUp) {
  const fs::path bin = home.path() / "bin", data = home.path() / "share" / "quasivolt";
  fs::create_directories(bin);
  fs::create_directories(data);
  fs::copy_file(QV_PROGRAM_PATH, bin / "quasivolt");
  const std::string whole = test::ReadFileText(ShippedLibrary());
  ASSERT_GT(whole.size(), 100u);
  const fs::path circuit = home.path() / "rc.ckt";
  std::ofstream(circuit) << "RC\nV1 1 0 1\nR1 1 0 1k\n.END\n";
  // Cut inside the header, inside the group tree, inside a component and one byte short.
  for (const std::size_t length : {std::size_t{10}, std::size_t{60}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    std::ofstream(data / "Demo.cmp", std::ios::binary | std::ios::trunc) << whole.substr(0, length);
    const fs::path user = home.path() / "user";
    const test::ProgramRun run = test::RunProgramAt(bin / "quasivolt", "QUASIVOLT_HOME=\"" + user.string() + "\"",
                                                    "\"" + circuit.string() + "\" /T", home.path());
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.messages.find("format"), std::string::npos) << run.messages;
    EXPECT_EQ(run.messages.find("space"), std::string::npos) << run.messages;
    EXPECT_FALSE(fs::exists(user / "qvlt.dat"));
    EXPECT_EQ(run.output.find("Transient"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace qv
