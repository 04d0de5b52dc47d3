// The program's start-up without windows, run as a user runs it: the settings file is
// read, bounded and written back at the end; /DEBUG keeps the start-up log; a command line
// that needs a window or holds an unknown switch says so and leaves the settings alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const char kHeadlessCircuit[] =
    "divider\nV1 1 0 DC 2\nR1 1 2 1K\nR2 2 0 1K\n.TRAN 1U 4U\n.PRINT TRAN V(2)\n.OPTIONS NUMDGT=6\n.END\n";

// GoogleTest builds a new fixture object for each test, so home is constructed anew and no
// settings or log pass from one test to the next. Settings file, circuit and log all sit directly
// in that folder.
class HeadlessProgramTest : public ::testing::Test {
 protected:
  fs::path Settings() const { return home.path() / "qvlt.dat"; }
  // The temporary stream closes at the end of its statement, so the whole circuit is on disk
  // before the path reaches the program. A repeated call rewrites the same file.
  fs::path Circuit() {
    const fs::path path = home.path() / "divider.ckt";
    std::ofstream(path, std::ios::binary) << kHeadlessCircuit;
    return path;
  }
  test::TempHome home;
};

TEST_F(HeadlessProgramTest, SettingsAreReadBoundedAndWrittenBackInTheUserFolder) {
  // Each entry exercises one rule of the round trip: values out of range (WIDTH, GMIN), lower case
  // (gear, [palettes]), a style with only some fields, and a section that must survive unchanged.
  std::ofstream(Settings(), std::ios::binary)
      << "[main]\r\nFileType=QVLT.DAT\r\nVersion=8.00\r\n[Global Settings]\r\nWIDTH=5000\r\nGMIN=0\r\nMETHOD=gear\r\n"
      << "[palettes]\r\nPALETTE_20=255\r\n[Preferences]\r\nSound=No\r\n"
      << "[Master Style]\r\nStyle=StyleName=\"Mine\",Height=-9\r\n[Component Files]\r\nKept=1\r\n";
  const test::ProgramRun run = test::RunProgram(Circuit(), "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR(rows.back()[1], 1.0, 1e-9);
  const std::string saved = test::ReadFileText(Settings());
  // 5000 comes back as the upper bound 1000, and below a GMIN of 0 is raised to 1e-20.
  EXPECT_NE(saved.find("WIDTH=1000\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("GMIN=1e-20\r\n"), std::string::npos);
  EXPECT_NE(saved.find("METHOD=GEAR\r\n"), std::string::npos);
  // The heading returns capitalised and the list starts at entry 0, though the input gave only
  // entry 20.
  EXPECT_NE(saved.find("[Palettes]\r\nPALETTE_0=0\r\n"), std::string::npos);
  EXPECT_NE(saved.find("PALETTE_20=255\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Sound=No\r\n"), std::string::npos);
  // Name and height are kept as given; the fields missing from the input are filled in.
  EXPECT_NE(saved.find("[Master Style]\r\nStyle=StyleName=\"Mine\",Height=-9,FStyle=0,Color=0,Name=\"Arial\"\r\n"),
            std::string::npos) << saved;
  EXPECT_NE(saved.find("[Component Files]\r\nKept=1\r\n"), std::string::npos) << "a section kept as read";
  // The input has no [Probe] section, so this one comes from defaults.
  EXPECT_NE(saved.find("[Probe]\r\nTransient Trace=Many\r\n"), std::string::npos) << saved;
  // Nothing was written next to the circuit but its own files.
  EXPECT_FALSE(fs::exists(fs::path(QV_PROGRAM_PATH).parent_path() / "qvlt.dat"));
}

TEST_F(HeadlessProgramTest, UnknownSwitchIsFatalAndKeepsTheSettings) {
  std::ofstream(Settings(), std::ios::binary) << "[Main]\r\nFileType=QVLT.DAT\r\n";
  const test::ProgramRun run = test::RunProgram(Circuit(), "/T /BOGUS");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Error in command line '/BOGUS'."), std::string::npos) << run.messages;
  // Comparing the whole text catches any write-back, since even a single added default would
  // change it.
  EXPECT_EQ(test::ReadFileText(Settings()), "[Main]\r\nFileType=QVLT.DAT\r\n");
}

TEST_F(HeadlessProgramTest, ACommandLineThatNeedsAWindowSaysSo) {
  const test::ProgramRun run = test::RunProgram(Circuit(), "");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.messages.find("needs the main window, which needs a display"), std::string::npos) << run.messages;
  // Here a switch is given but no circuit; the explanation is looked for in the output, not in the
  // messages.
  const test::ProgramRun alone = test::RunProgramWith("/T", home.path());
  EXPECT_EQ(alone.exitStatus, 2);
  EXPECT_NE(alone.output.find("Without one there is no main window"), std::string::npos);
}

TEST_F(HeadlessProgramTest, DebugWritesTheStartupLog) {
  const fs::path log = home.path() / "Verbose.Doc";
  // This run without /DEBUG must come first, as the log's absence proves nothing once a /DEBUG run
  // has written it.
  ASSERT_EQ(test::RunProgram(Circuit(), "/T").exitStatus, 0);
  EXPECT_FALSE(fs::exists(log));
  ASSERT_EQ(test::RunProgram(Circuit(), "/T /DEBUG").exitStatus, 0);
  const std::string text = test::ReadFileText(log);
  EXPECT_EQ(text.find("Verbose.Doc\r\nDate:"), 0u) << text;
  EXPECT_NE(text.find("Load " + Settings().string() + ".\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Finished Loading " + Settings().string() + "."), std::string::npos);
  // A second run replaces the log.
  ASSERT_EQ(test::RunProgram(Circuit(), "/debug /T").exitStatus, 0);
  EXPECT_EQ(test::ReadFileText(log).find("Verbose.Doc"), 0u);
  // Searching from position 1 skips the heading at 0, so a log appended to the old one would show
  // a second heading here.
  EXPECT_EQ(test::ReadFileText(log).find("Verbose.Doc", 1), std::string::npos);
}

}  // namespace
}  // namespace qv
