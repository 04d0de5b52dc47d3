// Circuits of one name in different folders: their kept results are their own, kept
// results stored under the older shared name are still read, and two programs running
// them at the same time each print their own table.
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

// A divider whose printed V(2) over the sweep is V1 * ratio.
std::string SharedDivider(const char* lower) {
  return std::string("divider\nV1 1 0 DC 1\nR1 1 2 1K\nR2 2 0 ") + lower +
         "\n.DC V1 0 1 0.0005\n.PRINT DC V(2)\n.OPTIONS NUMDGT=8\n.END\n";
}

class SharedNamesTest : public ::testing::Test {
 protected:
  fs::path Write(const fs::path& relative, const std::string& text) {
    fs::create_directories((home.path() / relative).parent_path());
    std::ofstream(home.path() / relative, std::ios::binary) << text;
    return home.path() / relative;
  }
  test::ProgramRun RunList(const std::string& list, const std::string& switches) {
    Write("runs.lst", list);
    return test::RunProgramWith("\"@" + (home.path() / "runs.lst").string() + "\" " + switches, home.path());
  }
  std::string Report() { return test::BatchReportText(home.path(), "runs"); }

  test::TempHome home;
};

TEST_F(SharedNamesTest, KeptResultsAreThoseOfTheCircuitsOwnPath) {
  Write("a/amp.ckt", SharedDivider("1K"));
  Write("b/amp.ckt", SharedDivider("3K"));
  ASSERT_EQ(RunList("a/amp.ckt /D\n", "/S").exitStatus, 0) << Report();
  ASSERT_EQ(RunList("b/amp.ckt /D\n", "/S").exitStatus, 0) << Report();
  // Keeping b's results left a's alone: a compares clean, and so does b.
  const test::ProgramRun a = RunList("a/amp.ckt /D\n", "/R");
  EXPECT_EQ(a.exitStatus, 0) << Report();
  EXPECT_EQ(Report().find("differ from the saved data"), std::string::npos) << Report();
  EXPECT_EQ(RunList("b/amp.ckt /D\n", "/R").exitStatus, 0) << Report();
}

TEST_F(SharedNamesTest, ResultsKeptUnderTheOlderSharedNameAreStillCompared) {
  Write("a/amp.ckt", SharedDivider("1K"));
  ASSERT_EQ(RunList("a/amp.ckt /D\n", "/S").exitStatus, 0) << Report();
  fs::path own;
  for (const auto& entry : fs::directory_iterator(home.path() / "data"))
    if (entry.path().extension() == ".DSA") own = entry.path();
  ASSERT_FALSE(own.empty());
  fs::rename(own, home.path() / "data" / "amp.DSA");
  EXPECT_EQ(RunList("a/amp.ckt /D\n", "/R").exitStatus, 0) << Report();
  EXPECT_NE(Report().find("Total runs with Error/Warnings 0"), std::string::npos) << Report();

  // A changed circuit still differs from them.
  Write("a/amp.ckt", SharedDivider("2K"));
  EXPECT_EQ(RunList("a/amp.ckt /D\n", "/R").exitStatus, 1);
  EXPECT_NE(Report().find("differ from the saved data"), std::string::npos) << Report();
}

// Both programs start together; each reads back the table it printed.
TEST_F(SharedNamesTest, RunsAtTheSameTimePrintTheirOwnTables) {
  const fs::path a = Write("a/amp.ckt", SharedDivider("1K"));
  const fs::path b = Write("b/amp.ckt", SharedDivider("3K"));
  auto start = [&](const fs::path& circuit, const fs::path& output) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"" + std::string(QV_PROGRAM_PATH) +
                                "\" \"" + circuit.string() + "\" /D > \"" + output.string() + "\" 2>&1";
    return popen(command.c_str(), "r");
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    FILE* first = start(a, home.path() / "a.out");
    FILE* second = start(b, home.path() / "b.out");
    ASSERT_TRUE(first && second);
    const int firstStatus = pclose(first);
    const int secondStatus = pclose(second);
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    const double ratios[] = {0.5, 0.75};
    const fs::path outputs[] = {home.path() / "a.out", home.path() / "b.out"};
    for (int k = 0; k < 2; ++k) {
      const auto rows = test::ValueTableRows(test::ReadFileText(outputs[k]));
      ASSERT_EQ(rows.size(), 2001u) << outputs[k];
      for (const auto& row : rows) ASSERT_NEAR(row[1], row[0] * ratios[k], 1e-6) << outputs[k];
    }
  }
}

}  // namespace
}  // namespace qv
