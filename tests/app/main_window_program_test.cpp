// The program's main window through the program itself: started on Qt's offscreen
// platform with a circuit, it comes up, goes idle and ends cleanly, writing its settings
// into the user folder only; without a display and without a batch list it says that the
// main window needs one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(MainWindowProgram, WithoutADisplayItSaysSo) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramWith("", home.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("Without one there is no main window"), std::string::npos) << run.output;
}

#ifdef QV_WITH_WINDOWS
TEST(MainWindowProgram, StartsToAnIdleMainWindowAndEnds) {
  test::TempHome home;
  const fs::path circuit = home.path() / "rc.ckt";
  std::ofstream(circuit, std::ios::binary) << "RC\r\nR1 1 0 1K\r\nV1 1 0 1\r\n.END\r\n";
  const test::ProgramRun run = test::RunProgramWith("\"" + circuit.string() + "\" --exit-when-idle", home.path());
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_EQ(run.messages, "");
  EXPECT_NE(run.output.find("Quasivolt"), std::string::npos);
  EXPECT_TRUE(fs::exists(home.path() / "qvlt.dat")) << "the main window's end saves the settings";
  EXPECT_EQ(test::ReadFileText(circuit), "RC\r\nR1 1 0 1K\r\nV1 1 0 1\r\n.END\r\n");
}

// The Help menu opens the program's help pages from its data folder: the built program
// finds them there, the contents page linking the part kinds, statements and dialogs.
TEST(MainWindowProgram, TheHelpPagesAreBesideTheProgramsData) {
  const fs::path program(QV_PROGRAM_PATH);
  const fs::path help = program.parent_path().parent_path() / "share" / "quasivolt" / "help";
  const std::string contents = test::ReadFileText(help / "index.html");
  EXPECT_NE(contents.find("Quasivolt Help"), std::string::npos) << help;
  for (const char* page : {"parts.html", "statements.html", "dialogs.html", "program.html"}) {
    EXPECT_NE(contents.find(page), std::string::npos) << page;
    EXPECT_TRUE(fs::exists(help / page)) << page;
  }
}

TEST(MainWindowProgram, DebugKeepsAStartUpLogOfTheWindowsSteps) {
  test::TempHome home;
  const fs::path circuit = home.path() / "rc.ckt";
  std::ofstream(circuit, std::ios::binary) << "RC\r\nR1 1 0 1K\r\nV1 1 0 1\r\n.END\r\n";
  const test::ProgramRun run =
      test::RunProgramWith("\"" + circuit.string() + "\" /DEBUG --exit-when-idle", home.path());
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  const std::string log = test::ReadFileText(home.path() / "Verbose.Doc");
  EXPECT_EQ(log.rfind("Verbose.Doc", 0), 0u) << log;
  const std::size_t ini = log.find("Load ini file.");
  ASSERT_NE(ini, std::string::npos) << log;
  EXPECT_NE(log.find("Finished ini file load.", ini), std::string::npos) << log;
  EXPECT_LT(log.find("Finished Loading "), ini) << "the settings come first";
}
#endif

}  // namespace
}  // namespace qv
