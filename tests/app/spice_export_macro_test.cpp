// Macros in the SPICE text export: a schematic that calls one divider macro twice, with
// different parameters, exports one .SUBCKT body written in the macro's own node names
// and parameters, and two calls that pass their own values. The stored export, run by
// ngspice (tests/data/translate/make_macro_export_reference.sh), gives the divider's
// closed-form operating point; when ngspice is installed the fresh export is run as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/load_circuit.h"
#include "netlist/reader/netlist_source.h"
#include "tests/app/macro_schematic_fixture.h"
#include "tests/support/file_bytes.h"
#include "translate/spice_export.h"
#include "translate/spice_export_settings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// V(OUT) of 10 V over RTOP into RBOT || 1k.
double MacroExportDivider(double rtop, double rbot) {
  const double lower = rbot * 1e3 / (rbot + 1e3);
  return 10.0 * lower / (rtop + lower);
}

// The first point of the transient plot of an ngspice ASCII raw file: vector name (lower
// case) to value.
std::map<std::string, double> MacroExportFirstPoint(const fs::path& path) {
  std::map<std::string, double> values;
  std::ifstream in(path);
  std::vector<std::string> names;
  std::string line;
  bool transient = false;
  while (std::getline(in, line)) {
    if (line.rfind("Plotname:", 0) == 0) transient = line.find("Transient") != std::string::npos;
    if (!transient) continue;
    if (line.rfind("Variables:", 0) == 0) {
      names.clear();
      while (std::getline(in, line) && line.rfind("Values:", 0) != 0) {
        std::istringstream fields(line);
        std::string index, name;
        fields >> index >> name;
        names.push_back(name);
      }
      std::string index;
      in >> index;
      for (const std::string& name : names) in >> values[name];
      return values;
    }
  }
  return values;
}

bool MacroExportNgspiceInstalled() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

const char kMacroExportLimits[] =
    "[Limits]\r\nAnalysis=Transient\r\nTRange=1m\r\nTStep=10u\r\nNPts=11\r\nTemp=27\r\nOPT=64\r\n\r\n";

class SpiceExportMacroTest : public test::MacroSchematicTest {
 protected:
  // TOP (10 V) feeds X1 (RTOP=2K given) and X2 (the defaults RTOP=1K, RBOT=3K), each
  // loaded by 1k: OUT1 and OUT2. The schematic is saved and opened as the program opens
  // it, with a transient analysis set.
  void BuildTwoCalls() {
    WriteDivider("DIV.MAC", "RTOP=1K, RBOT=3K");
    test::SchematicWriter w(top);
    w.Part(*source, "V1", 0, 0, "DC 10");
    w.Part(*ground, "G0", 0, 4);
    CircuitElement& x1 = w.Part(*twoPin, "X1", 0, 0, "DIV");
    w.Attribute(x1, "Param:RTOP", "2K");
    w.Part(*resistor, "R9", 4, 0, "1K");
    w.Part(*ground, "G9", 8, 0);
    w.Wire(0, 0, 0, -8);
    w.Part(*twoPin, "X2", 0, -8, "DIV");
    w.Part(*resistor, "R8", 4, -8, "1K");
    w.Part(*ground, "G8", 8, -8);
    w.Text("TOP", 0, 0);
    w.Text("OUT1", 4, 0);
    w.Text("OUT2", 4, -8);
    const std::string path = (home.path() / "twocalls.cir").string();
    ASSERT_EQ(top.SaveToPath(&path), kMsgOk) << Messages();
    std::ofstream(path, std::ios::binary | std::ios::app) << kMacroExportLimits;
    MessageId error = kMsgOk;
    loaded = LoadCircuitFile(path, kDocKindSchematic, 0, error);
    ASSERT_TRUE(loaded) << Messages();
  }
  std::string Export(int dialect, const std::string& file) {
    SpiceExport().dialect = dialect;
    SpiceExport().analyses = 1;
    SpiceExport().makeSubckt = 0;
    const fs::path out = home.path() / file;
    EXPECT_EQ(RunSpiceExport(*loaded, out.string()), kMsgOk) << Messages();
    return test::ReadBytes(out);
  }
  static std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (const std::string& l : LinesOf(text)) n += l == line;
    return n;
  }
  void TearDown() override {
    if (loaded) {
      ReleaseCompileData(*loaded);
      delete loaded;
    }
    test::MacroSchematicTest::TearDown();
  }
  CCirDoc* loaded = nullptr;
};

std::string MacroExportBody(const std::string& text) {
  const std::size_t start = text.find("* Converted From");
  return start == std::string::npos ? text : text.substr(start);
}

TEST_F(SpiceExportMacroTest, TwoCallsShareOneBodyAndPassTheirOwnParameters) {
  BuildTwoCalls();
  const std::string text = Export(kDialectSpice3, "twocalls_SPICE3.ckt");
  // One body, in the macro's own node names, its values kept as parameters.
  EXPECT_EQ(Count(text, ".SUBCKT DIV IN OUT"), 1) << text;
  EXPECT_EQ(Count(text, "+PARAMS: RTOP=1K RBOT=3K "), 1) << text;
  EXPECT_EQ(Count(text, "R1 IN OUT {RTOP}"), 1) << text;
  EXPECT_EQ(Count(text, "R2 OUT 0 {RBOT}"), 1) << text;
  EXPECT_EQ(Count(text, ".ENDS DIV"), 1) << text;
  // Each call names its nodes at the top level and passes what it was given.
  EXPECT_EQ(Count(text, "X1 TOP OUT1 DIV"), 1) << text;
  EXPECT_EQ(Count(text, "+PARAMS: RTOP=2K "), 1) << text;
  EXPECT_EQ(Count(text, "X2 TOP OUT2 DIV"), 1) << text;
  // The body comes after the top level's .MODEL block and before the analysis.
  EXPECT_LT(text.find(".SUBCKT DIV"), text.find(".TRAN")) << text;
  EXPECT_EQ(MacroExportBody(text),
            MacroExportBody(test::ReadBytes(test::TestDataDir() / "translate" / "twocalls_SPICE3.ckt")));

  // SPICE 2G has no named nodes: the header's pins are the macro's node numbers, which
  // the body uses too.
  const std::string spice2g = Export(kDialectSpice2G, "twocalls_2g.ckt");
  std::string header;
  for (const std::string& line : LinesOf(spice2g))
    if (line.rfind(".SUBCKT DIV ", 0) == 0) header = line;
  ASSERT_FALSE(header.empty()) << spice2g;
  std::istringstream words(header.substr(12));
  std::string in, out;
  words >> in >> out;
  EXPECT_EQ(Count(spice2g, "R1 " + in + " " + out + " {RTOP}"), 1) << spice2g;
  EXPECT_EQ(Count(spice2g, "R2 " + out + " 0 {RBOT}"), 1) << spice2g;
}

TEST_F(SpiceExportMacroTest, NgspiceSolvesTheExportToTheDividersOperatingPoint) {
  const double out1 = MacroExportDivider(2e3, 3e3), out2 = MacroExportDivider(1e3, 3e3);
  const std::map<std::string, double> stored =
      MacroExportFirstPoint(test::TestDataDir() / "translate" / "twocalls_SPICE3.raw");
  ASSERT_TRUE(stored.count("v(out1)") && stored.count("v(out2)"));
  EXPECT_NEAR(stored.at("v(out1)"), out1, 1e-9);
  EXPECT_NEAR(stored.at("v(out2)"), out2, 1e-9);
  if (!MacroExportNgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  BuildTwoCalls();
  for (int dialect : {kDialectPSpice, kDialectSpice3}) {
    const std::string file = "twocalls_" + std::string(SpiceExportDialectName(dialect)) + ".ckt";
    Export(dialect, file);
    const fs::path raw = home.path() / "twocalls.raw";
    const std::string command = "cd \"" + home.path().string() + "\" && SPICE_ASCIIRAWFILE=1 ngspice -b -r \"" +
                                raw.string() + "\" \"" + file + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::map<std::string, double> fresh = MacroExportFirstPoint(raw);
    ASSERT_TRUE(fresh.count("v(out1)") && fresh.count("v(out2)")) << file;
    EXPECT_NEAR(fresh.at("v(out1)"), out1, 1e-9) << file;
    EXPECT_NEAR(fresh.at("v(out2)"), out2, 1e-9) << file;
  }
}

}  // namespace
}  // namespace qv
