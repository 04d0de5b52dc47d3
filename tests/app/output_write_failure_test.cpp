// Outputs that cannot be written (a full disk, given here as a file-size limit on the
// program's process): every run names the file it could not write, ends with a non-zero
// status, and shows nothing of a cut or older file as its own output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// 20 001 printed rows and as many kept points: far more than the file-size limit lets
// through.
const char kLongTransient[] =
    "RC low-pass\nV1 1 0 PULSE(0 1 0 1N 1N 1 2)\nR1 1 2 1K\nC1 2 0 1U\n.TRAN 1U 20M 0 1U\n.PRINT TRAN V(2)\n"
    ".OPTIONS NUMDGT=8\n.END\n";
const char kTransfer[] = "divider\nV1 IN 0 DC 1\nR1 IN OUT 1K\nR2 OUT 0 1K\n.TF V(OUT) V1\n.END\n";
const char kSensitivity[] =
    "divider\nV1 IN 0 DC 1\nR1 IN OUT 1K\nR2 OUT 0 1K\n.SENS V(OUT)\n.END\n";

class OutputWriteFailureTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(home.path() / name, std::ios::binary) << text;
    return home.path() / name;
  }
  // The program under a limit on the size of every file it writes. Its standard output
  // and error share one pipe (a pipe has no size limit; a file for the messages would).
  test::ProgramRun RunLimited(const std::string& arguments, long bytes) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM prlimit --fsize=" +
                                std::to_string(bytes) + " \"" + std::string(QV_PROGRAM_PATH) + "\" " + arguments +
                                " 2>&1";
    test::ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.messages = run.output;
    return run;
  }
  static bool NamesUnwrittenFile(const test::ProgramRun& run, const std::string& fileName) {
    return run.messages.find("could not be written") != std::string::npos &&
           run.messages.find(fileName) != std::string::npos;
  }

  test::TempHome home;
};

TEST_F(OutputWriteFailureTest, TransientOnFullDiskNamesTheFileAndShowsNoCutTable) {
  const fs::path circuit = Write("rc.ckt", kLongTransient);
  // A whole run first: its output must not pass for the failed run's.
  const test::ProgramRun whole = test::RunProgram(circuit, "/T");
  ASSERT_EQ(whole.exitStatus, 0) << whole.messages;
  ASSERT_GT(test::ValueTableRows(whole.output).size(), 20000u);

  const test::ProgramRun cut = RunLimited("\"" + circuit.string() + "\" /T", 64 * 1024);
  EXPECT_NE(cut.exitStatus, 0);
  EXPECT_TRUE(NamesUnwrittenFile(cut, "rc.TNO")) << cut.messages;
  EXPECT_TRUE(test::ValueTableRows(cut.output).empty()) << cut.output.substr(0, 2000);
}

TEST_F(OutputWriteFailureTest, CalculationsOnFullDiskNameTheFileAndPrintNothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* analysisSwitch;
    const char* heading;
  };
  const Case cases[] = {{"tf.ckt", kTransfer, "/TF", "Transfer Function"},
                        {"sens.ckt", kSensitivity, "/SENS", "Sensitivity"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysisSwitch);
    const fs::path circuit = Write(c.name, c.text);
    const test::ProgramRun whole = test::RunProgram(circuit, c.analysisSwitch);
    ASSERT_EQ(whole.exitStatus, 0) << whole.messages;
    ASSERT_NE(whole.output.find(c.heading), std::string::npos);

    const test::ProgramRun cut = RunLimited("\"" + circuit.string() + "\" " + c.analysisSwitch, 40);
    EXPECT_NE(cut.exitStatus, 0);
    EXPECT_NE(cut.messages.find("could not be written"), std::string::npos) << cut.messages;
    EXPECT_EQ(cut.output.find(c.heading), std::string::npos) << cut.output;
  }
}

TEST_F(OutputWriteFailureTest, KeptResultsOnFullDiskAreAnErrorNamingTheirFile) {
  Write("rc.ckt", kLongTransient);
  Write("runs.lst", "rc.ckt /T\n");
  const std::string list = "\"@" + (home.path() / "runs.lst").string() + "\" /S";
  const test::ProgramRun run = RunLimited(list, 64 * 1024);
  EXPECT_EQ(run.exitStatus, 1);
  const std::string report = test::BatchReportText(home.path(), "runs");
  EXPECT_TRUE(std::regex_search(report, std::regex(R"(rc_[0-9a-f]{8}\.TSA could not be written)"))) << report;
  for (const auto& entry : fs::directory_iterator(home.path() / "data"))
    EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos) << entry.path();
}

// A data folder that cannot be made (a file stands in its place): the run says once which
// file it could not write and why, and nothing more.
TEST_F(OutputWriteFailureTest, AnOutputThatCannotBeCreatedIsReportedOnce) {
  const fs::path circuit = Write("rc.ckt", kTransfer);
  Write("data", "not a folder");
  const test::ProgramRun run = test::RunProgram(circuit, "/T");
  EXPECT_EQ(run.exitStatus, 1);
  std::size_t reports = 0;
  for (std::size_t at = 0; (at = run.messages.find("could not be written", at)) != std::string::npos; ++at) ++reports;
  EXPECT_EQ(reports, 1u) << run.messages;
  EXPECT_NE(run.messages.find("rc.TNO"), std::string::npos) << run.messages;
  // The cause is part of that one message, never a line of its own.
  std::size_t causeLines = 0;
  for (std::size_t at = 0; (at = run.messages.find("Not a directory", at)) != std::string::npos; ++at) ++causeLines;
  EXPECT_EQ(causeLines, 1u) << run.messages;
}

// Each run writes a row into the report; the rows outgrow the limit, the run outputs
// (one DC point each) stay within it.
TEST_F(OutputWriteFailureTest, ABatchReportCutByAFullDiskIsAFailure) {
  Write("dot.ckt", "one point\nV1 1 0 DC 1\nR1 1 0 1K\n.DC V1 1 1 1\n.PRINT DC V(1)\n.END\n");
  std::string list;
  for (int i = 0; i < 80; ++i) list += "dot.ckt /D\n";
  Write("runs.lst", list);
  const test::ProgramRun whole = test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\"", home.path());
  ASSERT_EQ(whole.exitStatus, 0) << whole.messages;
  ASSERT_GT(fs::file_size(test::BatchReportFile(home.path(), "runs")), 6000u);
  ASSERT_LT(fs::file_size(home.path() / "data" / "dot.DNO"), 3000u);

  const test::ProgramRun cut = RunLimited("\"@" + (home.path() / "runs.lst").string() + "\"", 4000);
  EXPECT_EQ(cut.exitStatus, 1);
  EXPECT_TRUE(NamesUnwrittenFile(cut, test::BatchReportFile(home.path(), "runs").filename().string())) << cut.messages;
}

}  // namespace
}  // namespace qv
