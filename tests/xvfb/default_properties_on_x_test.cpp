// Options > Default Properties For New Circuits in the program on a real X display, driven
// by real key events: a text style chosen for the schematic text area is in the settings
// file after OK, a restarted program holds it as its default (its OK writes it again),
// and Escape in the sheet leaves the settings file as it was.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"
#include "tests/xvfb/program_on_x.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The "Circuit Text Area" line of the settings file's preferences.
std::string TextAreaLineOf(const fs::path& settings) {
  const std::string text = test::ReadBytes(settings);
  const std::size_t at = text.find("\nCircuit Text Area=");
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(DefaultPropertiesOnX, AStyleChosenForNewSchematicsIsSavedAndHeldAfterARestart) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path settings = home.path() / "qvlt.dat";
  fs::create_directories(home.path() / "runtime");
  fs::permissions(home.path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  const char* const kTitle = "^Default Properties For New Circuits$";
  {
    test::ExampleOnX example(display, home.path());
    ASSERT_TRUE(example.ready) << example.windows;
    // Escape leaves the file as it was.
    ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+F10"}));
    ASSERT_TRUE(test::WaitForWindow(display, kTitle, 5000));
    ASSERT_TRUE(test::PressKeysTo(display, kTitle, {"Escape"}));
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, kTitle).empty(); }));
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return !TextAreaLineOf(settings).empty(); }));
    const std::string before = test::ReadBytes(settings);
    ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+F10"}));
    ASSERT_TRUE(test::WaitForWindow(display, kTitle, 5000));
    // The text area is the first row; alt+x reaches the text style list, "H" is "Hot".
    ASSERT_TRUE(test::PressKeysTo(display, kTitle, {"alt+x", "H", "Escape"}));
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, kTitle).empty(); }));
    EXPECT_EQ(test::ReadBytes(settings), before);
    // The same with OK.
    ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+F10"}));
    ASSERT_TRUE(test::WaitForWindow(display, kTitle, 5000));
    ASSERT_TRUE(test::PressKeysTo(display, kTitle, {"alt+x", "H", "Return"}));
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, kTitle).empty(); }));
    std::string line;
    ASSERT_TRUE(test::WaitUntil(5000, [&] {
      line = TextAreaLineOf(settings);
      return line.find("Color=9,") != std::string::npos;
    })) << line;
    EXPECT_NE(line.find("Garamond"), std::string::npos) << line;
  }
  // Restarted: the sheet's OK writes the defaults the program holds, the style among them.
  {
    test::ExampleOnX example(display, home.path());
    ASSERT_TRUE(example.ready) << example.windows;
    fs::remove(settings);
    ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+F10"}));
    ASSERT_TRUE(test::WaitForWindow(display, kTitle, 5000));
    // The style list shows the text area's style; Return is the sheet's OK.
    ASSERT_TRUE(test::PressKeysTo(display, kTitle, {"alt+x", "Return"}));
    std::string line;
    ASSERT_TRUE(test::WaitUntil(5000, [&] {
      line = TextAreaLineOf(settings);
      return !line.empty();
    }));
    EXPECT_NE(line.find("Color=9,"), std::string::npos) << line;
    EXPECT_NE(line.find("Garamond"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace qv
