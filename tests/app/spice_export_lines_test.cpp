// The element lines, names and file form of the SPICE text export in each dialect, read
// from the files the export writes for small schematics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/cct_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_definition.h"
#include "core/paths.h"
#include "netlist/reader/netlist_source.h"
#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "translate/spice_export.h"
#include "translate/spice_export_settings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class SpiceExportLinesTest : public test::SchematicCircuitTest {
 protected:
  // Writes the schematic, exports it in the dialect and returns the written text ("" when
  // nothing was written); `result` gets the export's result.
  // `component` adds keys to the component definitions: {definition line, keys}.
  std::string Export(const std::vector<test::SchematicPart>& parts, const std::string& models, int dialect,
                     int analyses = 1, const std::pair<std::string, std::string>& component = {}) {
    std::string text;
    for (char c : models) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const fs::path path = home.path() / "lines.cir";
    std::string file = test::SchematicFileText(parts, text);
    if (!component.first.empty()) {
      const std::size_t at = file.find(component.first);
      if (at != std::string::npos) file.insert(at + component.first.size(), component.second);
    }
    std::ofstream(path, std::ios::binary) << file;
    if (doc) delete doc;
    MessageId error = kMsgOk;
    doc = LoadCircuitFile(path.string(), kDocKindSchematic, 0, error);
    EXPECT_TRUE(doc) << Messages();
    if (!doc) return {};
    SpiceExport().dialect = dialect;
    SpiceExport().analyses = analyses;
    const fs::path out = home.path() / "lines.ckt";
    fs::remove(out);
    result = RunSpiceExport(*doc, out.string());
    std::ifstream in(out, std::ios::binary);
    std::ostringstream written;
    written << in.rdbuf();
    return written.str();
  }
  // The lines of a text, without their line ends.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : Lines(text))
      if (l == line) return true;
    return false;
  }
  MessageId result = -1;
};

const char kModels[] = ".MODEL RM RES(R=1)\n.MODEL DX D(IS=1e-14)\n";

TEST_F(SpiceExportLinesTest, PassivePartsWithAModelInEachDialect) {
  const std::vector<test::SchematicPart> parts = {
      {"Resistor", "R1", {"A", "B"}, {{"VALUE", "1k"}, {"MODEL", "RM"}}},
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
      {"Resistor", "R9", {"B", "0"}, {{"VALUE", "2k"}}},
  };
  const std::string pspice = Export(parts, kModels, kDialectPSpice);
  EXPECT_TRUE(HasLine(pspice, "R1 A B RM 1K")) << pspice;
  EXPECT_TRUE(HasLine(pspice, ".MODEL RM RES (R=1) ") || HasLine(pspice, ".MODEL RM RES (R=1)")) << pspice;
  const std::string spice3 = Export(parts, kModels, kDialectSpice3);
  EXPECT_TRUE(HasLine(spice3, "R1 A B 1K RM")) << spice3;
  const std::string spice2g = Export(parts, kModels, kDialectSpice2G);
  // SPICE 2G names nodes by number and writes upper case without parentheses.
  bool found = false;
  for (const std::string& line : Lines(spice2g))
    if (line.rfind("R1 ", 0) == 0) {
      found = true;
      EXPECT_EQ(line.find("RM"), std::string::npos) << line;
      EXPECT_EQ(line.find('A'), std::string::npos) << line;
      EXPECT_NE(line.find(" 1K"), std::string::npos) << line;
    }
  EXPECT_TRUE(found) << spice2g;
  EXPECT_TRUE(HasLine(spice2g, ";$SpiceType=SPICE2G")) << spice2g;
  EXPECT_EQ(spice2g.find(".PROBE"), std::string::npos);
  EXPECT_NE(spice3.find("\n.PROBE\n"), std::string::npos);
}

TEST_F(SpiceExportLinesTest, NamesGetTheirPrefixAndStayUnique) {
  const std::vector<test::SchematicPart> parts = {
      {"Resistor", "R1", {"A", "0"}, {{"VALUE", "1"}}},
      {"Resistor", "1", {"A", "B"}, {{"VALUE", "2"}}},
      {"Resistor", "LOAD", {"B", "0"}, {{"VALUE", "3"}}},
      {"Resistor", "RLOAD", {"B", "0"}, {{"VALUE", "4"}}},
      {"Resistor", "R10", {"A", "0"}, {{"VALUE", "5"}}},
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
  };
  const std::string text = Export(parts, "", kDialectPSpice);
  EXPECT_EQ(result, kMsgOk) << Messages();
  std::vector<std::string> resistors;
  for (const std::string& line : Lines(text))
    if (!line.empty() && line[0] == 'R') resistors.push_back(line);
  // "1" becomes R1, which is taken, so R2; LOAD's RLOAD is taken too, so the next free R3;
  // the lines come out in natural order.
  const std::vector<std::string> expected = {"R1 A 0 1", "R2 A B 2", "R3 B 0 3", "R10 A 0 5", "RLOAD B 0 4"};
  EXPECT_EQ(resistors, expected) << text;
}

TEST_F(SpiceExportLinesTest, DiodeValueItemsByDialect) {
  const std::vector<test::SchematicPart> parts = {
      {"Diode", "D1", {"A", "0"}, {{"VALUE", "2 OFF IC=0.6"}, {"MODEL", "DX"}}},
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
  };
  const std::string pspice = Export(parts, kModels, kDialectPSpice);
  EXPECT_TRUE(HasLine(pspice, "D1 A 0 DX 2")) << pspice;
  const std::string spice2g = Export(parts, kModels, kDialectSpice2G);
  bool found = false;
  for (const std::string& line : Lines(spice2g))
    if (line.rfind("D1 ", 0) == 0) found = line.size() > 16 && line.substr(line.size() - 16) == " DX 2 OFF IC=0.6";
  EXPECT_TRUE(found) << spice2g;
}

TEST_F(SpiceExportLinesTest, CurrentControlledSourceGetsItsSensingSource) {
  const std::vector<test::SchematicPart> parts = {
      {"IofI", "F1", {"OUT", "0", "A", "B"}, {{"VALUE", "2"}}},
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
      {"Resistor", "R1", {"B", "0"}, {{"VALUE", "1k"}}},
      {"Resistor", "R2", {"OUT", "0"}, {{"VALUE", "1k"}}},
  };
  const std::string text = Export(parts, "", kDialectSpice3);
  EXPECT_TRUE(HasLine(text, "F1 OUT 0 VF1 2")) << text;
  EXPECT_TRUE(HasLine(text, "VF1 A B 0 ;added by F1")) << text;
}

TEST_F(SpiceExportLinesTest, PartsADialectCannotExpressBecomeCommentBlocks) {
  const std::vector<test::SchematicPart> parts = {
      {"LFVofV", "E1", {"OUT", "0", "A", "0"}, {{"LAPLACE", "1/(1+S)"}}},
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
      {"Resistor", "R2", {"OUT", "0"}, {{"VALUE", "1k"}}},
  };
  const std::string spice2g = Export(parts, "", kDialectSpice2G);
  EXPECT_NE(spice2g.find("* ERROR: LFVOFV E1 NOT SUPPORTED BY SPICE\n* NODES:"), std::string::npos) << spice2g;
  const std::string pspice = Export(parts, "", kDialectPSpice);
  EXPECT_NE(pspice.find("E1 OUT 0 LAPLACE {V(A,0)} = {1/(1+S)}"), std::string::npos) << pspice;
  EXPECT_TRUE(HasLine(pspice, "RE1 A 0 1G;added by E1")) << pspice;
}

TEST_F(SpiceExportLinesTest, ABadTransformerValueIsReportedAndTheLinesSoFarAreKept) {
  const std::vector<test::SchematicPart> parts = {
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
      {"Transformer", "K1", {"A", "0", "B", "0"}, {{"VALUE", "1m 2m"}}},
      {"Resistor", "R2", {"B", "0"}, {{"VALUE", "1k"}}},
  };
  const std::string text = Export(parts, "", kDialectPSpice);
  EXPECT_EQ(result, kMsgAlreadyReported);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("must be three numbers"), std::string::npos) << Messages();
  EXPECT_TRUE(HasLine(text, "V1 A 0 1")) << text;
  EXPECT_TRUE(HasLine(text, ";$SpiceType=PSPICE")) << text;
}

TEST_F(SpiceExportLinesTest, ATransformerBecomesTwoCoupledInductors) {
  const std::vector<test::SchematicPart> parts = {
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
      {"Transformer", "K1", {"A", "0", "B", "0"}, {{"VALUE", "1m 2m 0.9"}}},
      {"Resistor", "R2", {"B", "0"}, {{"VALUE", "1k"}}},
  };
  const std::string text = Export(parts, "", kDialectPSpice);
  EXPECT_EQ(result, kMsgOk) << Messages();
  EXPECT_TRUE(HasLine(text, "L1_1 B 0 0.001 ;added by K1")) << text;
  EXPECT_TRUE(HasLine(text, "L1_2 A 0 0.002 ;added by K1")) << text;
  EXPECT_TRUE(HasLine(text, "K1 L1_1 L1_2 0.9")) << text;
}

TEST_F(SpiceExportLinesTest, TheCircuitsOwnFileIsNeverOverwritten) {
  const std::vector<test::SchematicPart> parts = {{"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
                                                  {"Resistor", "R1", {"A", "0"}, {{"VALUE", "1"}}}};
  Export(parts, "", kDialectPSpice);
  const std::string before = test::ReadFileText(home.path() / "lines.cir");
  EXPECT_EQ(RunSpiceExport(*doc, (home.path() / "LINES.CIR").string()), kMsgAlreadyReported);
  EXPECT_NE(Messages().find("That file name is already in use"), std::string::npos) << Messages();
  EXPECT_EQ(test::ReadFileText(home.path() / "lines.cir"), before);
}

// The example schematic exports in every dialect: the same three elements, named nodes
// only where the dialect has them, and the dialect's name at the end.
TEST_F(SpiceExportLinesTest, TheExampleSchematicExportsInEveryDialect) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  MessageId error = kMsgOk;
  doc = LoadCircuitFile(circuit.string(), kDocKindSchematic, 0, error);
  ASSERT_TRUE(doc) << Messages();
  for (int dialect : {kDialectSpice2G, kDialectPSpice, kDialectSpice3}) {
    SpiceExport().dialect = dialect;
    SpiceExport().analyses = 1;
    const fs::path out = home.path() / "rc.ckt";
    ASSERT_EQ(RunSpiceExport(*doc, out.string()), kMsgOk) << Messages();
    const std::string text = test::ReadFileText(out);
    const bool named = dialect != kDialectSpice2G;
    EXPECT_TRUE(HasLine(text, named ? "R1 1 OUT 1K" : "R1 1 2 1K")) << text;
    EXPECT_TRUE(HasLine(text, named ? "C1 OUT 0 100N" : "C1 2 0 100N")) << text;
    EXPECT_TRUE(HasLine(text, "V1 1 0 1")) << text;
    EXPECT_TRUE(HasLine(text, ".END")) << text;
    EXPECT_TRUE(HasLine(text, ";$SpiceType=" + std::string(SpiceExportDialectName(dialect)))) << text;
    EXPECT_EQ(text.find(".TEMP") == std::string::npos, dialect == kDialectSpice3) << text;
  }
}

// A name longer than a line (121 characters) is never split across a continuation line:
// the exported text reads back as the circuit it came from.
TEST_F(SpiceExportLinesTest, ALongNameStaysWholeOnItsLine) {
  const std::string name = "R" + std::string(120, 'L');
  const std::vector<test::SchematicPart> parts = {{"Resistor", name, {"A", "B"}, {{"VALUE", "1k"}}},
                                                  {"Battery", "V1", {"A", "0"}, {{"VALUE", "1"}}},
                                                  {"Resistor", "R2", {"B", "0"}, {{"VALUE", "1k"}}}};
  std::string text = Export(parts, "", kDialectPSpice);
  ASSERT_EQ(result, kMsgOk) << Messages();
  bool whole = false;
  for (const std::string& line : Lines(text)) whole = whole || line == name || line.rfind(name + " ", 0) == 0;
  EXPECT_TRUE(whole) << text;
  // The divider from the exported text: half the battery at B.
  const std::size_t end = text.rfind(".END");
  ASSERT_NE(end, std::string::npos) << text;
  text.insert(end, ".DC V1 1 1 1\n.PRINT DC V(B)\n.OPTIONS NUMDGT=8\n");
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "long.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << "\n" << text;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 1u) << run.output;
  EXPECT_NEAR(rows[0][1], 0.5, 1e-9);
}

// An N-port's Touchstone data becomes one frequency-table source per Y parameter, its
// rows in dB and degrees, and a 1 G resistor across the port: a matched 1-port of S11 =
// 0.5 is Y11 = (1 - S) / (1 + S) / 50 = 1/150 S at every frequency.
TEST_F(SpiceExportLinesTest, AnNPortIsWrittenAsFrequencyTableSources) {
  std::ofstream(home.path() / "half.s1p", std::ios::binary) << "! one port\n# GHZ S RI R 50\n1 0.5 0\n2 0.5 0\n";
  const std::vector<test::SchematicPart> parts = {
      {"N_PORT", "NP1", {"P", "0"}, {{"FILE", (home.path() / "half.s1p").string()}}},
      {"Battery", "V1", {"P", "0"}, {{"VALUE", "1"}}},
  };
  const std::string text = Export(parts, "", kDialectPSpice, 2);
  EXPECT_EQ(result, kMsgOk) << Messages();
  EXPECT_TRUE(HasLine(text, "G_Y00_XNP1 P 0 FREQ {V(P,0)} =DB DEG ")) << text;
  EXPECT_TRUE(HasLine(text, "R_Y00_XNP1 P 0 1G ; Expanded from XNP1")) << text;
  // Ten rows per interval and one for the last point: 11 rows, each at -43.52 dB, 0 deg.
  int rows = 0;
  for (const std::string& line : Lines(text)) {
    if (line.rfind("+(", 0) != 0) continue;
    ++rows;
    double f = 0, db = 0, degrees = 1;
    ASSERT_EQ(std::sscanf(line.c_str(), "+(%lf,%lf,%lf)", &f, &db, &degrees), 3) << line;
    EXPECT_NEAR(db, 20 * std::log10(1.0 / 150), 1e-12) << line;
    EXPECT_EQ(degrees, 0.0) << line;
  }
  EXPECT_EQ(rows, 11) << text;
  EXPECT_NE(text.find("; Expanded from XNP1\n"), std::string::npos) << text;
  // A file whose port count does not match the part's pins is refused, naming the part.
  std::ofstream(home.path() / "two.s2p", std::ios::binary) << "# GHZ S RI R 50\n1 0 0 0 0 0 0 0 0\n";
  const std::vector<test::SchematicPart> wrong = {
      {"N_PORT", "NP1", {"P", "0"}, {{"FILE", (home.path() / "two.s2p").string()}}},
      {"Battery", "V1", {"P", "0"}, {{"VALUE", "1"}}},
  };
  Export(wrong, "", kDialectPSpice, 2);
  EXPECT_EQ(result, kMsgAlreadyReported);
  EXPECT_NE(Messages().find("wrong number of ports"), std::string::npos) << Messages();
}

// Digital primitives take PSpice's digital form: the kind with its counts, the supplies,
// the pins, then the models on a continuation line; SPICE 2G has no digital parts.
TEST_F(SpiceExportLinesTest, DigitalPrimitivesInPSpiceForm) {
  const std::vector<test::SchematicPart> parts = {
      {"AND", "1", {"A", "B", "Y"}, {{"TIMING MODEL", "D0_GATE"}, {"IO_LEVEL", "1"}}},
      {"Battery", "V1", {"N1", "0"}, {{"VALUE", "5"}}},
      {"Resistor", "R1", {"N1", "0"}, {{"VALUE", "1k"}}},
  };
  const std::pair<std::string, std::string> inputs{"Definition=AND\r\n", "Data1=2\r\n"};
  const char models[] = ".MODEL D0_GATE UGATE(TPLHTY=1N)\n.MODEL IO_STD UIO\n";
  const std::string pspice = Export(parts, models, kDialectPSpice, 1, inputs);
  EXPECT_EQ(result, kMsgOk) << Messages();
  EXPECT_TRUE(HasLine(pspice, "U1 AND(2) $G_DPWR $G_DGND A B Y")) << pspice;
  EXPECT_TRUE(HasLine(pspice, "+ D0_GATE IO_STD IO_LEVEL=1 MNTYMXDLY=0")) << pspice;
  const std::string spice2g = Export(parts, models, kDialectSpice2G, 1, inputs);
  EXPECT_NE(spice2g.find("* ERROR: AND U1 NOT SUPPORTED BY SPICE"), std::string::npos) << spice2g;
  // The analog node keeps its own name although its number is also a digital node's.
  EXPECT_TRUE(HasLine(pspice, "R1 N1 0 1K")) << pspice;
}

// Make SUBCKT writes the schematic as a subcircuit and makes it a component of the
// user's Subckt.cmp, its pins those of the header, so the subcircuit can be placed.
TEST_F(SpiceExportLinesTest, MakeSubcktWritesTheBodyAndItsComponent) {
  const std::vector<test::SchematicPart> parts = {
      {"Resistor", "R1", {"IN", "OUT"}, {{"VALUE", "1k"}}},
      {"Resistor", "R2", {"OUT", "0"}, {{"VALUE", "2k"}}},
  };
  SpiceExport().makeSubckt = 1;
  SpiceExport().subcktName = "HALF";
  SpiceExport().subcktPins = "IN, OUT";
  const std::string text = Export(parts, "", kDialectPSpice);
  SpiceExport().makeSubckt = 0;
  EXPECT_EQ(result, kMsgOk) << Messages();
  EXPECT_TRUE(HasLine(text, ".SUBCKT HALF IN OUT ")) << text;
  EXPECT_TRUE(HasLine(text, "R1 IN OUT 1K")) << text;
  EXPECT_TRUE(HasLine(text, ".ENDS HALF")) << text;
  EXPECT_FALSE(HasLine(text, ".END")) << text;
  EXPECT_EQ(text.find(".PROBE"), std::string::npos) << text;
  const ComponentDefinition* component = FindComponentByName("HALF", nullptr, false);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->type, 49);
  ASSERT_EQ(component->PinCount(), 2);
  EXPECT_EQ(component->pins[0].name, "IN");
  EXPECT_EQ(component->pins[1].name, "OUT");
  EXPECT_EQ(component->pins[0].kind, 'a');
  EXPECT_TRUE(fs::exists(UserFilePath("Subckt.cmp")));
}

}  // namespace
}  // namespace qv
