// Edit > Find on a schematic in the program on a real X display: Ctrl+F opens the Find
// dialog, the typed part name and Enter select the part, Esc closes the dialog, Ctrl+X
// cuts what Find selected and Ctrl+S saves: the saved circuit has lost that part only.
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

TEST(FindOnX, CtrlFFindsThePartThatCtrlXThenCuts) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  const fs::path& circuit = example.circuit;
  const std::string before = test::ReadBytes(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
  ASSERT_NE(before.find("PART,C1"), std::string::npos);
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+f"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Find$", 5000));
  // With no history the dialog searches everything: the name typed, Enter searches (the
  // part's name is one of its attribute texts), Esc closes.
  ASSERT_TRUE(test::PressKeysTo(display, "^Find$", {"C", "1", "Return", "Escape"}));
  ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, "^Find$").empty(); }));
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+x", "ctrl+s"}));
  std::string after;
  ASSERT_TRUE(test::WaitUntil(10000, [&] {
    after = test::ReadBytes(circuit);
    return after != before && !after.empty();
  }));
  EXPECT_EQ(after.find("PART,C1"), std::string::npos) << "Find selected C1 and Ctrl+X cut it";
  for (const char* kept : {"PART,R1", "PART,V1"}) EXPECT_NE(after.find(kept), std::string::npos) << kept;
}

}  // namespace
}  // namespace qv
