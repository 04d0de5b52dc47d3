// IMPORT through the program: a column of a numeric output file the program wrote is
// plotted again beside the simulated one and reproduces it to the printed digits; in a
// stepped run each branch takes the table of its own stepped value, and a run whose value
// the file does not have says so.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// A divider under a swept supply: linear, so the value tables' rows (interpolated between
// the sweep's points in both runs) and the imported curve (interpolated between the
// written rows) meet exactly.
std::string CurvesNetlist(const std::string& print, const std::string& step) {
  return "Divider under a swept supply\nVS IN 0 DC 5\nRD IN A 2K\nR2 A 0 3K\n"
         ".OPTIONS NUMDGT=10\n.DC VS 0 5 0.05\n" +
         step + "\n.PRINT DC " + print + "\n.END\n";
}

std::filesystem::path Find(const std::filesystem::path& folder, const std::string& name) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

TEST(ImportedCurves, AWrittenColumnReadsBackToThePrintedDigits) {
  test::TempHome home;
  for (const char* step : {"", ".STEP RD LIST 1k 2k 4k"}) {
    SCOPED_TRACE(step);
    test::ProgramRun run = test::RunProgramOnText(home.path(), "source.ckt", CurvesNetlist("V(A)", step), "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const std::filesystem::path written = Find(home.path(), "source.DNO");
    ASSERT_FALSE(written.empty());
    run = test::RunProgramOnText(home.path(), "again.ckt", CurvesNetlist("V(A) IMPORT(" + written.string() + ",V(A))", step), "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const auto branches = test::Branches(test::ValueTableRows(run.output));
    ASSERT_EQ(branches.size(), std::string(step).empty() ? 1u : 3u);
    for (const auto& rows : branches) {
      ASSERT_GT(rows.size(), 50u);
      for (const auto& row : rows) EXPECT_NEAR(row[2], row[1], 1e-9 * std::max(1.0, std::fabs(row[1]))) << row[0];
    }
    // Each branch took its own table: 5 V over RD = 1k, 2k, 4k and 3k.
    if (!std::string(step).empty()) {
      for (std::size_t b = 0; b < 3; ++b) EXPECT_NEAR(branches[b].back()[2], 5.0 * 3.0 / (3.0 + (1 << b)), 1e-9);
    }
  }
  // A stepped value the file has no table for is named, and nothing is imported.
  const std::filesystem::path written = Find(home.path(), "source.DNO");
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "other.ckt", CurvesNetlist("V(A) IMPORT(" + written.string() + ",V(A))", ".STEP RD LIST 3k"), "/D");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("Couldn't find the table of this run branch"), std::string::npos) << run.messages;
}

// A numeric output written without NUMDGT prints time in ms (its units line says so): the
// import reads the units and reproduces the ramp to the printed digits.
// A DC sweep with a second variable writes one table per value under "VB = value": each
// curve of the importing run takes the table of its own value (the lower node follows VB,
// so every table differs), in a stepped run too.
TEST(ImportedCurves, EachValueOfTheSecondSweepTakesItsOwnTable) {
  test::TempHome home;
  auto netlist = [](const std::string& print, const std::string& step) {
    return "Divider over a second source\nVS IN 0 DC 5\nVB B 0 DC 0\nRD IN A 2K\nR2 A B 3K\n"
           ".OPTIONS NUMDGT=10\n.DC VS 0 5 0.5 VB 0 2 1\n" + step + "\n.PRINT DC " + print + "\n.END\n";
  };
  for (const char* step : {"", ".STEP RD LIST 1k 4k"}) {
    SCOPED_TRACE(step);
    test::ProgramRun run = test::RunProgramOnText(home.path(), "sweeps.ckt", netlist("V(A)", step), "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const std::filesystem::path written = Find(home.path(), "sweeps.DNO");
    ASSERT_FALSE(written.empty());
    run = test::RunProgramOnText(home.path(), "again.ckt", netlist("V(A) IMPORT(" + written.string() + ",V(A))", step),
                                 "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const auto branches = test::Branches(test::ValueTableRows(run.output));
    ASSERT_EQ(branches.size(), std::string(step).empty() ? 3u : 6u);
    for (const auto& rows : branches) {
      ASSERT_GT(rows.size(), 5u);
      for (const auto& row : rows) EXPECT_NEAR(row[2], row[1], 1e-9 * std::max(1.0, std::fabs(row[1]))) << row[0];
    }
    // VB = 2 at VS = 0: 2 V divided by RD and the 3k leg (RD 2k, or 1k in the first case).
    const double rd = std::string(step).empty() ? 2e3 : 1e3;
    EXPECT_NEAR(branches[2].front()[2], 2.0 * rd / (rd + 3e3), 1e-9);
  }
}

TEST(ImportedCurves, ScaledColumnsAreReadWithTheirUnits) {
  test::TempHome home;
  const char* ramp = "Ramp\nV1 IN 0 PWL(0 0 2M 2)\nR1 IN OUT 1K\nR2 OUT 0 3K\n.TRAN 0.1M 2M 0 10U\n.PRINT TRAN V(OUT)\n.END\n";
  test::ProgramRun run = test::RunProgramOnText(home.path(), "ramp.ckt", ramp, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const std::filesystem::path written = Find(home.path(), "ramp.TNO");
  ASSERT_FALSE(written.empty());
  ASSERT_NE(test::ReadFileText(written).find("(m)"), std::string::npos);  // time in ms
  const std::string again = "Ramp again\nV1 IN 0 PWL(0 0 2M 2)\nR1 IN OUT 1K\nR2 OUT 0 3K\n.OPTIONS NUMDGT=10\n"
                            ".TRAN 0.1M 2M 0 10U\n.PRINT TRAN V(OUT) IMPORT(" + written.string() + ",V(OUT))\n.END\n";
  run = test::RunProgramOnText(home.path(), "again.ckt", again, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_GT(rows.size(), 10u);
  for (const auto& row : rows) EXPECT_NEAR(row[2], 0.75 * row[0] * 1e3, 1e-3) << row[0];  // 0.75 V per ms
}

}  // namespace
}  // namespace qv
