// The SPICE text export of a schematic, as the program writes it: the exported netlists of
// a transistor amplifier run in ngspice to the operating point and AC response of our own
// run of the schematic. The numbers ngspice gave for the stored exports are kept in
// tests/data/translate (make_spice_export_reference.sh); when ngspice is installed the
// fresh exports are run by it as well. gnucap's numbers for the plain export are kept
// beside them (gnucap/make_gnucap_reference.sh).
#include <gtest/gtest.h>

#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/cct_doc.h"
#include "netlist/reader/netlist_source.h"
#include "tests/app/shipped_libraries.h"
#include "tests/app/schematic_fixture.h"
#include "tests/support/file_bytes.h"
#include "translate/spice_export.h"
#include "translate/spice_export_settings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;

const std::vector<test::SchematicPart> kAmplifier = {
    {"VSpice", "VCC", {"VCC", "0"}, {{"VALUE", "DC 12"}}},
    {"VSpice", "VIN", {"IN", "0"}, {{"VALUE", "DC 0 AC 1"}}},
    {"Capacitor", "C1", {"IN", "B"}, {{"VALUE", "1u"}}},
    {"Resistor", "R1", {"VCC", "B"}, {{"VALUE", "100K"}}},
    {"Resistor", "R2", {"B", "0"}, {{"VALUE", "22K"}}},
    {"Resistor", "RC", {"VCC", "C"}, {{"VALUE", "4.7K"}}},
    {"Resistor", "RE", {"E", "0"}, {{"VALUE", "1K"}}},
    {"Capacitor", "CE", {"E", "0"}, {{"VALUE", "100u"}}},
    {"NPN", "Q1", {"C", "B", "E"}, {{"MODEL", "QN"}}},
    {"Diode", "D1", {"C", "DOUT"}, {{"MODEL", "DX"}}},
    {"Resistor", "RL", {"DOUT", "0"}, {{"VALUE", "100K"}}},
    {"Inductor", "L1", {"C", "LX"}, {{"VALUE", "10m"}}},
    {"Resistor", "R3", {"LX", "0"}, {{"VALUE", "47K"}}},
    {"Resistor", "LOAD", {"C", "OUT"}, {{"VALUE", "1K"}}},
    {"Capacitor", "COUT", {"OUT", "0"}, {{"VALUE", "1n"}}},
};
const char kExportModels[] =
    ".MODEL QN NPN(IS=1e-15 BF=100 VAF=80 CJE=2p CJC=1p)\n"
    ".MODEL DX D(IS=1e-14 RS=10 CJO=1p)\n";
const char* const kNodes[] = {"VCC", "IN", "B", "C", "E", "DOUT", "LX", "OUT"};
// The circuit's analysis settings: a transient from its operating point and an AC sweep.
const char kLimits[] =
    "[Limits]\r\nAnalysis=Transient\r\nTRange=1m\r\nTStep=10u\r\nNPts=11\r\nTemp=27\r\nOPT=64\r\n\r\n"
    "[Limits]\r\nAnalysis=AC\r\nFRange=1Meg,10\r\nNPts=31\r\nTemp=27\r\nSweep type=Log\r\nOPT=0\r\n\r\n";

// The plots of an ngspice ASCII raw file: per plot name, per vector (lower case) its values.
struct RawPlot {
  std::vector<std::string> names;
  std::vector<std::vector<Complex>> values;  // [point][vector]
};
std::map<std::string, RawPlot> ReadRawFile(const fs::path& path) {
  std::map<std::string, RawPlot> plots;
  std::ifstream in(path);
  std::string line, plotName;
  int variables = 0, points = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Plotname:", 0) == 0) plotName = line.substr(10);
    if (line.rfind("No. Variables:", 0) == 0) variables = std::stoi(line.substr(14));
    if (line.rfind("No. Points:", 0) == 0) points = std::stoi(line.substr(11));
    if (line.rfind("Variables:", 0) == 0) {
      RawPlot& plot = plots[plotName];
      for (int v = 0; v < variables && std::getline(in, line); ++v) {
        std::istringstream fields(line);
        std::string index, name;
        fields >> index >> name;
        plot.names.push_back(name);
      }
    }
    if (line.rfind("Values:", 0) == 0) {
      RawPlot& plot = plots[plotName];
      for (int p = 0; p < points; ++p) {
        std::vector<Complex> row;
        for (int v = 0; v < variables; ++v) {
          std::string token;
          in >> token;
          if (v == 0) in >> token;  // the point's index comes first
          const std::size_t comma = token.find(',');
          row.emplace_back(std::stod(token.substr(0, comma)),
                           comma == std::string::npos ? 0.0 : std::stod(token.substr(comma + 1)));
        }
        plot.values.push_back(row);
      }
    }
  }
  return plots;
}

// A number as gnucap prints it: a mantissa with an optional scale letter (f p n u m K Meg
// G T), as in "391.059122p" or "1.Meg".
double GnucapNumber(const std::string& text) {
  std::size_t used = 0;
  const double mantissa = std::stod(text, &used);
  const std::string scale = text.substr(used);
  const std::map<std::string, double> scales = {{"", 1},     {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9},
                                                {"u", 1e-6}, {"m", 1e-3},  {"K", 1e3},   {"Meg", 1e6},
                                                {"G", 1e9},  {"T", 1e12}};
  const auto it = scales.find(scale);
  if (it == scales.end()) ADD_FAILURE() << "unknown scale in " << text;
  return it == scales.end() ? mantissa : mantissa * it->second;
}

// gnucap's printed tables of the operating point and of AC sweeps, in the shape of an
// ngspice raw file: "Transient Analysis" holds the operating point as its first point and
// "AC Analysis" each frequency with v(node) from the vr(node) and vi(node) columns.
std::map<std::string, RawPlot> ReadGnucapTables(const fs::path& path) {
  std::map<std::string, RawPlot> plots;
  std::map<double, std::map<std::string, Complex>> ac;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> columns;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty()) continue;
    if (words[0][0] == '#') {
      columns = words;  // the first names the sweep (temperature or frequency)
      continue;
    }
    if (columns.size() != words.size()) {
      ADD_FAILURE() << "ragged gnucap row: " << line;
      continue;
    }
    const bool acTable = columns[0] == "#Freq";
    for (std::size_t c = 1; c < words.size(); ++c) {
      std::string name = columns[c];
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const double value = GnucapNumber(words[c]);
      if (!acTable) {
        RawPlot& op = plots["Transient Analysis"];
        if (op.values.empty()) op.values.emplace_back();
        op.names.push_back(name);
        op.values[0].emplace_back(value);
        continue;
      }
      const bool imaginary = name.rfind("vi(", 0) == 0;
      Complex& v = ac[GnucapNumber(words[0])]["v(" + name.substr(3)];
      v = imaginary ? Complex(v.real(), value) : Complex(value, v.imag());
    }
  }
  RawPlot& acPlot = plots["AC Analysis"];
  acPlot.names.push_back("frequency");
  if (!ac.empty())
    for (const auto& [node, value] : ac.begin()->second) acPlot.names.push_back(node);
  for (const auto& [frequency, nodes] : ac) {
    std::vector<Complex> row{Complex(frequency)};
    for (std::size_t v = 1; v < acPlot.names.size(); ++v) row.push_back(nodes.at(acPlot.names[v]));
    acPlot.values.push_back(row);
  }
  return plots;
}

Complex RawValue(const RawPlot& plot, std::size_t point, const std::string& name) {
  for (std::size_t v = 0; v < plot.names.size(); ++v)
    if (plot.names[v] == name) return plot.values[point][v];
  ADD_FAILURE() << "no vector " << name;
  return {};
}

constexpr double kTolerance = 1e-4;

bool NgspiceInstalled() { return std::system("command -v ngspice > /dev/null 2>&1") == 0; }

class SpiceExportProgramTest : public test::SchematicCircuitTest {
 protected:
  // The amplifier as a schematic document with its analysis settings.
  void LoadAmplifier() {
    std::string text;
    for (char c : std::string(kExportModels)) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    schematicPath = home.path() / "amplifier.cir";
    std::ofstream(schematicPath, std::ios::binary) << test::SchematicFileText(kAmplifier, text) << kLimits;
    MessageId error = kMsgOk;
    doc = LoadCircuitFile(schematicPath.string(), kDocKindSchematic, 0, error);
    ASSERT_TRUE(doc) << Messages();
  }
  fs::path Export(int dialect, int analyses) {
    SpiceExport().dialect = dialect;
    SpiceExport().analyses = analyses;
    const fs::path out = home.path() / ("amplifier_" + std::string(SpiceExportDialectName(dialect)) + ".ckt");
    EXPECT_EQ(RunSpiceExport(*doc, out.string()), kMsgOk) << Messages();
    return out;
  }
  // Our own run of the schematic: node voltages at the operating point, and the AC
  // response per frequency.
  void RunOurs() {
    ASSERT_EQ(CompileCircuitDocument(*doc, true), kMsgOk) << Messages();
    UpdateTemperatures();
    ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
    ASSERT_FALSE(sink.points.empty());
    for (const char* node : kNodes) ourBias[node] = sink.points.front().solution[static_cast<std::size_t>(test::CircuitRunTest::Node(node))];
    sink.points.clear();
    ASSERT_EQ(AcDecades("1MEG,10", "31"), kMsgOk) << Messages();
    for (const test::RecordedPoint& p : sink.points)
      for (const char* node : kNodes) {
        const std::size_t n = static_cast<std::size_t>(test::CircuitRunTest::Node(node));
        ourAc[p.point.frequency][node] = Complex(p.solution[2 * n], p.solution[2 * n + 1]);
      }
  }
  // A node's value ngspice gives for the node as the export names it. The two simulators'
  // bipolar and diode models agree to about 2e-5 at this bias (their physical constants
  // and junction conductance terms differ); a fault of the export (a lost part, a changed
  // value or node, a model parameter dropped) moves the nodes by far more.
  // `acFloor` is the smallest AC difference that counts and `frequencyMatch` the relative
  // difference by which a printed frequency still names one of ours.
  void CompareWithNgspice(const std::map<std::string, RawPlot>& plots, const std::string& what,
                          double acFloor = 1e-12, double frequencyMatch = 1e-9) {
    ASSERT_TRUE(plots.count("Transient Analysis")) << what;
    ASSERT_TRUE(plots.count("AC Analysis")) << what;
    const RawPlot& tran = plots.at("Transient Analysis");
    for (const char* node : kNodes) {
      const double theirs = RawValue(tran, 0, "v(" + Lower(node) + ")").real();
      EXPECT_NEAR(ourBias[node], theirs, kTolerance * std::abs(theirs) + 1e-9) << what << " V(" << node << ")";
    }
    const RawPlot& ac = plots.at("AC Analysis");
    int compared = 0;
    for (std::size_t i = 0; i < ac.values.size(); ++i) {
      const double f = ac.values[i][0].real();
      auto it = ourAc.lower_bound(f * (1 - frequencyMatch));
      if (it == ourAc.end() || std::abs(it->first - f) > frequencyMatch * f) continue;
      ++compared;
      for (const char* node : kNodes) {
        const Complex theirs = RawValue(ac, i, "v(" + Lower(node) + ")");
        EXPECT_NEAR(std::abs(it->second[node] - theirs), 0.0, kTolerance * std::abs(theirs) + acFloor)
            << what << " V(" << node << ") at " << f;
      }
    }
    EXPECT_GE(compared, 30) << what;
  }
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  fs::path schematicPath;
  std::map<std::string, double> ourBias;
  std::map<double, std::map<std::string, Complex>> ourAc;
};

// What a fresh export writes after its title and time stamp equals the stored export that
// ngspice ran for the reference.
std::string Body(const std::string& text) {
  const std::size_t start = text.find("* Converted From");
  return start == std::string::npos ? text : text.substr(start);
}

TEST_F(SpiceExportProgramTest, ExportsEqualTheStoredNetlistsAndNgspiceGivesOurOperatingPointAndAcResponse) {
  LoadAmplifier();
  const fs::path data = test::TestDataDir() / "translate";
  for (int dialect : {kDialectPSpice, kDialectSpice3}) {
    const fs::path out = Export(dialect, 1 | 2);
    const std::string text = test::ReadBytes(out);
    const std::string name = SpiceExportDialectName(dialect);
    EXPECT_EQ(text.rfind(schematicPath.string() + " Multiple Analysis\n", 0), 0u) << text;
    EXPECT_EQ(Body(text), Body(test::ReadBytes(data / ("amplifier_" + name + ".ckt")))) << text;
  }
  RunOurs();
  for (const std::string name : {"PSPICE", "SPICE3"}) {
    std::map<std::string, RawPlot> plots;
    // The reference numbers as ngspice printed them for the stored export.
    plots = ReadRawFile(data / ("amplifier_" + name + ".raw"));
    CompareWithNgspice(plots, "stored " + name);
  }
  if (!NgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  for (int dialect : {kDialectPSpice, kDialectSpice3}) {
    const fs::path out = home.path() / ("amplifier_" + std::string(SpiceExportDialectName(dialect)) + ".ckt");
    const fs::path raw = home.path() / "fresh.raw";
    const std::string command = "cd \"" + home.path().string() + "\" && SPICE_ASCIIRAWFILE=1 ngspice -b -r \"" +
                                raw.string() + "\" \"" + out.string() + "\" > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CompareWithNgspice(ReadRawFile(raw), std::string("fresh ") + SpiceExportDialectName(dialect));
  }
}

// gnucap reads the stored plain export as it stands (print statements added after it,
// since it writes no raw file: make_gnucap_reference.sh) and gives our operating point and
// AC response at every frequency of the export's sweep.
TEST_F(SpiceExportProgramTest, GnucapRunsThePlainExportToOurOperatingPointAndAcResponse) {
  LoadAmplifier();
  RunOurs();
  const auto plots = ReadGnucapTables(test::TestDataDir() / "translate" / "gnucap" / "amplifier_SPICE3.gnucap");
  // gnucap prints nine digits (its frequencies too), and its voltage sources have a 10 uOhm
  // series resistance (option SHORT), so the supply node carries nanovolts of AC signal.
  CompareWithNgspice(plots, "gnucap", 1e-6, 1e-7);
}

// The stored ngspice runs of the plain (SPICE3) and PSpice-style exports of the amplifier
// give the same operating point.
TEST(SpiceExportReference, ThePlainAndPSpiceExportsHaveTheSameOperatingPointInNgspice) {
  const fs::path data = test::TestDataDir() / "translate";
  const RawPlot plain = ReadRawFile(data / "amplifier_SPICE3.raw").at("Transient Analysis");
  const RawPlot pspice = ReadRawFile(data / "amplifier_PSPICE.raw").at("Transient Analysis");
  ASSERT_EQ(plain.names, pspice.names);
  for (std::size_t v = 0; v < plain.names.size(); ++v)
    EXPECT_NEAR(plain.values[0][v].real(), pspice.values[0][v].real(), 1e-9 * std::abs(plain.values[0][v].real()) + 1e-15)
        << plain.names[v];
}

// Every schematic of the examples folder, and the amplifier, exports in each dialect (the
// text names its dialect and ends the netlist); ngspice runs the plain and the PSpice-style
// exports unchanged, to the same first transient point within 1e-9, which is our operating
// point when the transient starts from one.
TEST_F(SpiceExportProgramTest, EachSchematicExportsInEveryDialectAndNgspiceRunsThePlainAndPSpiceAlike) {
  std::vector<fs::path> schematics;
  for (const auto& entry : fs::directory_iterator(test::TestDataDir().parent_path().parent_path() / "examples"))
    if (entry.path().extension() == ".cir") schematics.push_back(entry.path());
  ASSERT_FALSE(schematics.empty());
  test::LoadShippedLibraries();  // the examples' schematics draw library parts
  LoadAmplifier();
  schematics.push_back(schematicPath);
  const bool ngspice = NgspiceInstalled();
  for (const fs::path& source : schematics) {
    SCOPED_TRACE(source.filename().string());
    const fs::path copy = home.path() / ("exported_" + source.filename().string());
    if (source != copy) fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    if (doc) {
      ReleaseCompileData(*doc);
      delete doc;
    }
    MessageId error = kMsgOk;
    doc = LoadCircuitFile(copy.string(), kDocKindSchematic, 0, error);
    ASSERT_TRUE(doc) << Messages();
    std::map<int, fs::path> written;
    for (int dialect : {kDialectSpice2G, kDialectPSpice, kDialectSpice3, kDialectHSpice}) {
      const std::string name = SpiceExportDialectName(dialect);
      SpiceExport().dialect = dialect;
      SpiceExport().analyses = 1;  // transient: its first point is the operating point
      const fs::path out = home.path() / (copy.stem().string() + "_" + name + ".ckt");
      ASSERT_EQ(RunSpiceExport(*doc, out.string()), kMsgOk) << name << Messages();
      const std::string text = test::ReadBytes(out);
      EXPECT_NE(text.find("\n.END\n"), std::string::npos) << name << "\n" << text;
      EXPECT_EQ(text.substr(text.rfind(";$SpiceType=")), ";$SpiceType=" + name + "\n") << text;
      written[dialect] = out;
    }
    if (!ngspice) continue;
    // Ours: every node's voltage at the operating point.
    ASSERT_EQ(CompileCircuitDocument(*doc, true), kMsgOk) << Messages();
    UpdateTemperatures();
    sink.points.clear();
    ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
    ASSERT_FALSE(sink.points.empty());
    std::map<int, RawPlot> runs;
    for (int dialect : {kDialectSpice3, kDialectPSpice}) {
      const fs::path raw = home.path() / "dialect.raw";
      const std::string command = "cd \"" + home.path().string() + "\" && SPICE_ASCIIRAWFILE=1 ngspice -b -r \"" +
                                  raw.string() + "\" \"" + written[dialect].string() + "\" > /dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const auto plots = ReadRawFile(raw);
      ASSERT_TRUE(plots.count("Transient Analysis")) << command;
      runs[dialect] = plots.at("Transient Analysis");
    }
    // A transient from the zero state (UIC) starts from no operating point to compare.
    const bool fromOperatingPoint = test::ReadBytes(written[kDialectSpice3]).find(" UIC") == std::string::npos;
    const RawPlot& plain = runs[kDialectSpice3];
    const RawPlot& pspice = runs[kDialectPSpice];
    ASSERT_EQ(plain.names, pspice.names);
    int nodes = 0;
    for (std::size_t v = 1; v < plain.names.size(); ++v) {
      const double a = plain.values[0][v].real(), b = pspice.values[0][v].real();
      EXPECT_NEAR(a, b, 1e-9 * std::abs(a) + 1e-15) << plain.names[v];
      const std::string& vector = plain.names[v];
      if (!fromOperatingPoint || vector.rfind("v(", 0) != 0) continue;
      const std::string node = vector.substr(2, vector.size() - 3);
      const std::vector<std::string>& ourNames = PublishedCircuit().nodeNames;
      for (std::size_t n = 0; n < ourNames.size(); ++n)
        if (Lower(ourNames[n]) == node) {
          ++nodes;
          EXPECT_NEAR(sink.points.front().solution[n], a, kTolerance * std::abs(a) + 1e-9) << vector;
        }
    }
    if (fromOperatingPoint) {
      EXPECT_GE(nodes, 2) << "nodes compared with our run";
    }
  }
}

}  // namespace
}  // namespace qv
