// A SPICE text window of the program on a real X display, driven by real keys: its File
// menu turns the text's .MODEL statements into a binary library written under the name
// typed into the program's file dialog, and F10 opens the window's Properties sheet.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"
#include "tests/xvfb/program_on_x.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Sends the text as keystrokes to whichever window has the keyboard focus on that display, so
// callers wait for the focus first. False means xdotool did not start, ran past 20 s or exited
// with an error. At 20 ms a key, the limit leaves room for somewhat under 1000 characters.
bool TypeOnX(const std::string& display, const std::string& text) {
  QProcess tool;
  // The text is a single argument with no shell in between, so spaces in a path need no quoting.
  QStringList arguments{"type", "--delay", "20", QString::fromStdString(text)};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(display));
  tool.setProcessEnvironment(environment);
  tool.start("xdotool", arguments);
  return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

// The program with the file open in a SPICE text window (Ctrl+O, its name typed).
struct TextFileOnX {
  // Each failed step returns early and leaves `ready` false, so a test must assert `ready` before
  // it sends any keys.
  TextFileOnX(const std::string& display, const fs::path& home, const fs::path& file) : example(display, home) {
    if (!example.ready) return;
    // The order matters: the prompt must exist and hold the focus before the path is typed, or the
    // keys would land in another window.
    if (!test::PressKeyUntilWindow(display, "ctrl+o", "^Open$", 60000) || !test::WaitForFocus(display, "^Open$", 60000) ||
        !TypeOnX(display, file.string()))
      return;
    if (!test::PressKeysTo(display, "^Open$", {"Return"})) return;
    ready = test::WaitForWindow(display, "Quasivolt .*" + file.filename().string(), 10000);
  }
  test::ExampleOnX example;
  bool ready = false;
};

// Returns a bool because GTEST_SKIP returns from the function it stands in, so it has to be in the
// test body itself.
bool SkipTextWindowOnX() { return QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"); }

TEST(TextWindowOnX, TheFileMenuWritesTheTextsModelsAsABinaryLibrary) {
  if (SkipTextWindowOnX()) GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path text = home.path() / "models.lib";
  test::WriteBytes(text, "* two models\r\n.MODEL DFAST D(IS=2E-15 RS=0.5)\r\n.MODEL QFAST NPN(BF=150 IS=3E-16)\r\n");
  // Declared after `home`, so it is destroyed first, while the temporary folder still exists.
  TextFileOnX program(display, home.path(), text);
  ASSERT_TRUE(program.ready) << ::testing::PrintToString(test::WindowsNamed(display, "."));
  // File > SPICE Text File to Binary Library..., then the library's name typed.
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+f", "l"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Save As$", 5000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  const fs::path library = home.path() / "fast.lbr";
  ASSERT_TRUE(test::WaitForFocus(display, "^Save As$", 60000));
  ASSERT_TRUE(TypeOnX(display, library.string()));
  ASSERT_TRUE(test::PressKeysTo(display, "^Save As$", {"Return"}));
  // The exists() check comes first because file_size() throws on a missing file; the size check
  // keeps a file just created and still empty from counting as written.
  EXPECT_TRUE(test::WaitUntil(10000, [&] { return fs::exists(library) && fs::file_size(library) > 0; }))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  EXPECT_TRUE(test::WaitForWindow(display, "Quasivolt .*fast\\.lbr", 5000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
}

TEST(TextWindowOnX, F10OpensTheTextWindowsPropertiesAndEscapeClosesThem) {
  if (SkipTextWindowOnX()) GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path text = home.path() / "divider.ckt";
  test::WriteBytes(text, "Divider\r\nV1 1 0 1\r\nR1 1 2 1k\r\nR2 2 0 1k\r\n.OP\r\n.END\r\n");
  TextFileOnX program(display, home.path(), text);
  ASSERT_TRUE(program.ready) << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "F10", "^Properties$", 5000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ASSERT_TRUE(test::PressKeysTo(display, "^Properties$", {"Escape"}));
  // The sheet closes in the program's own time after the key is sent, so its absence is polled for
  // up to 5 s.
  EXPECT_TRUE(test::WaitUntil(5000, [&] { return test::WindowsNamed(display, "^Properties$").empty(); }));
  // Compared with the CR LF line ends included, so a rewrite that changed only the line ends would
  // fail too.
  EXPECT_EQ(test::ReadBytes(text), "Divider\r\nV1 1 0 1\r\nR1 1 2 1k\r\nR2 2 0 1k\r\n.OP\r\n.END\r\n")
      << "Cancel leaves the file alone";
}

}  // namespace
}  // namespace qv
