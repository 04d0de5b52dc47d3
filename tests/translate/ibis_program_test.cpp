// The IBIS check through the program: a batch list naming an .ibs file makes the program
// read and check it into the check log $IBIS$.TMP of the user's data folder, as the IBIS
// to SPICE translation's load step does (Show Warnings is off in a batch run), and its
// report says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
    EXPECT_EQ(Read(home.path() / "data" / "$IBIS$.TMP"), Read(data / c.log)) << c.file;
    const std::string report = Read(home.path() / "data" / "runs.DOC");
    EXPECT_NE(report.find("'" + copy.string() + "' was read and checked into the check log"), std::string::npos)
        << report;
  }
}

}  // namespace
}  // namespace qv::test
