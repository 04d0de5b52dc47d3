// File > Schematic to Printed Circuit Board... in the program on a real X display: the
// File menu's mnemonics open the dialog on the example schematic, Enter writes the Protel
// netlist and its error file (the example's own components have no packages in the
// program's package library) and opens them in text windows.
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

TEST(PcbOnX, TheFileMenuWritesTheBoardNetlistOfTheExampleSchematic) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+f", "b"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Printed Circuit Board$", 5000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Printed Circuit Board$", {"Return"}));
  const fs::path netlist = home.path() / "rc_schematic.NET";
  std::string text;
  ASSERT_TRUE(test::WaitUntil(10000, [&] {
    text = test::ReadWithoutCarriageReturns(netlist);
    return text.find("\nOUT\n)\n") != std::string::npos;
  })) << text;
  EXPECT_EQ(text, "(\nGND\n)\n(\nnode_1\n)\n(\nOUT\n)\n");
  const std::string errors = test::ReadWithoutCarriageReturns(home.path() / "rc_schematic.ERR");
  for (const char* part : {"'V1'", "'R1'", "'C1'"})
    EXPECT_NE(errors.find(std::string("Warning ") + part + " has no Package"), std::string::npos) << errors;
  EXPECT_TRUE(test::WaitForWindow(display, "Quasivolt .*rc_schematic\\.NET", 5000));
}

}  // namespace
}  // namespace qv
