// The program's shared file prompt and the window image printout on a real X display:
// Ctrl+O shows the program's Open prompt, a typed name and Enter open that file;
// Ctrl+Shift+W prints the image of the program's window (to a PDF on a machine without a
// printer) and the page shows it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"
#include "tests/xvfb/program_on_x.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

bool RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

// With QV_SCREENSHOT_DIR set, the named window as the server shows it, to a PNG.
void ShootWindowOnX(const std::string& display, const std::string& pattern, const char* name) {
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  const std::vector<std::string> ids = test::WindowsNamed(display, pattern);
  if (folder.isEmpty() || ids.empty()) return;
  RunTool("import", {"-display", QString::fromStdString(display), "-window", QString::fromStdString(ids.back()),
                     QString::fromLocal8Bit(folder) + "/" + name + ".png"});
}

bool SkipWithoutX() {
  return QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool");
}

TEST(PromptsOnX, CtrlOShowsTheOpenPromptAndATypedNameOpensThatFile) {
  if (SkipWithoutX()) GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  const fs::path second = home.path() / "second_circuit.ckt";
  test::WriteBytes(second, "Second circuit\nR1 1 0 1k\nV1 1 0 1\n.END\n");
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "ctrl+o", "^Open$", 5000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ShootWindowOnX(display, "^Open$", "file_open_prompt");
  ASSERT_TRUE(test::WaitForFocus(display, "^Open$", 60000));
  ASSERT_TRUE(RunTool("xdotool", {"type", "--delay", "20", QString::fromStdString(second.string())}));
  ASSERT_TRUE(test::PressKeysTo(display, "^Open$", {"Return"}));
  EXPECT_TRUE(test::WaitForWindow(display, "Quasivolt .*second_circuit", 10000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  EXPECT_TRUE(test::WindowsNamed(display, "^Open$").empty()) << "the prompt closed";
}

TEST(PromptsOnX, CtrlShiftWPrintsTheWindowImage) {
  if (SkipWithoutX() || !test::ProgramOnPath("pdftoppm")) GTEST_SKIP() << "needs X, xdotool and pdftoppm";
  if (test::ProgramOnPath("lpstat")) GTEST_SKIP() << "a print system is installed: the job would reach a printer";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "ctrl+shift+w", "^Print$", 5000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ASSERT_TRUE(test::PressKeysTo(display, "^Print$", {"Return"}));
  const fs::path pdf = home.path() / "Window Image.pdf";
  ASSERT_TRUE(test::WaitUntil(20000, [&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  // One page, which shows the window: many pixels that are not white.
  const fs::path page = home.path() / "window_page";
  ASSERT_TRUE(test::WaitUntil(10000, [&] {
    return RunTool("pdftoppm", {"-png", "-r", "40", "-singlefile", QString::fromStdString(pdf.string()),
                                QString::fromStdString(page.string())});
  }));
  QImage image(QString::fromStdString(page.string() + ".png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), image.height()) << "a landscape page by default";
  int marked = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) marked += qGray(image.pixel(x, y)) < 200;
  EXPECT_GT(marked, image.width() * image.height() / 400) << "one in a hundred of the pixels looked at";
  if (const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR"); !folder.isEmpty())
    image.save(QString::fromLocal8Bit(folder) + "/window_image_page.png");
}

}  // namespace
}  // namespace qv
