// The IBIS translation through the program: a batch list naming an .ibs file makes the
// program read and check it into the check log $IBIS$.TMP of the user's data folder (Show
// Warnings is off in a batch run) and write its golden waveform check file beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_home.h"
#include "tests/support/file_bytes.h"

namespace qv::test {
namespace {

int RunProgram(const std::string& arguments) {
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"" + std::string(QV_PROGRAM_PATH) + "\" " + arguments + " > /dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(IbisProgram, BatchListEntryWritesTheCheckLog) {
  TempHome home;
  const std::filesystem::path data = TestDataDir() / "ibis";
  struct Case {
    const char* file;
    const char* log;
  };
  const Case cases[] = {
      {"public/ibis_v2_1.ibs", "public/ibis_v2_1.nowarn.log"},
      {"own/clean_v32.ibs", "own/clean_v32.log"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path copy = home.path() / std::filesystem::path(c.file).filename();
    std::filesystem::copy_file(data / c.file, copy, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(home.path() / "runs.lst") << copy.filename().string() << "\n";
    EXPECT_EQ(RunProgram("\"@" + (home.path() / "runs.lst").string() + "\""), 0) << c.file;
    EXPECT_EQ(test::ReadBytes(home.path() / "data" / "$IBIS$.TMP"), test::ReadBytes(data / c.log)) << c.file;
    std::filesystem::path lib = copy;
    lib.replace_extension(".lib");
    const std::string models = test::ReadBytes(lib);
    EXPECT_NE(models.find("*** TEST CIRCUIT FOR DRIVING THE BUFFER.\n"), std::string::npos) << c.file;
    EXPECT_EQ(models.substr(models.size() < 5 ? 0 : models.size() - 5), ".END\n") << c.file;
  }
}

TEST(IbisProgram, BatchListEntrySolvesTheSwitchingCoefficients) {
  TempHome home;
  std::filesystem::copy_file(TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "buffer.ibs");
  std::ofstream(home.path() / "runs.lst") << "buffer.ibs\n";
  EXPECT_EQ(RunProgram("\"@" + (home.path() / "runs.lst").string() + "\""), 0);
  const std::string models = test::ReadBytes(home.path() / "buffer.lib");
  // The solver's runs produced the four coefficient curves of every corner, sampled at a
  // power of ten near the 400 points of a batch run: 10 ps over the 10 ns run.
  for (const char* corner : {"TYP", "MIN", "MAX"})
    for (const char* curve : {"VKUR 10", "VKDR 14", "VKUF 11", "VKDF 15"})
      EXPECT_NE(models.find(std::string(".SUBCKT BUF_") + corner + "VCC_" + curve + " IN EN\n"), std::string::npos)
          << corner << curve;
  EXPECT_NE(models.find("(1e-11,0.00530"), std::string::npos);
  EXPECT_NE(models.find(".SUBCKT BUF_TYPVCC_LOWVFIX IN EN OUT VCC VEE\n"), std::string::npos);
}

// A library of the output's name beside the IBIS file that the translation did not write
// (a user's .MODEL library) is never written over: the line fails naming it.
TEST(IbisProgram, AUsersLibraryOfTheNameIsNotReplaced) {
  TempHome home;
  std::filesystem::copy_file(TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "buffer.ibs");
  const std::string own = "* my models\n.MODEL D1 D(IS=1e-14)\n";
  std::ofstream(home.path() / "buffer.lib", std::ios::binary) << own;
  std::ofstream(home.path() / "runs.lst") << "buffer.ibs\n";
  EXPECT_NE(RunProgram("\"@" + (home.path() / "runs.lst").string() + "\""), 0);
  EXPECT_EQ(test::ReadBytes(home.path() / "buffer.lib"), own);
  std::string report;
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "data"))
    if (entry.path().extension() == ".DOC") report = test::ReadBytes(entry.path());
  EXPECT_NE(report.find((home.path() / "buffer.lib").string() + " is not one the IBIS translation wrote"),
            std::string::npos)
      << report;
  // A file the translation wrote is replaced by the next one.
  std::filesystem::remove(home.path() / "buffer.lib");
  EXPECT_EQ(RunProgram("\"@" + (home.path() / "runs.lst").string() + "\""), 0);
  EXPECT_EQ(RunProgram("\"@" + (home.path() / "runs.lst").string() + "\""), 0);
}

// A model file that cannot be written whole (here past a file-size limit, as on a full
// disk) is a failure naming the model file, not a file of the solver's runs; the earlier
// models stay whole and no temporary file is left.
TEST(IbisProgram, AModelFileThatCannotBeWrittenIsNamedAndLeavesNothing) {
  TempHome home;
  std::filesystem::copy_file(TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "buffer.ibs");
  std::ofstream(home.path() / "runs.lst") << "buffer.ibs\n";
  const std::string list = "\"@" + (home.path() / "runs.lst").string() + "\"";
  ASSERT_EQ(RunProgram(list), 0);
  const std::string before = test::ReadBytes(home.path() / "buffer.lib");
  ASSERT_GT(before.size(), 100000u);  // the limit below cuts it, not the solver's files
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM prlimit --fsize=40000 \"" +
                              std::string(QV_PROGRAM_PATH) + "\" " + list + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_NE(pclose(pipe), 0) << output;
  EXPECT_EQ(test::ReadBytes(home.path() / "buffer.lib"), before);
  std::string report;
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "data")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("$IBIS2$"), std::string::npos) << name;
    EXPECT_NE(entry.path().extension(), ".TNO") << name;
    if (entry.path().extension() == ".DOC") report = test::ReadBytes(entry.path());
  }
  EXPECT_NE(report.find("The file " + (home.path() / "buffer.lib").string() + " could not be written"),
            std::string::npos)
      << report;
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace
}  // namespace qv::test
