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
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+shift+b"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Bill Of Materials$", 5000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Bill Of Materials$", {"Return"}));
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
