// Function sources in AC and noise analyses through the program (`quasivolt circuit.cir
// /A` on a schematic whose analysis limits ask for the AC or noise curves): an AC
// expression (FREQ) against the closed forms of the responses it writes, and a noise
// expression (NOISE_EXPRESSION) against the output noise of a divider that it feeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/app/noise_constants.h"

namespace qv {
namespace {

using Rows = std::vector<std::vector<double>>;

// The AC limits of a schematic: a log sweep from `low` to `high` Hz of `points` points,
// the noise input and output (NONE without noise), and one printed curve of F against
// each expression, with eight decimals.
std::string AcLimitsText(const std::string& high, const std::string& low, int points, const std::string& noiseInput,
                     const std::string& noiseOutput, const std::vector<std::string>& curves) {
  std::string text = "[Limits]\r\nAnalysis=AC\r\nFRange=" + high + "," + low + "\r\nNPts=" + std::to_string(points) +
                     "\r\nTemp=27\r\nMaxChng=5\r\nNInput=" + noiseInput + "\r\nNOutput=" + noiseOutput +
                     "\r\nSweep type=Log\r\n\r\n";
  for (std::size_t i = 0; i < curves.size(); ++i)
    text += "[WaveForm]\r\nAnalysis=AC\r\nPlt=1\r\nAliasID=" + std::to_string(i + 1) + "\r\nXExp=F\r\nYExp=" +
            curves[i] + "\r\nXRng=Auto\r\nYRng=Auto\r\nOptions=OUTPUT,LINEARX,LINEARY\r\nVFmtX=8\r\nVFmtY=8\r\n\r\n";
  return text;
}

// The value table of the numeric output: every row of numbers, each column scaled by the
// unit letter written under its heading ("(K)", "(m)" ...), which ends where the column ends.
Rows ScaledValueRows(const std::string& output) {
  static const std::map<std::string, double> kScales = {{"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6},
                                                        {"m", 1e-3},  {"K", 1e3},   {"Meg", 1e6}, {"G", 1e9},
                                                        {"T", 1e12}};
  Rows rows;
  std::map<std::size_t, double> scaleAt;  // column end -> factor
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::pair<std::string, std::size_t>> cells;  // text, end position
    for (std::size_t at = 0; (at = line.find_first_not_of(" \t\r", at)) != std::string::npos;) {
      const std::size_t end = line.find_first_of(" \t\r", at);
      const std::size_t stop = end == std::string::npos ? line.size() : end;
      cells.emplace_back(line.substr(at, stop - at), stop);
      at = stop;
    }
    if (cells.empty()) continue;
    bool units = true, numbers = true;
    std::vector<double> row;
    for (const auto& [cell, end] : cells) {
      units = units && cell.size() > 2 && cell.front() == '(' && cell.back() == ')' &&
              kScales.count(cell.substr(1, cell.size() - 2));
      char* stop = nullptr;
      const double value = std::strtod(cell.c_str(), &stop);
      numbers = numbers && *stop == '\0';
      const auto scale = scaleAt.find(end);
      row.push_back(value * (scale == scaleAt.end() ? 1.0 : scale->second));
    }
    if (units) {
      scaleAt.clear();
      for (const auto& [cell, end] : cells) scaleAt[end] = kScales.at(cell.substr(1, cell.size() - 2));
    } else if (numbers && row.size() >= 2) {
      rows.push_back(row);
    } else if (!numbers) {
      scaleAt.clear();  // a heading: the unit line under it (if any) comes next
    }
  }
  return rows;
}

// The schematic run with /A; its printed rows.
Rows RunSchematic(const std::vector<test::SchematicPart>& parts, const std::string& limits, test::ProgramRun& run) {
  test::TempHome home;
  std::string file = test::SchematicFileText(parts, "");
  const std::size_t pages = file.find("[Page]");
  file.insert(pages, limits);
  run = test::RunProgramOnText(home.path(), "circuit.cir", file, "/A");
  return ScaledValueRows(run.output);
}

// AC expressions driven by V1 (AC 1, 1 mA into RIN): a first-order low-pass of V(IN) as a
// voltage output, a current S 1u V(IN) (a differentiator) into 1k, a voltage that reads
// no unknown at all (its own AC source), and the two outputs reading V1's current (a
// branch unknown): a low-pass current into 1k and a voltage of gain -2000. Their
// operating-point values (VALUE) do not matter.
TEST(FunctionSourceAc, AcExpressionsGiveTheirClosedFormResponses) {
  const std::vector<test::SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 1 AC 1"}}},
      {"Resistor", "RIN", {"IN", "0"}, {{"VALUE", "1K"}}},
      {"NFV", "E1", {"LOW", "0"}, {{"VALUE", "V(IN)"}, {"FREQ", "V(IN)/(1+S*1M)"}}},
      {"Resistor", "R1", {"LOW", "0"}, {{"VALUE", "1K"}}},
      {"NFI", "G1", {"0", "DIF"}, {{"VALUE", "2*V(IN)"}, {"FREQ", "{S*1U*V(IN)}"}}},
      {"Resistor", "R2", {"DIF", "0"}, {{"VALUE", "1K"}}},
      {"NFV", "E2", {"OWN", "0"}, {{"VALUE", "5"}, {"FREQ", "2/(1+S*10U)"}}},
      {"Resistor", "R3", {"OWN", "0"}, {{"VALUE", "1K"}}},
      {"NFI", "G2", {"0", "BR"}, {{"VALUE", "0"}, {"FREQ", "I(V1)*1000/(1+S*1M)"}}},
      {"Resistor", "R4", {"BR", "0"}, {{"VALUE", "1K"}}},
      {"NFV", "E3", {"BV", "0"}, {{"VALUE", "0"}, {"FREQ", "-2000*I(V1)"}}},
      {"Resistor", "R5", {"BV", "0"}, {{"VALUE", "1K"}}},
  };
  test::ProgramRun run;
  const Rows rows = RunSchematic(
      parts,
      AcLimitsText("100K", "10", 9, "NONE", "LOW",
               {"RE(V(LOW))", "IM(V(LOW))", "RE(V(DIF))", "IM(V(DIF))", "RE(V(OWN))", "IM(V(OWN))",
                "RE(V(BR))", "IM(V(BR))", "RE(V(BV))", "IM(V(BV))"}),
      run);
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  EXPECT_EQ(run.output.find("failed to converge"), std::string::npos) << run.output;
  ASSERT_EQ(rows.size(), 9u) << run.output;
  const auto expected = [](double f) {
    const std::complex<double> s(0.0, 2.0 * std::numbers::pi * f);
    // V1 delivers 1 mA: its branch current (into its positive pin) is -1 mA.
    const double i1 = -1e-3;
    return std::vector<std::complex<double>>{1.0 / (1.0 + s * 1e-3), s * 1e-6 * 1e3, 2.0 / (1.0 + s * 1e-5),
                                             i1 * 1000.0 / (1.0 + s * 1e-3) * 1e3, std::complex<double>(-2000.0 * i1)};
  };
  // A column is printed to 8 decimals of its own scale: each is compared within 1e-6 of
  // the largest magnitude of its response.
  constexpr std::size_t kResponses = 5;
  std::vector<double> scale(kResponses, 0.0);
  for (const auto& row : rows)
    for (std::size_t k = 0; k < kResponses; ++k) scale[k] = std::max(scale[k], std::abs(expected(row[0])[k]));
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 1 + 2 * kResponses);
    const auto h = expected(row[0]);
    for (std::size_t k = 0; k < kResponses; ++k) {
      EXPECT_NEAR(row[1 + 2 * k], h[k].real(), 1e-6 * scale[k]) << row[0] << " response " << k;
      EXPECT_NEAR(row[2 + 2 * k], h[k].imag(), 1e-6 * scale[k]) << row[0] << " response " << k;
    }
  }
}

// Without FREQ the AC response is the operating point's linearisation: V(IN)^2 at
// V(IN) = 3 has the gain 6.
TEST(FunctionSourceAc, WithoutAcExpressionTheGainIsTheDerivative) {
  const std::vector<test::SchematicPart> parts = {
      {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 3 AC 1"}}},
      {"NFV", "E1", {"OUT", "0"}, {{"VALUE", "V(IN)*V(IN)"}}},
      {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1K"}}},
  };
  test::ProgramRun run;
  const Rows rows = RunSchematic(parts, AcLimitsText("1K", "10", 5, "NONE", "OUT", {"RE(V(OUT))", "IM(V(OUT))"}), run);
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  ASSERT_EQ(rows.size(), 5u) << run.output;
  for (const auto& row : rows) {
    EXPECT_NEAR(row[1], 6.0, 1e-5) << row[0];
    EXPECT_NEAR(row[2], 0.0, 1e-9) << row[0];
  }
}

// A noise current into the output of a 1k / 3k divider: the output sees it through 750
// ohms beside the resistors' own 4kT 750; the input noise is that over the divider's gain
// 0.75. Densities that fall as 1 / sqrt(f), one of the size of the resistors' own, and 0
// (which lists nothing).
TEST(FunctionSourceNoise, NoiseExpressionAddsItsDensityThroughTheCircuit) {
  struct Case {
    const char* density;
    double atOneKilohertz;  // A/sqrt(Hz)
    bool falling;           // as 1 / sqrt(f)
  };
  for (const Case& c : {Case{"1U*SQRT(1K/F)", 1e-6, true}, Case{"{5P}", 5e-12, false}, Case{"0", 0.0, false}}) {
    SCOPED_TRACE(c.density);
    const std::vector<test::SchematicPart> parts = {
        {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 0 AC 1"}}},
        {"Resistor", "R1", {"IN", "OUT"}, {{"VALUE", "1K"}}},
        {"Resistor", "R2", {"OUT", "0"}, {{"VALUE", "3K"}}},
        {"NFI", "G1", {"OUT", "0"}, {{"VALUE", "0"}, {"NOISE_EXPRESSION", c.density}}},
    };
    test::ProgramRun run;
    const Rows rows = RunSchematic(parts, AcLimitsText("100K", "10", 9, "V1", "OUT", {"ONOISE", "INOISE"}), run);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    ASSERT_EQ(rows.size(), 9u) << run.output;
    for (const auto& row : rows) {
      const double injected = c.atOneKilohertz * (c.falling ? std::sqrt(1e3 / row[0]) : 1.0) * 750.0;
      const double onoise = std::sqrt(4 * kBoltzmann * kKelvin * 750.0 + injected * injected);
      EXPECT_NEAR(row[1], onoise, 1e-6 * onoise) << row[0];
      EXPECT_NEAR(row[2], onoise / 0.75, 1e-6 * onoise) << row[0];
    }
  }
}

// A noise or AC expression that does not compile stops the run with the compiler's
// message for the part.
TEST(FunctionSourceNoise, ExpressionsThatDoNotCompileAreReported) {
  for (const char* attribute : {"NOISE_EXPRESSION", "FREQ"}) {
    SCOPED_TRACE(attribute);
    const std::vector<test::SchematicPart> parts = {
        {"VSpice", "V1", {"IN", "0"}, {{"VALUE", "DC 0 AC 1"}}},
        {"Resistor", "R1", {"IN", "OUT"}, {{"VALUE", "1K"}}},
        {"NFI", "G1", {"OUT", "0"}, {{"VALUE", "0"}, {attribute, "V(NOWHERE)*2"}}},
    };
    test::ProgramRun run;
    const Rows rows = RunSchematic(parts, AcLimitsText("100K", "10", 9, "V1", "OUT", {"ONOISE"}), run);
    EXPECT_NE(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(rows.empty()) << run.output;
    EXPECT_NE(run.messages.find("G1"), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("NOWHERE"), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv
