// A schematic part whose component no library holds: the circuit still opens (the part
// shows it was not found), but a run refuses it instead of simulating the circuit without
// it, from the command line and in a batch list alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The shipped RC schematic with its battery's component renamed to one no library has.
fs::path CircuitWithoutBattery(const fs::path& folder) {
  std::string text = test::ReadFileText(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir");
  // The part's own [Comp] section names the component (the [compdef] keeps its name).
  const std::size_t part = text.find("[Comp]\r\nName=QV Battery") != std::string::npos
                               ? text.find("[Comp]\r\nName=QV Battery")
                               : text.find("[Comp]\nName=QV Battery");
  EXPECT_NE(part, std::string::npos);
  const std::size_t name = text.find("QV Battery", part);
  text.replace(name, std::string("QV Battery").size(), "NoSuchBattery");
  const fs::path path = folder / "nobattery.cir";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(MissingComponentProgram, TheCommandLineRunFailsWithoutATable) {
  test::TempHome home;
  const fs::path circuit = CircuitWithoutBattery(home.path());
  const test::ProgramRun run = test::RunProgram(circuit, "/T");
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  EXPECT_NE(run.messages.find("Component(s) not found."), std::string::npos) << run.messages;
  EXPECT_NE(run.messages.find("'NoSuchBattery'"), std::string::npos) << run.messages;
  EXPECT_NE(run.messages.find("V1"), std::string::npos) << run.messages;  // the part
  EXPECT_TRUE(test::ValueTableRows(run.output).empty()) << run.output;
  EXPECT_FALSE(fs::exists(home.path() / "data" / "nobattery.TNO"));
}

TEST(MissingComponentProgram, ABatchLineCountsItAsARunWithErrors) {
  test::TempHome home;
  CircuitWithoutBattery(home.path());
  std::ofstream(home.path() / "runs.lst") << "nobattery.cir /T\nmissing.ckt /T\n";
  const test::ProgramRun run = test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\"", home.path());
  EXPECT_EQ(run.exitStatus, 1) << run.messages;
  const std::string report = test::BatchReportText(home.path(), "runs");
  EXPECT_NE(report.find("'NoSuchBattery'"), std::string::npos) << report;
  // The schematic's run and the line whose circuit does not exist both failed.
  EXPECT_NE(report.find("Total runs with Error/Warnings 2"), std::string::npos) << report;
}

}  // namespace
}  // namespace qv
