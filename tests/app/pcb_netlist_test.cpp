// Board netlists of schematics: the example schematic and a two-stage amplifier on a dual
// opamp (two gates of one package) written in every format and compared with netlists
// written by hand from the format descriptions (tests/data/translate/pcb); the package
// and gate checks; the error file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_definition.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/load_circuit.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/document_list.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "libedit/package_library.h"
#include "tests/app/shipped_libraries.h"
#include "tests/app/program_run.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "translate/pcb_netlist.h"
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// One part of a generated schematic. LoadSchematic turns it into a [Comp] section, an [Attr]
// section for PART and one more for each attribute pair.
struct LibraryPart {
  std::string component;            // a component of the shipped library
  std::string name;                 // PART
  // Entry k belongs to def->pins[k] of the component, so the list follows the library's pin order
  // and must not be longer than the pin list.
  std::vector<std::string> nodes;   // per pin; "0" is ground
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The lines that change with the day and the place a netlist is written at.
std::string WithoutStamps(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  // Each line is written back with a newline, so a text that lacks its final one still compares
  // equal to a text that has it.
  while (std::getline(in, line)) {
    // rfind with position 0 matches at the start of the line alone, so the two leading spaces are
    // part of the test.
    if (line.rfind("  (timeStamp ", 0) == 0) line = "  (timeStamp)";
    if (line.rfind("  (fileAuthor ", 0) == 0) line = "  (fileAuthor)";
    if (line.rfind("  (program ", 0) == 0) line = "  (program)";
    if (line.rfind("ACCEL_ASCII ", 0) == 0) line = "ACCEL_ASCII";
    // This mark may stand anywhere in the line, and the whole line is replaced, so whatever else
    // it holds is left out of the comparison.
    if (line.find("Revised: ") != std::string::npos) line = "Revised:";
    out += line + "\n";
  }
  return out;
}

class PcbNetlistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartEngineWithShippedLibraries();
    AddDefaultPackageLibrary();
    ASSERT_EQ(LoadPackageLibraries(), kMsgOk);
    // The tests start from exactly one library, the default one; a second would let packages come
    // from elsewhere.
    ASSERT_EQ(PackageLibraries().g_packageLibraries.size(), 1u);
  }
  // The loop reads the list head again after each delete, so it relies on a document leaving
  // g_documentList when it is destroyed. Documents go first, while the state that ResetAllState
  // clears still exists.
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    ResetAllState();
  }

  // A schematic of shipped components, each pin named by a node-name text at its place
  // (ground by a ground part), written and loaded as the program loads a file.
  CCirDoc* LoadSchematic(const std::vector<LibraryPart>& parts) {
    std::string out = "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n";
    // Node names are collected apart from the components, so that every [Grid Text] section
    // follows the last [Comp] section in the file.
    std::string texts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const LibraryPart& p = parts[i];
      const ComponentDefinition* def = FindComponentByName(p.component, nullptr, false);
      EXPECT_NE(def, nullptr) << p.component;
      if (!def) return nullptr;
      // Parts stand in a row 20 grid units apart: the first at x = 10, the second at 30, the third
      // at 50.
      const int x = 10 + 20 * static_cast<int>(i), y = 10;
      out += "[Comp]\r\nName=" + p.component + "\r\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\r\n\r\n";
      out += "[Attr]\r\nONV=8,-12,PART," + p.name + "\r\nStyle=8192\r\n\r\n";
      for (const auto& [name, value] : p.attributes)
        out += "[Attr]\r\nONV=8,12," + name + "," + value + "\r\nStyle=8192\r\n\r\n";
      for (std::size_t pin = 0; pin < p.nodes.size(); ++pin) {
        // A pin lies at the part's position plus the pin's offset in the definition. Pins that
        // share a node name are joined by equal texts at their separate points, with no wires
        // drawn.
        const std::string at = std::to_string(x + def->pins[pin].x) + "," + std::to_string(y + def->pins[pin].y);
        if (p.nodes[pin] == "0")
          out += "[Comp]\r\nName=Ground\r\nGrid=" + at + "\r\n\r\n";
        else
          texts += "[Grid Text]\r\nText=\"" + p.nodes[pin] + "\"\r\nGrid=" + at + "\r\n\r\n";
      }
    }
    out += texts + "[Page]\r\nIndex=0\r\nName=Main\r\n\r\n";
    const fs::path path = home.path() / "board.cir";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded. Binary mode keeps the written line ends as they are.
    std::ofstream(path, std::ios::binary) << out;
    MessageId error = kMsgOk;
    // The error id stays here; a caller sees a failed load as a null document and prints
    // Messages() for the reason.
    return LoadCircuitFile(path.string(), kDocKindSchematic, 0, error);
  }

  // The writer is used without a null check, so formatId must be one that yields a writer; the
  // tests pass 1240 to 1244. The writer lives for this one translation.
  PcbTranslation Translate(CCirDoc& doc, int formatId, const fs::path& out) {
    std::unique_ptr<CPcbNetlistWriter> writer = MakePcbNetlistWriterForId(doc, formatId);
    return TranslateToPcb(*writer, out.string());
  }

  // Joins all the texts recorded since the test began; nothing in these tests clears them between
  // translations.
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "\n";
    return all;
  }

  // As fixture members, the home and the recorder exist before SetUp runs and are destroyed after
  // TearDown.
  test::TempHome home;
  test::RecordingUi ui;
};

// Two inverting stages on the two opamps of one dual package, U1A and U1B.
const std::vector<LibraryPart> kTwoStages = {
    {"Opamp", "U1A", {"0", "N1", "VEE", "OUT1", "VCC"}, {{"PACKAGE", "DUAL DIP8"}, {"COMPNAME", "U1"}, {"GATE", "A"}, {"MODEL", "LM358"}}},
    {"Opamp", "U1B", {"0", "N2", "VEE", "OUT", "VCC"}, {{"PACKAGE", "DUAL DIP8"}, {"COMPNAME", "U1"}, {"GATE", "B"}, {"MODEL", "LM358"}}},
    {"Resistor", "R1", {"IN", "N1"}, {{"VALUE", "10K"}}},
    {"Resistor", "R2", {"N1", "OUT1"}, {{"VALUE", "100K"}}},
    {"Resistor", "R3", {"OUT1", "N2"}, {{"VALUE", "10K"}, {"PACKAGE", "AXIAL0.4"}}},
    {"Resistor", "R4", {"N2", "OUT"}, {{"VALUE", "22K"}}},
    {"Capacitor", "C1", {"OUT", "0"}, {{"VALUE", "1N"}}},
    {"Battery", "V1", {"VCC", "0"}, {{"VALUE", "15"}}},
};

// The file name serves as a suffix for both the output and the expected netlist: accel.net becomes
// two_stages_accel.net in one test and rc_schematic_accel.net in the other.
struct FormatCase {
  int formatId;
  const char* file;
};
const FormatCase kFormats[] = {{1240, "protel1.net"}, {1241, "protel2.net"}, {1242, "accel.net"},
                               {1243, "orcad.net"}, {1244, "pads.asc"}};

TEST_F(PcbNetlistTest, TheGateCircuitWritesEveryFormatAsDescribed) {
  // One document serves all five formats, so a translation that changed the circuit could show up
  // as a difference in a later format.
  CCirDoc* doc = LoadSchematic(kTwoStages);
  ASSERT_NE(doc, nullptr) << Messages();
  for (const FormatCase& c : kFormats) {
    const fs::path out = home.path() / (std::string("two_stages_") + c.file);
    const PcbTranslation done = Translate(*doc, c.formatId, out);
    EXPECT_EQ(done.result, kMsgOk) << c.file << "\n" << Messages();
    EXPECT_TRUE(done.netlistWritten);
    const std::string expected = test::ReadWithoutCarriageReturns(test::TestDataDir() / "translate" / "pcb" / ("two_stages_" + std::string(c.file)));
    EXPECT_EQ(WithoutStamps(test::ReadWithoutCarriageReturns(out)), WithoutStamps(expected)) << c.file;
    // The battery has no package: a warning in the error file beside the netlist.
    const std::string errors = test::ReadWithoutCarriageReturns(fs::path(done.errorPath));
    // The error file takes the netlist's name with the extension replaced: two_stages_protel1.net
    // gives two_stages_protel1.ERR.
    EXPECT_EQ(fs::path(done.errorPath), fs::path(out).replace_extension("ERR"));
    EXPECT_NE(errors.find("PCB File:" + out.string() + "\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Warning 'V1' has no Package\n"), std::string::npos) << errors;
    // A warning is enough to ask for the error file to be shown, although the result is kMsgOk and
    // the netlist was written.
    EXPECT_TRUE(done.showErrors);
  }
}

TEST_F(PcbNetlistTest, TheExampleSchematicWritesEveryFormatWithItsOwnPackages) {
  // The example's components are its own; a package library of the test names their
  // footprints (the battery has none).
  PackageLibraries().g_packageLibraries.clear();
  // Added after the clear, so the packages can come from example.pkg alone and not from the
  // default library loaded in SetUp.
  AddPackageLibraryFile((test::TestDataDir() / "translate" / "pcb" / "example.pkg").string());
  ASSERT_EQ(LoadPackageLibraries(), kMsgOk);
  const fs::path circuit = home.path() / "rc_schematic.cir";
  // Two levels above the test data is the directory that holds examples. The test loads a copy in
  // the temporary home and leaves the original alone.
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  MessageId error = kMsgOk;
  CCirDoc* doc = LoadCircuitFile(circuit.string(), kDocKindSchematic, 0, error);
  ASSERT_NE(doc, nullptr) << Messages();
  for (const FormatCase& c : kFormats) {
    const fs::path out = home.path() / (std::string("rc_schematic_") + c.file);
    const PcbTranslation done = Translate(*doc, c.formatId, out);
    EXPECT_EQ(done.result, kMsgOk) << c.file << "\n" << Messages();
    const std::string expected = test::ReadWithoutCarriageReturns(test::TestDataDir() / "translate" / "pcb" / ("rc_schematic_" + std::string(c.file)));
    EXPECT_EQ(WithoutStamps(test::ReadWithoutCarriageReturns(out)), WithoutStamps(expected)) << c.file;
  }
}

TEST_F(PcbNetlistTest, GateAndPackageProblemsStopTheNetlist) {
  struct Case {
    const char* gateA;
    const char* gateB;
    const char* packageB;
    const char* compNameB;
    // Texts that must each appear somewhere in the error file; other lines there do not fail the
    // case.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"A", "A", "DUAL DIP8", "U1", {"'U1B' and 'U1A' can't have the same GATE 'A' for COMPNAME 'U1'\n"}},
      {"A", "12", "DUAL DIP8", "U1", {"Bad Gate value '12' for 'U1B'.\n"}},
      {"A", "", "DUAL DIP8", "U1", {"Bad Gate value '' for 'U1B'.\n"}},
      {"A", "B", "DIP8", "U1", {"'U1B' and 'U1A' must have the same Package\n"}},
      {"A", "B", "DUAL DIP8", "", {"missing COMPNAME value 'U1B'\n"}},
  };
  for (const Case& c : cases) {
    std::vector<LibraryPart> parts = kTwoStages;
    parts[0].attributes = {{"PACKAGE", "DUAL DIP8"}, {"COMPNAME", "U1"}, {"GATE", c.gateA}};
    // The assignment replaces the whole attribute list, so COMPNAME is absent until the next line
    // adds it. An empty gate is still written as an attribute, whereas an empty compNameB leaves
    // COMPNAME out.
    parts[1].attributes = {{"PACKAGE", c.packageB}, {"GATE", c.gateB}};
    if (*c.compNameB) parts[1].attributes.push_back({"COMPNAME", c.compNameB});
    CCirDoc* doc = LoadSchematic(parts);
    ASSERT_NE(doc, nullptr);
    const fs::path out = home.path() / "bad.net";
    // All cases share one output name, so an old file must not be there when the test checks that
    // none was written.
    fs::remove(out);
    const PcbTranslation done = Translate(*doc, 1240, out);
    EXPECT_NE(done.result, kMsgOk);
    EXPECT_FALSE(done.netlistWritten);
    EXPECT_FALSE(fs::exists(out));
    const std::string errors = test::ReadWithoutCarriageReturns(home.path() / "bad.ERR");
    for (const std::string& m : c.messages) EXPECT_NE(errors.find(m), std::string::npos) << c.gateB << "\n" << errors;
    EXPECT_TRUE(done.showErrors);
    // Deleted here so that the next case loads its circuit with no earlier one still open.
    delete doc;
  }
}

TEST_F(PcbNetlistTest, GatesALowerCaseLetterAndTwoLettersPass) {
  for (const char* gate : {"b", "BC"}) {
    std::vector<LibraryPart> parts = {kTwoStages[0], kTwoStages[1]};
    parts[1].attributes = {{"PACKAGE", "DUAL DIP8"}, {"COMPNAME", "U1"}, {"GATE", gate}};
    CCirDoc* doc = LoadSchematic(parts);
    ASSERT_NE(doc, nullptr);
    // The check is called directly, so no netlist is written, and the writer's own error text
    // explains a failure.
    std::unique_ptr<CPcbNetlistWriter> writer = MakePcbNetlistWriterForId(*doc, 1240);
    EXPECT_EQ(writer->CheckPcbPackages(), kMsgOk) << gate << "\n" << writer->errors;
    delete doc;
  }
}

TEST_F(PcbNetlistTest, AnErrFileNameIsRefused) {
  CCirDoc* doc = LoadSchematic({kTwoStages[2]});
  ASSERT_NE(doc, nullptr);
  // The lower-case extension is refused too, though the message spells it ERR. A netlist of that
  // name would compete with its own error file.
  const PcbTranslation done = Translate(*doc, 1240, home.path() / "board.err");
  EXPECT_NE(done.result, kMsgOk);
  EXPECT_FALSE(done.netlistWritten);
  EXPECT_NE(Messages().find("File Name can't have an Extension of 'ERR'."), std::string::npos) << Messages();
  EXPECT_FALSE(fs::exists(home.path() / "board.err"));
}

TEST_F(PcbNetlistTest, PadsBreaksANetAfterEveryFifthPin) {
  // Twelve resistors from one net to ground: lines of 5, 5 and 2 pins.
  std::vector<LibraryPart> parts;
  // The first pin of each resistor is on BUS and the second on ground, so BUS collects pin 1 of R1
  // to R12.
  for (int i = 1; i <= 12; ++i) parts.push_back({"Resistor", "R" + std::to_string(i), {"BUS", "0"}, {}});
  CCirDoc* doc = LoadSchematic(parts);
  ASSERT_NE(doc, nullptr);
  const fs::path out = home.path() / "bus.asc";
  ASSERT_EQ(Translate(*doc, 1244, out).result, kMsgOk) << Messages();
  const std::string text = test::ReadWithoutCarriageReturns(out);
  // Each pin is followed by a space, even the last of a line, so the blanks before the newlines
  // are part of the expected text.
  EXPECT_NE(text.find("*SIGNAL* BUS\nR1.1 R2.1 R3.1 R4.1 R5.1 \nR6.1 R7.1 R8.1 R9.1 R10.1 \nR11.1 R12.1 \n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace qv
