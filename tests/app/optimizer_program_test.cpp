// The optimizer through the program: "quasivolt circuit.ckt /A /OPT" reads the set-up beside
// the circuit, optimizes, prints the result, applies it and runs the analysis on the result.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/app/optimizer_rc_setup.h"

namespace qv {
namespace {

// Both methods, through the program: Standard Powell from the middle of the range, Stepping
// Powell from 100 and 5100 ohm (10100 lies past High); either way the best R1 is applied and the analysis
// that follows has its half-power point at 1 kHz.
TEST(OptimizerProgram, FindsTheResistorOfAOneKilohertzCornerAndRunsTheResult) {
  struct Case {
    const char* method;
    const char* heading;
  };
  const Case cases[] = {{"Standard_Powell", "Optimization: Standard Powell, 1 search,"},
                        {"Stepping_Powell\r\nStep[0]=5K", "Optimization: Stepping Powell, 2 searches,"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    test::TempHome home;
    std::string setup = test::kOptimizerSetup;
    setup.replace(setup.find("Standard_Powell"), 15, c.method);
    std::ofstream(home.path() / "rc.optimize", std::ios::binary) << setup;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "rc.ckt", test::kOptimizerRcLowPass, "/A /OPT");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    EXPECT_NE(run.output.find(c.heading), std::string::npos) << run.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.output, found, std::regex("Find R1 = ([-0-9.e+]+)"))) << run.output;
    const double r = std::stod(found[1].str());
    const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);  // 1591.549 ohm
    EXPECT_NEAR(r, closedForm, 0.01 * closedForm);
    EXPECT_NE(run.output.find("Applied 1 value to the circuit"), std::string::npos);
    // The analysis after Apply: the half-power point at 1 kHz (the value applied has six digits).
    bool seen = false;
    for (const std::vector<double>& row : test::ValueTableRows(run.output)) {
      if (row.size() == 2 && std::fabs(row[0] - 1e3) < 1e-6) {
        EXPECT_NEAR(row[1], -3.0103, 1e-4);
        seen = true;
      }
    }
    EXPECT_TRUE(seen) << run.output;
    // The circuit's file is not changed by the optimization.
    EXPECT_NE(test::ReadFileText(home.path() / "rc.ckt").find("R1 IN OUT 5K"), std::string::npos);
  }
}

// A pulse source's high level through the program: the trials step it, Apply rebuilds the
// source's value text with it, and the transient that follows reaches 1.5 V at one time
// constant (V2 = 1.5 / (1 - 1/e) = 2.373).
TEST(OptimizerProgram, ASourceFunctionArgumentIsOptimizedAndApplied) {
  test::TempHome home;
  const char* circuit = "RC step\nV1 IN 0 PULSE(0 1 0 1N 1N 1 2)\nR1 IN OUT 1K\nC1 OUT 0 1U\n"
                        ".TRAN 100U 1M 0 2U\n.PRINT TRAN V(OUT)\n.OPTIONS NUMDGT=10\n.END\n";
  std::ofstream(home.path() / "step.optimize", std::ios::binary)
      << "[Optimize]\r\nFormat=8\r\n\r\n[Optimize]\r\nAnalysis=Transient\r\nFind[0]=V1(pulse.v2)\r\n"
         "Low[0]=0.5\r\nHigh[0]=5\r\nThat[0]=Equates\r\nFunction[0]=Y_LEVEL(V(OUT),1,1,1M)\r\nTo[0]=1.5\r\n"
         "Method=Standard_Powell\r\nUpdate_Plot=False\r\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "step.ckt", circuit, "/T /OPT");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(run.output, found, std::regex("Find V1\\(pulse.v2\\) = ([-0-9.e+]+)"))) << run.output;
  const double expected = 1.5 / (1.0 - std::exp(-1.0));
  EXPECT_NEAR(std::stod(found[1].str()), expected, 0.01 * expected);
  EXPECT_NE(run.output.find("Applied 1 value to the circuit"), std::string::npos) << run.output;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR(rows.back()[0], 1e-3, 1e-9);
  EXPECT_NEAR(rows.back()[1], 1.5, 0.01 * 1.5);
}

// A schematic is optimizer input too: the trials step R1 of the example schematic (1 V
// battery into R1 and 100 nF) until V(OUT) crosses 0.5 V at 200 us, R1 = 200 us /
// (100 nF ln 2), and the result goes into R1's VALUE.
TEST(OptimizerProgram, ASchematicIsOptimizedThroughItsParts) {
  test::TempHome home;
  const std::filesystem::path example =
      test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir";
  const std::filesystem::path circuit = home.path() / "rc.cir";
  std::filesystem::copy_file(example, circuit);
  std::ofstream(home.path() / "rc.optimize", std::ios::binary)
      << "[Optimize]\r\nFormat=8\r\n\r\n[Optimize]\r\nAnalysis=Transient\r\nFind[0]=R1\r\nLow[0]=100\r\n"
         "High[0]=10K\r\nThat[0]=Equates\r\nFunction[0]=X_LEVEL(V(OUT),1,1,0.5)\r\nTo[0]=200U\r\n"
         "Method=Standard_Powell\r\nUpdate_Plot=False\r\n";
  const std::string before = test::ReadFileText(circuit);
  const test::ProgramRun run = test::RunProgramWith("\"" + circuit.string() + "\" /T /OPT", home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(run.output, found, std::regex("Find R1 = ([-0-9.e+]+)"))) << run.output;
  const double expected = 200e-6 / (100e-9 * std::log(2.0));
  EXPECT_NEAR(std::stod(found[1].str()), expected, 1e-3 * expected);
  // Applied to R1's VALUE: the analysis that follows crosses 0.5 V at 200 us (three digits
  // printed), and the schematic file is not changed.
  EXPECT_NE(run.output.find("Applied 1 value to the circuit"), std::string::npos) << run.output;
  bool seen = false;
  for (const std::vector<double>& row : test::ValueTableRows(run.output)) {
    if (row.size() == 2 && std::fabs(row[0] - 200.0) < 1e-9) {  // microseconds
      EXPECT_NEAR(row[1], 0.5, 1e-3);
      seen = true;
    }
  }
  EXPECT_TRUE(seen) << run.output;
  EXPECT_EQ(test::ReadFileText(circuit), before);
}

// A target no value can reach drives the search against its bounds: the result applied
// still lies within Low .. High (it once came out as -47530.5 ohm).
TEST(OptimizerProgram, AnUnreachableTargetLeavesTheResultWithinItsBounds) {
  test::TempHome home;
  std::string setup = test::kOptimizerSetup;
  setup.replace(setup.find("-3.0102999566"), 13, "1E20");
  std::ofstream(home.path() / "rc.optimize", std::ios::binary) << setup;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "rc.ckt", test::kOptimizerRcLowPass, "/A /OPT");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(run.output, found, std::regex("Find R1 = ([-0-9.e+]+)"))) << run.output << run.messages;
  const double r = std::stod(found[1].str());
  EXPECT_GE(r, 100.0);
  EXPECT_LE(r, 10e3);
}

TEST(OptimizerProgram, AMissingSetUpIsAnErrorAndNothingRuns) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "rc.ckt", test::kOptimizerRcLowPass, "/A /OPT");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Can't read the optimizer set-up"), std::string::npos) << run.messages;
  EXPECT_TRUE(test::ValueTableRows(run.output).empty());
}

// In a batch list "/OPT" optimizes before the line's analysis; the result lines go into the
// report, and a circuit without a set-up is a run with errors whose analysis is skipped.
TEST(OptimizerProgram, ABatchLineOptimizesAndReportsTheResult) {
  test::TempHome home;
  std::ofstream(home.path() / "rc.ckt", std::ios::binary) << test::kOptimizerRcLowPass;
  std::ofstream(home.path() / "rc.optimize", std::ios::binary) << test::kOptimizerSetup;
  std::ofstream(home.path() / "plain.ckt", std::ios::binary) << test::kOptimizerRcLowPass;
  std::ofstream(home.path() / "runs.lst", std::ios::binary) << "rc.ckt /A /OPT\nplain.ckt /A /OPT\n";
  const test::ProgramRun run = test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\"", home.path());
  EXPECT_EQ(run.exitStatus, 1) << run.messages;  // plain.ckt has no set-up
  const std::string report = test::BatchReportText(home.path(), "runs");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(report, found, std::regex("\tFind R1 = ([-0-9.e+]+)"))) << report;
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(std::stod(found[1].str()), closedForm, 0.01 * closedForm);
  EXPECT_NE(report.find("Can't read the optimizer set-up"), std::string::npos) << report;
  EXPECT_NE(report.find("Total runs with Error/Warnings 1"), std::string::npos) << report;
}

}  // namespace
}  // namespace qv
