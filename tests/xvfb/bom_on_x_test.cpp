// File > Bill of Materials... in the program on a real X display: Ctrl+Shift+B on the
// example schematic opens the dialog, Enter writes the report and opens it in a text window.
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

TEST(BomOnX, CtrlShiftBWritesTheReportOfTheExampleSchematic) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path runtime = home.path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", circuit);
  test::ProgramOnX program(display, home.path(), runtime, {circuit.string()});
  ASSERT_TRUE(program.Started());
  // The circuit's own component definitions are offered for import first: accept them.
  ASSERT_TRUE(test::WaitForWindow(display, "^Quasivolt", 20000));
  for (int i = 0; i < 3 && !test::WaitForWindow(display, "Quasivolt .*rc_schematic", 3000); ++i) {
    if (!test::WindowsNamed(display, "^Tip of the Day$").empty()) test::PressKeys(display, {"Escape"});
    else test::PressKeys(display, {"Return"});
  }
  ASSERT_TRUE(test::WaitForWindow(display, "Quasivolt .*rc_schematic", 3000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  if (test::WaitForWindow(display, "^Tip of the Day$", 3000)) test::PressKeys(display, {"Escape"});
  test::PressKeys(display, {"ctrl+shift+b"});
  ASSERT_TRUE(test::WaitForWindow(display, "^Bill Of Materials$", 5000));
  test::PressKeys(display, {"Return"});
  const fs::path report = home.path() / "rc_schematic.bom";
  std::string text;
  ASSERT_TRUE(test::WaitUntil(10000, [&] {
    std::ifstream in(report, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
    std::erase(text, '\r');
    return text.find("\nTotal ") != std::string::npos;
  })) << text;
  EXPECT_EQ(text.rfind("Bill of Materials\nrc_schematic.cir ", 0), 0u) << text;
  for (const char* part : {" R1", " C1", " V1"}) EXPECT_NE(text.find(part), std::string::npos) << text;
  EXPECT_TRUE(test::WaitForWindow(display, "Quasivolt .*rc_schematic\\.bom", 5000));
}

}  // namespace
}  // namespace qv
