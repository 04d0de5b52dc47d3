// Options > Preferences in the program on a real X display, driven by real key events:
// the DC path check switched off and an auto-save interval typed in the sheet are in the
// settings file after OK, the next run of the program on a circuit with floating nodes
// no longer stops on them, and a restarted program keeps both.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"
#include "tests/xvfb/program_on_x.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program run on a netlist from the command line (no window), in the same user folder.
std::string RunOnNetlist(const std::string& display, const fs::path& home, const fs::path& netlist) {
  test::ProgramOnX run(display, home, home / "runtime", {netlist.string(), "/T"});
  run.WaitForExit(30000);
  return run.Output();
}

TEST(PreferencesOnX, TheSheetsChoicesReachTheNextRunAndSurviveARestart) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path settings = home.path() / "qvlt.dat";
  const fs::path floating = home.path() / "floating.ckt";
  std::ofstream(floating, std::ios::binary)
      << "floating\r\nV1 1 0 1\r\nR1 1 0 1K\r\nC1 1 2 1U\r\nR2 2 3 1K\r\n.TRAN 1U 10U\r\n.PRINT TRAN V(1)\r\n";
  {
    test::ExampleOnX example(display, home.path());
    ASSERT_TRUE(example.ready) << example.windows;
    test::PressKeys(display, {"ctrl+shift+p"});
    ASSERT_TRUE(test::WaitForWindow(display, "^Preferences$", 5000));
    // The Options page opens first, its first box focused: "DC Path to Ground Check" is the
    // fifth box of the Analysis group, after the General group's eight boxes and two edits.
    std::vector<std::string> keys(14, "Tab");
    keys.push_back("space");
    // Auto Save is the fifth page: "Automatically Save File Every" and its minutes.
    for (int i = 0; i < 4; ++i) keys.push_back("ctrl+Tab");
    for (const char* k : {"Tab", "Tab", "space", "Tab", "ctrl+a", "7", "Return"}) keys.push_back(k);
    test::PressKeys(display, keys);
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, "^Preferences$").empty(); }));
    std::string saved;
    ASSERT_TRUE(test::WaitUntil(5000, [&] {
      saved = Read(settings);
      return saved.find("AutoSaveMin=7") != std::string::npos;
    })) << saved;
    EXPECT_NE(saved.find("Check DC Path To Ground=No"), std::string::npos);
    EXPECT_NE(saved.find("AutoSaveEvery=Yes"), std::string::npos);
  }
  // The next run: the floating nodes no longer stop it.
  const std::string run = RunOnNetlist(display, home.path(), floating);
  EXPECT_EQ(run.find("no DC path"), std::string::npos) << run;
  // A restarted program reads both back and writes them again after the sheet's Cancel.
  {
    const fs::path runtime = home.path() / "runtime";
    test::ProgramOnX program(display, home.path(), runtime, {});
    ASSERT_TRUE(test::WaitForWindow(display, "^Quasivolt", 20000));
    if (test::WaitForWindow(display, "^Tip of the Day$", 3000)) test::PressKeys(display, {"Escape"});
    fs::remove(settings);
    test::PressKeys(display, {"ctrl+shift+p"});
    ASSERT_TRUE(test::WaitForWindow(display, "^Preferences$", 5000));
    test::PressKeys(display, {"Escape"});
    std::string saved;
    ASSERT_TRUE(test::WaitUntil(5000, [&] {
      saved = Read(settings);
      return !saved.empty();
    }));
    EXPECT_NE(saved.find("AutoSaveMin=7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Check DC Path To Ground=No"), std::string::npos);
  }
}

}  // namespace
}  // namespace qv
