// The numeric output of small runs through the program, compared with golden files from
// the Limits block on (the banner above it names the program's version): the operating
// point tables and device reports of every device kind built so far, an RC transient
// table at evenly spaced points, an AC table in dB and degrees, and a DC sweep whose second
// variable gives framed branch banners. The printed numbers are also checked against
// their closed forms, so a golden file cannot hold a wrong number unnoticed.
//
// opdev.ckt, worked by hand (Vt = 25.865 mV at 27 C): V(2) = V(3) solves
// (10 - V)/1k = V/3k + V/1k + IS exp(V / 1.5 Vt) with IS = 10f: V = 1.061, I(D1) = 7.525m,
// REQ = 1.5 Vt / I = 5.156; Q1 IC = 0.1f exp(0.7/Vt) = 56.747u, IB = IC/100 = 567.464n
// (GMIN shifts BETADC to 100.001); M1 in saturation ID = KP/2 (VGS - VTO)^2 = 40u,
// GM = 40u, VDSAT = 2; J1 ID = BETA (0 - VTO)^2 = 400u, GM = 2 BETA 2 = 400u; S1 on at
// V(6) = 3: I = 5/(1k + 10) = 4.950m, PD = I^2 10 = 245.074u; E1 = 2 V(2) = 2.122,
// PG = 2.122 x 1.061m; R1 PD = (10 - 1.061)^2 / 1k = 79.907m.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "plot/g2d_doc.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The value table's rows: the last `count` number rows of `width` cells (the operating
// point tables above them are number rows too).
std::vector<std::vector<double>> GoldenTableRows(const std::string& output, std::size_t width, std::size_t count) {
  std::vector<std::vector<double>> rows;
  for (auto& row : test::ValueTableRows(output))
    if (row.size() == width) rows.push_back(row);
  if (rows.size() > count) rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(count));
  return rows;
}

fs::path Data(const std::string& name) { return test::TestDataDir() / "app" / "numeric_output" / name; }

// The run-time line that ends a numeric output ("Transient Analysis 0.012": the title of
// the analysis and the seconds the run took; none for a run under a millisecond), followed
// by the run's message text (its log entries, each indented by four blanks): its position in
// the text, or npos, its seconds and the message text.
std::size_t RunTimeLine(const std::string& text, double* seconds, std::string* messages = nullptr) {
  static const std::regex line("\r\n(Transient|AC|DC|Distortion) Analysis ([0-9.e+-]+)\r\n((?:    [^\r]*\r\n)*)$");
  std::smatch match;
  if (!std::regex_search(text, match, line)) return std::string::npos;
  if (seconds) *seconds = std::stod(match[2].str());
  if (messages) *messages = match[3].str();
  return static_cast<std::size_t>(match.position(0));
}

// The numeric output from its Limits block on, without its run-time line.
std::string FromLimits(const std::string& text) {
  const std::size_t at = text.find("\r\nLimits\r\n");
  if (at == std::string::npos) return std::string();
  double seconds = 0;
  const std::size_t timeLine = RunTimeLine(text, &seconds);
  if (timeLine != std::string::npos) {
    EXPECT_GT(seconds, 0.0);
  }
  return text.substr(at + 2, timeLine == std::string::npos ? std::string::npos : timeLine - at - 2);
}

class NumericOutputGoldenTest : public ::testing::Test {
 protected:
  // Runs the program on the circuit and returns its numeric output file.
  std::string Run(const std::string& circuit, const std::string& analysisSwitch, const std::string& extension,
                  test::ProgramRun* run = nullptr) {
    const fs::path copy = home.path() / circuit;
    fs::copy_file(Data(circuit), copy, fs::copy_options::overwrite_existing);
    test::ProgramRun result = test::RunProgram(copy, analysisSwitch);
    EXPECT_EQ(result.exitStatus, 0) << result.messages;
    if (run) *run = result;
    const std::string base = circuit.substr(0, circuit.rfind('.'));
    return test::ReadFileText(home.path() / "data" / (base + "." + extension));
  }
  test::TempHome home;
};

TEST_F(NumericOutputGoldenTest, OperatingPointOfEveryDeviceKind) {
  const std::string text = Run("opdev.ckt", "/T", "TNO");
  EXPECT_EQ(FromLimits(text), test::ReadFileText(Data("opdev.TNO.golden")));
  // The texts keep their spelling: other programs compare these files.
  for (const char* heading : {"Model parameters for Bipolar Junction Transistors", "Bipolar Junction Transistors\r\n",
                              "JFET Devices", "MOSFET Devices", "S Devices", "SPICE Poly Devices",
                              "SPICE Source Devices", "Device Variables:", "Using model:", "Condition:"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
}

// The families of the transistor and line kinds: BSIM3 (its own block, only the level-8
// instances), IGBT (its blocks in place of the pin currents), the lossless and the lossy
// line with their device variables. The currents agree with the resistors around them:
// I(RC) = (20 V - V(6)) / 100, the lossy line's 1 V / (1k + 100), the lossless line (a wire
// in DC) 1 V / 50.
TEST_F(NumericOutputGoldenTest, OperatingPointOfTransistorAndLineKinds) {
  fs::copy_file(Data("opmore.inc"), home.path() / "opmore.inc", fs::copy_options::overwrite_existing);
  const std::string text = Run("opmore.ckt", "/T", "TNO");
  const std::size_t from = text.find("MOSFET Devices");
  const std::size_t sources = text.find("SPICE Source Devices");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(sources, std::string::npos);
  const std::size_t to = text.find("\r\n\r\n\r\n", sources);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(text.substr(from, to + 6 - from), test::ReadFileText(Data("opmore.TNO.golden")));
  const std::size_t bsim3 = text.find("BSim3 Devices\r\n=============\r\nInstance:               M1\r\n");
  ASSERT_NE(bsim3, std::string::npos);
  EXPECT_GT(text.find("M2", bsim3), text.find("IGBT Devices"));  // M2 (level 1) is not listed
  for (const char* row : {"IC                 193.112m", "VCE                688.820m", "IT                 193.112m",
                          "Input              909.091u", "Input               20.000m", "len                  1.000"})
    EXPECT_NE(text.find(row), std::string::npos) << row;
  // The blocks come in their order, each once.
  std::size_t at = 0;
  for (const char* heading : {"MOSFET Devices", "BSim3 Devices", "IGBT Devices", "Resistor Devices",
                              "TransmissionLine Devices", "Ltra Devices", "SPICE Source Devices"}) {
    const std::size_t found = text.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found + 1;
  }
}

// The BSIM4 and EKV families of an AC run: the drain currents are the ones through the
// resistors from the supply ((1.8 V - V(3)) / 2k and (1.8 V - V(4)) / 2k, in the Resistor
// block), and the EKV terminal currents and power read 0 in an AC analysis.
TEST_F(NumericOutputGoldenTest, OperatingPointOfBsim4AndEkvKinds) {
  const std::string text = Run("opmos.ckt", "/A", "ANO");
  const std::size_t from = text.find("BSim4 Devices");
  const std::size_t to = text.find("Resistor Devices");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(text.substr(from, to - from), test::ReadFileText(Data("opmos.ANO.golden")));
  EXPECT_LT(from, text.find("EKV Devices"));
  for (const char* row : {"id                 378.620u", "378.620u        81.149u", "Id                              81.149u",
                          "ib                               0.000 ", "power                            0.000 "})
    EXPECT_NE(text.find(row), std::string::npos) << row;
}

TEST_F(NumericOutputGoldenTest, RcTransientAtEvenlySpacedPoints) {
  test::ProgramRun run;
  const std::string text = Run("rc.ckt", "/T", "TNO", &run);
  EXPECT_EQ(FromLimits(text), test::ReadFileText(Data("rc.TNO.golden")));
  // NUMDGT=6: six digits after the point; 1 - exp(-t / RC) within the integration error.
  EXPECT_NE(text.find("   2.500000E-4  2.211819E-1\r\n"), std::string::npos);
  const auto rows = GoldenTableRows(run.output, 2, 5);
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_NEAR(rows[r][0], 0.25e-3 * static_cast<double>(r), 1e-12);
    EXPECT_NEAR(rows[r][1], 1.0 - std::exp(-rows[r][0] / 1e-3), 5e-5) << r;
  }
}

// A run long enough to be timed ends its numeric output with the analysis title, the
// seconds it took (10k time steps of at most 10 us) and the run's message text.
TEST_F(NumericOutputGoldenTest, RunTimeLineEndsTheOutput) {
  const fs::path circuit = home.path() / "long.ckt";
  std::ofstream(circuit, std::ios::binary)
      << "long rc\nV1 1 0 DC 1\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 10m 100m 0 10u\n.PRINT TRAN V(2)\n.END\n";
  const test::ProgramRun run = test::RunProgram(circuit, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::string text = test::ReadFileText(home.path() / "data" / "long.TNO");
  double seconds = 0;
  std::string messages;
  const std::size_t line = RunTimeLine(text, &seconds, &messages);
  ASSERT_NE(line, std::string::npos) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
  EXPECT_EQ(text.compare(line, 21, "\r\nTransient Analysis "), 0);
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, 600.0);
  // The run's message text: how the solver got there, this run's only.
  // Each entry is its message (with the message's own line end) indented and closed by
  // CR LF.
  EXPECT_EQ(messages,
            "    Phase 0: Operating point\n\r\n    Preparing the transient analysis matrix.\n\r\n"
            "    Starting transient analysis.\n\r\n    Transient analysis completed.\n\r\n")
      << messages;
  // The program prints the whole output, run-time line included.
  EXPECT_NE(run.output.find("Transient Analysis "), std::string::npos);
}

TEST_F(NumericOutputGoldenTest, AcTableInDecibelsAndDegrees) {
  test::ProgramRun run;
  const std::string text = Run("acf.ckt", "/A", "ANO", &run);
  EXPECT_EQ(FromLimits(text), test::ReadFileText(Data("acf.ANO.golden")));
  // A first-order low-pass of 1 kHz: -10 log10(1 + (f/fc)^2) dB and -atan(f/fc) degrees.
  const auto rows = GoldenTableRows(run.output, 3, 5);
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double f = 100.0 * std::pow(10.0, 0.5 * static_cast<double>(r));
    const double ratio = f / 1000.0;
    EXPECT_NEAR(rows[r][0], f, f * 1e-5);
    EXPECT_NEAR(rows[r][1], -10.0 * std::log10(1.0 + ratio * ratio), 1e-4) << f;
    EXPECT_NEAR(rows[r][2], -std::atan(ratio) * 180.0 / M_PI, 1e-4) << f;
  }
}

TEST_F(NumericOutputGoldenTest, DcSweepWithBranchBanners) {
  test::ProgramRun run;
  const std::string text = Run("dcs.ckt", "/D", "DNO", &run);
  EXPECT_EQ(FromLimits(text), test::ReadFileText(Data("dcs.DNO.golden")));
  // Each value of the second variable is one branch with its own banner; the Limits block
  // comes once. V(2) = (V1 + V2) / 2.
  EXPECT_NE(text.find("***                    V2 = 2                     ***"), std::string::npos);
  EXPECT_EQ(text.find("Limits"), text.rfind("Limits"));
  const auto rows = GoldenTableRows(run.output, 2, 10);
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double v2 = r < 5 ? 0.0 : 2.0;
    EXPECT_NEAR(rows[r][1], (rows[r][0] + v2) / 2.0, 1e-9) << r;
  }
}

// The model listings with the zero and undefined switches: a parameter no model gives is
// listed only with "Num Out Write Undefined Models" (as UNDEFINED), one given as 0 only with
// "Num Out Write Zero Models".
class ModelListingSwitchesTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    doc = new CTxtDoc;
    doc->SetPathName((home.path() / "listing.ckt").string());
  }
  void TearDown() override {
    EndAnalysis(*doc, true);
    delete doc;
    EngineFixture::TearDown();
  }
  std::string Listing(bool zero, bool undefined) {
    doc->PageText(0)->SetText(
        "listing\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DMOD\n.MODEL DMOD D(IS=1e-14 RS=0 N=1)\n"
        ".TRAN 1u 2u\n.PRINT TRAN V(2)\n");
    EXPECT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
    CG2DDoc& analysis = AnalysisDocumentOf(*doc);
    analysis.numericOutput[0].writeZeroModels = zero;
    analysis.numericOutput[0].writeUndefinedModels = undefined;
    EXPECT_EQ(analysis.ExecuteRun(0), kMsgOk) << Messages();
    EndAnalysis(*doc, true);
    const std::string text = test::ReadFileText(home.path() / "data" / "listing.TNO");
    const std::size_t from = text.find("Model parameters for Diode");
    const std::size_t to = text.find("Diodes\r\n");
    return from == std::string::npos || to == std::string::npos ? text : text.substr(from, to - from);
  }
  CTxtDoc* doc = nullptr;
};

TEST_F(ModelListingSwitchesTest, ZeroAndUndefinedParametersFollowTheirSwitches) {
  const std::string head =
      "Model parameters for Diode\r\n==========================\r\n"
      "Instance:               D1\r\nUsing model:          DMOD\r\n\r\n";
  EXPECT_EQ(Listing(false, false), head +
                                       "IS                 10.000f\r\n"
                                       "N                   1.000 \r\n\r\n\r\n\r\n");
  EXPECT_EQ(Listing(true, false), head +
                                      "IS                 10.000f\r\n"
                                      "N                   1.000 \r\n"
                                      "RS                  0.000 \r\n\r\n\r\n\r\n");
  const std::string all = Listing(false, true);
  EXPECT_NE(all.find("BV               UNDEFINED\r\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("RS  "), std::string::npos) << all;
}

}  // namespace
}  // namespace qv
