// Options > Preferences in the program on a real X display, driven by real key events:
// the DC path check switched off and a warning time typed in the sheet are in the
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
#include "tests/support/file_bytes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The program run on a netlist from the command line (no window), in the same user
// folder: its exit status and what it printed.
std::pair<int, std::string> RunOnNetlist(const std::string& display, const fs::path& home, const fs::path& netlist) {
  test::ProgramOnX run(display, home, home / "runtime", {netlist.string(), "/T"});
  const int status = run.WaitForExit(30000);
  return {status, run.Output()};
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
  fs::create_directories(home.path() / "runtime");
  fs::permissions(home.path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  // With the check on (the default) the floating nodes stop the run.
  EXPECT_NE(RunOnNetlist(display, home.path(), floating).first, 0);
  {
    test::ExampleOnX example(display, home.path());
    ASSERT_TRUE(example.ready) << example.windows;
    ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+shift+p"}));
    ASSERT_TRUE(test::WaitForWindow(display, "^Preferences$", 5000));
    // The Options page opens first, its first box focused: "Warning Time" follows the
    // General group's eight boxes and "File List Size"; "DC Path to Ground Check" is the
    // fifth box of the Analysis group.
    std::vector<std::string> keys(9, "Tab");
    for (const char* k : {"ctrl+a", "1", "2", "Tab", "Tab", "Tab", "Tab", "Tab", "space", "Return"}) keys.push_back(k);
    ASSERT_TRUE(test::PressKeysTo(display, "^Preferences$", keys));
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, "^Preferences$").empty(); }));
    std::string saved;
    ASSERT_TRUE(test::WaitUntil(5000, [&] {
      saved = test::ReadBytes(settings);
      return saved.find("Warning Time=12") != std::string::npos;
    })) << saved;
    EXPECT_NE(saved.find("Check DC Path To Ground=No"), std::string::npos);
  }
  // The next run: the floating nodes no longer stop it.
  const auto [status, output] = RunOnNetlist(display, home.path(), floating);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("V(1)"), std::string::npos) << output;
  // A restarted program reads both back and writes them again after the sheet's Cancel.
  {
    test::ExampleOnX example(display, home.path());
    ASSERT_TRUE(example.ready) << example.windows;
    fs::remove(settings);
    ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+shift+p"}));
    ASSERT_TRUE(test::WaitForWindow(display, "^Preferences$", 5000));
    ASSERT_TRUE(test::PressKeysTo(display, "^Preferences$", {"Escape"}));
    std::string saved;
    ASSERT_TRUE(test::WaitUntil(5000, [&] {
      saved = test::ReadBytes(settings);
      return !saved.empty();
    }));
    EXPECT_NE(saved.find("Warning Time=12"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Check DC Path To Ground=No"), std::string::npos);
  }
}

}  // namespace
}  // namespace qv
