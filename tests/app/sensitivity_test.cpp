// The sensitivity through the program (`quasivolt circuit /SENS` on the text's .SENS
// outputs, every part value and given model parameter): absolute and relative
// sensitivities against closed-form derivatives, and where the report goes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

constexpr double kVt = 8.617086918058125e-5 * 300.15;

// The report's rows by parameter name: the nominal value, then each output's absolute and
// relative sensitivity as printed.
using SensitivityRows = std::map<std::string, std::vector<std::string>>;

SensitivityRows ReportRows(const std::string& output) {
  SensitivityRows rows;
  std::istringstream in(output);
  std::string line;
  std::size_t width = 0;  // the name column: "Name" and the 17 of "Value" end at width + 18
  while (std::getline(in, line)) {
    if (line.rfind("Name ", 0) == 0) {
      width = line.find("Value") + 5 - 18;
      continue;
    }
    if (width == 0 || line.size() <= width) continue;
    std::string name = line.substr(0, width);
    name.erase(name.find_last_not_of(' ') + 1);
    std::istringstream fields(line.substr(width));
    for (std::string cell; fields >> cell;) rows[name].push_back(cell);
  }
  return rows;
}

test::ProgramRun RunSens(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  return test::RunProgramOnText(folder, name, text, "/SENS");
}

void ExpectCell(const SensitivityRows& rows, const std::string& name, std::size_t cell, double expected, double relative) {
  auto row = rows.find(name);
  ASSERT_NE(row, rows.end()) << name;
  ASSERT_GT(row->second.size(), cell) << name;
  EXPECT_NEAR(std::stod(row->second[cell]), expected, relative * std::fabs(expected)) << name << " cell " << cell;
}

// V(OUT) = V R2 / (R1 + R2), I(V1) = -V / (R1 + R2): equal resistors give -0.5 and +0.5.
TEST(Sensitivity, DividerMatchesItsDerivatives) {
  test::TempHome home;
  const test::ProgramRun run = RunSens(home.path(), "divider.cir",
                                   "divider\nV1 IN 0 DC 10\nR1 IN OUT 1K\nR2 OUT 0 3K\n.SENS V(OUT) I(V1)\n.END\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const SensitivityRows rows = ReportRows(run.output);
  const double v = 10, r1 = 1e3, r2 = 3e3, sum = r1 + r2;
  ExpectCell(rows, "R1.Value", 0, r1, 1e-12);
  ExpectCell(rows, "R1.Value", 1, -v * r2 / (sum * sum), 1e-3);
  ExpectCell(rows, "R1.Value", 2, -r1 / sum, 1e-3);
  ExpectCell(rows, "R2.Value", 1, v * r1 / (sum * sum), 1e-3);
  ExpectCell(rows, "R2.Value", 2, r1 / sum, 1e-3);
  ExpectCell(rows, "R1.Value", 3, v / (sum * sum), 1e-3);
  ExpectCell(rows, "R1.Value", 4, -r1 / sum, 1e-3);
  ExpectCell(rows, "V1.Value", 1, r2 / sum, 1e-3);
  ExpectCell(rows, "V1.Value", 4, 1.0, 1e-3);
}

// The RC filter's -3 dB point 1/(2 pi R C) as the output: its derivatives are -F/R and
// -F/C, relative -1 to both.
// A schematic keeps its outputs in [SENS]: V1 (1 V) drives R1 1k into OUT, R2 3k to
// ground, drawn with the shipped library's components; its outputs V(OUT) and I(R2)
// (through R2 from ground to OUT: -V / (R1 + R2)).
TEST(Sensitivity, ASchematicTakesTheOutputsOfItsFile) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgram(test::TestDataDir() / "app" / "divider_sens.cir", "/SENS");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const SensitivityRows rows = ReportRows(run.output);
  const double v = 1, r1 = 1e3, r2 = 3e3, sum = r1 + r2, out = v * r2 / sum, i = -v / sum;
  ExpectCell(rows, "R1.Value", 1, -v * r2 / (sum * sum), 1e-3);
  ExpectCell(rows, "R1.Value", 2, -r1 / sum, 1e-3);
  ExpectCell(rows, "R2.Value", 1, v * r1 / (sum * sum), 1e-3);
  ExpectCell(rows, "R2.Value", 2, r1 / sum, 1e-3);
  ExpectCell(rows, "V1.Value", 1, out / v, 1e-3);
  // dI/dR1 = v / sum^2 (the sign of I), relative -R1 / sum; dI/dR2 likewise, -R2 / sum.
  ExpectCell(rows, "R1.Value", 3, -i / sum, 1e-3);
  ExpectCell(rows, "R1.Value", 4, -r1 / sum, 1e-3);
  ExpectCell(rows, "R2.Value", 4, -r2 / sum, 1e-3);
  ExpectCell(rows, "V1.Value", 3, i / v, 1e-3);
}

TEST(Sensitivity, RcFilterCornerMatchesItsDerivatives) {
  test::TempHome home;
  const test::ProgramRun run = RunSens(home.path(), "rc.cir",
                                   "rc\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 10K\nC1 OUT 0 1N\n"
                                   ".SENS 1/(2*PI*R(R1)*C(C1))\n.END\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const SensitivityRows rows = ReportRows(run.output);
  const double r = 1e4, c = 1e-9, f = 1 / (2 * std::numbers::pi * r * c);
  ExpectCell(rows, "R1.Value", 1, -f / r, 1e-3);
  ExpectCell(rows, "R1.Value", 2, -1.0, 1e-3);
  ExpectCell(rows, "C1.Value", 1, -f / c, 1e-3);
  ExpectCell(rows, "C1.Value", 2, -1.0, 1e-3);
}

// A model parameter as a parameter: a diode fed by a current I has V = N Vt ln(I/IS + 1),
// so dV/dIS = -N Vt I / (IS (I + IS)). A source of nominal value 0 gets no row.
TEST(Sensitivity, ModelParametersAreParametersToo) {
  test::TempHome home;
  const test::ProgramRun run = RunSens(home.path(), "diode.cir",
                                   "diode\nI1 0 A DC 1M\nD1 A 0 DM\nV2 B 0 DC 0\nR2 B 0 1K\n"
                                   ".MODEL DM D(IS=1e-14 N=1.5)\n.SENS V(A)\n.END\n");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const SensitivityRows rows = ReportRows(run.output);
  const double i = 1e-3, is = 1e-14, n = 1.5;
  ExpectCell(rows, "D DM.IS", 1, -n * kVt * i / (is * (i + is)), 1e-3);
  ExpectCell(rows, "D DM.IS", 2, -n * kVt / (n * kVt * std::log(i / is + 1)), 1e-3);
  ExpectCell(rows, "D DM.N", 1, kVt * std::log(i / is + 1), 1e-3);
  EXPECT_EQ(rows.count("V2.Value"), 0u) << run.output;
}

// Reports go to the data folder of the user folder under a name no file has: the file
// beside the circuit and an earlier report stay as they were.
TEST(Sensitivity, ReportsNeverOverwriteAFile) {
  test::TempHome home;
  const std::filesystem::path circuits = home.path() / "circuits";
  std::filesystem::create_directories(circuits);
  {
    std::ofstream beside(circuits / "amp.sen");
    beside << "the user's own file\n";
  }
  const std::string text = "amp\nV1 IN 0 DC 1\nR1 IN OUT 1K\nR2 OUT 0 1K\n.SENS V(OUT)\n.END\n";
  const test::ProgramRun first = RunSens(circuits, "amp.cir", text);
  const test::ProgramRun second = RunSens(circuits, "amp.cir", text);
  ASSERT_EQ(first.exitStatus, 0) << first.output << first.messages;
  ASSERT_EQ(second.exitStatus, 0) << second.output << second.messages;
  EXPECT_EQ(test::ReadFileText(circuits / "amp.sen"), "the user's own file\n");
  const std::filesystem::path data = home.path() / "data";
  EXPECT_TRUE(std::filesystem::exists(data / "amp.sen"));
  EXPECT_TRUE(std::filesystem::exists(data / "amp_2.sen"));
  EXPECT_NE(second.output.find((data / "amp_2.sen").string()), std::string::npos) << second.output;
  // A circuit named .SEN gets its report named .OUT.
  const test::ProgramRun sen = RunSens(circuits, "filter.SEN", text);
  ASSERT_EQ(sen.exitStatus, 0) << sen.output << sen.messages;
  EXPECT_TRUE(std::filesystem::exists(data / "filter.OUT"));
}

TEST(Sensitivity, NoOutputIsSaid) {
  test::TempHome home;
  const test::ProgramRun run = RunSens(home.path(), "none.cir", "none\nV1 IN 0 DC 1\nR1 IN 0 1K\n.END\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Need to enter an output expression."), std::string::npos) << run.messages;
}

// An output that cannot be computed shows "error" and ends the calculation after the
// parameter; the message goes into the report as well.
TEST(Sensitivity, AFailingOutputIsReportedInTheReport) {
  test::TempHome home;
  const test::ProgramRun run =
      RunSens(home.path(), "bad.cir", "bad\nV1 IN 0 DC 1\nR1 IN OUT 1K\nR2 OUT 0 1K\n.SENS V(NOWHERE)\n.END\n");
  EXPECT_EQ(run.exitStatus, 1);
  const SensitivityRows rows = ReportRows(run.output);
  ASSERT_EQ(rows.count("R1.Value"), 1u) << run.output;
  EXPECT_EQ(rows.at("R1.Value"), (std::vector<std::string>{"1000", "error", "error"}));
  EXPECT_EQ(rows.count("R2.Value"), 0u) << run.output;
  EXPECT_NE(run.output.find("Error, Can't find label 'NOWHERE'"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace qv
