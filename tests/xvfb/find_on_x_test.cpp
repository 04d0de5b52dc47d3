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

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FindOnX, CtrlFFindsThePartThatCtrlXThenCuts) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path runtime = home.path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path circuit = home.path() / "rc_schematic.cir";
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", circuit);
  const std::string before = Read(circuit);
  ASSERT_NE(before.find("PART,C1"), std::string::npos);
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
  test::PressKeys(display, {"ctrl+f"});
  ASSERT_TRUE(test::WaitForWindow(display, "^Find$", 5000));
  // With no history the dialog searches everything: the name typed, Enter searches (the
  // part's name is one of its attribute texts), Esc closes.
  test::PressKeys(display, {"C", "1", "Return", "Escape"});
  ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, "^Find$").empty(); }));
  test::PressKeys(display, {"ctrl+x", "ctrl+s"});
  std::string after;
  ASSERT_TRUE(test::WaitUntil(10000, [&] {
    after = Read(circuit);
    return after != before && !after.empty();
  }));
  EXPECT_EQ(after.find("PART,C1"), std::string::npos) << "Find selected C1 and Ctrl+X cut it";
  for (const char* kept : {"PART,R1", "PART,V1"}) EXPECT_NE(after.find(kept), std::string::npos) << kept;
}

}  // namespace
}  // namespace qv
