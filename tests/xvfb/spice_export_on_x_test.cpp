// File > Schematic to SPICE Text File... in the program on a real X display: the File
// menu's keys open the dialog on the example schematic and Enter writes the SPICE
// text beside it, which then opens in a SPICE text window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"
#include "tests/xvfb/program_on_x.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(SpiceExportOnX, TheFileMenuWritesTheExampleAsSpiceText) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  // "x" is also Exit's letter: it selects the first of the two items, Enter runs it.
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+f", "x", "Return"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Translate to SPICE$", 5000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Translate to SPICE$", {"Return"}));
  const fs::path written = home.path() / "rc_schematic.CKT";
  std::string text;
  ASSERT_TRUE(test::WaitUntil(10000, [&] {
    text = test::ReadWithoutCarriageReturns(written);
    return text.find(";$SpiceType=") != std::string::npos;
  })) << text;
  for (const char* line : {"\nR1 1 OUT 1K\n", "\nC1 OUT 0 100N\n", "\nV1 1 0 1\n", "\n.END\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_TRUE(test::WaitForWindow(display, "Quasivolt .*rc_schematic\\.CKT", 5000));
}

}  // namespace
}  // namespace qv
