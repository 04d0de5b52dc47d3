// What tripped a new user, tried as a user does it on a real X display: a part placed in
// Component mode right after start-up (the program chooses the resistor), turned with Space
// before the click, saved with its package; the keyboard back in the schematic after a
// dialog closes, with and without a window manager; F1 in a dialog opening its help.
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

class NewUserOnXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
      GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
    display = qEnvironmentVariable("DISPLAY").toStdString();
  }
  // A point of the schematic's empty lower right part, on screen.
  static bool EmptySpot(const std::string& on, int& x, int& y) {
    int r[4] = {0, 0, 0, 0};
    if (!test::WindowRect(on, "Quasivolt .*rc_schematic", r)) return false;
    x = r[0] + r[2] * 2 / 3;
    y = r[1] + r[3] * 2 / 3;
    return true;
  }
  // Ctrl+D and a click at the spot: the part's dialog shows and is accepted.
  static bool PlaceResistor(const std::string& on, int x, int y, bool turned) {
    test::ClickAt(on, x, y);  // the schematic takes the keyboard
    if (!test::PressKeysTo(on, "Quasivolt .*rc_schematic", {"ctrl+d"})) return false;
    test::MovePointer(on, x + 1, y);
    if (turned && !test::PressKeysTo(on, "Quasivolt .*rc_schematic", {"space"})) return false;
    test::ClickAt(on, x, y);
    if (!test::WaitForWindow(on, "^Resistor:", 10000)) return false;
    if (!test::PressKeysTo(on, "^Resistor:", {"Return"})) return false;
    return test::WaitUntil(10000, [&] { return test::WindowsNamed(on, "^Resistor:").empty(); });
  }
  // The saved circuit once it holds or lacks the text (Ctrl+S pressed first).
  static std::string SavedWhen(const std::string& on, const fs::path& file, const std::string& text, bool present) {
    test::PressKeys(on, {"ctrl+s"});
    std::string saved;
    test::WaitUntil(10000, [&] {
      saved = test::ReadBytes(file);
      return (saved.find(text) != std::string::npos) == present;
    });
    return saved;
  }

  test::TempHome home;
  std::string display;
};

TEST_F(NewUserOnXTest, AFreshStartPlacesAResistorTurnedBySpaceWithItsPackage) {
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  int x = 0, y = 0;
  ASSERT_TRUE(EmptySpot(display, x, y));
  ASSERT_TRUE(PlaceResistor(display, x, y, true)) << "Component mode placed no resistor";
  const std::string saved = SavedWhen(display, example.circuit, "Name=Resistor\r\n", true);
  const std::size_t part = saved.find("[Comp]\r\nName=Resistor\r\n");
  ASSERT_NE(part, std::string::npos) << saved;
  const std::string record = saved.substr(part, saved.find("[Comp]", part + 6) - part);
  EXPECT_NE(record.find("\r\nRot="), std::string::npos) << "turned before the click: " << record;
  EXPECT_NE(record.find("PACKAGE,Resistor"), std::string::npos) << record;
}

// A dialog opened and closed with keys leaves the keyboard with the schematic: Ctrl+Z
// takes the part back at once. Once with the test display's window manager, once on a
// display without one. The placing click follows the click into the window at once, as
// the second click of a double click.
TEST_F(NewUserOnXTest, TheKeysComeBackToTheSchematicAfterADialog) {
  const auto undoAfterDialog = [this](const std::string& on) {
    test::TempHome own;
    test::ExampleOnX example(on, own.path());
    ASSERT_TRUE(example.ready) << example.windows;
    int x = 0, y = 0;
    ASSERT_TRUE(EmptySpot(on, x, y));
    ASSERT_TRUE(PlaceResistor(on, x, y, false));
    ASSERT_NE(SavedWhen(on, example.circuit, "Name=Resistor\r\n", true).find("Name=Resistor\r\n"), std::string::npos);
    ASSERT_TRUE(test::PressKeyUntilWindow(on, "ctrl+shift+g", "^Global Settings$", 5000));
    test::PressKeys(on, {"Escape"});
    ASSERT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(on, "^Global Settings$").empty(); }));
    test::PressKeys(on, {"ctrl+z"});
    const std::string saved = SavedWhen(on, example.circuit, "Name=Resistor\r\n", false);
    EXPECT_EQ(saved.find("Name=Resistor\r\n"), std::string::npos) << "Ctrl+Z reached the schematic";
  };
  {
    SCOPED_TRACE("with a window manager");
    undoAfterDialog(display);
  }
  // The display without one is started only now: its server is not running meanwhile.
  test::XvfbServer bare;
  ASSERT_TRUE(bare.Running());
  SCOPED_TRACE("without a window manager");
  undoAfterDialog(bare.Display());
}

TEST_F(NewUserOnXTest, F1InADialogOpensItsHelp) {
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "ctrl+shift+g", "^Global Settings$", 5000));
  test::PressKeys(display, {"F1"});
  EXPECT_TRUE(test::WaitForWindow(display, "^Quasivolt Help$", 10000));
}

}  // namespace
}  // namespace qv
