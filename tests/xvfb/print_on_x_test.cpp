// File > Print and the previews in the program on a real X display: Ctrl+P on the example
// schematic, whose page is not yet marked for printing, opens its print preview; closing it
// leaves the page marked, so Ctrl+P then opens the print dialog and Enter prints a PDF (the
// machine has no printer). With a transient analysis shown, File > Print Preview opens the
// printer preview, whose Print puts the windows on one PDF page.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "tests/support/temp_home.h"
#include "tests/support/xvfb_server.h"
#include "tests/xvfb/program_on_x.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

int PdfPages(const fs::path& pdf) {
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(pdf.string())});
  if (!info.waitForFinished(20000)) return -1;
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  for (const QString& line : text.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// With QV_SCREENSHOT_DIR set, the named window as the server shows it, to a PNG.
void ShootPreviewOnX(const std::string& display, const std::string& pattern, const char* name) {
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  const std::vector<std::string> ids = test::WindowsNamed(display, pattern);
  if (folder.isEmpty() || ids.empty()) return;
  QProcess tool;
  tool.start("import", {"-display", QString::fromStdString(display), "-window", QString::fromStdString(ids.back()),
                        QString::fromLocal8Bit(folder) + "/" + name + ".png"});
  tool.waitForFinished(20000);
}

// The names of the display's windows (for failure messages).
std::string PrintTestWindowNames(const std::string& display) {
  std::string names;
  for (const std::string& id : test::WindowsNamed(display, ".")) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", {"getwindowname", QString::fromStdString(id)});
    tool.waitForFinished(5000);
    names += "[" + QString::fromUtf8(tool.readAllStandardOutput()).trimmed().toStdString() + "] ";
  }
  return names;
}

// Gives the input focus to the first window of that name (the main window after a dialog
// or tool window of its own took it).
void FocusWindowOnX(const std::string& display, const std::string& pattern) {
  const std::vector<std::string> ids = test::WindowsNamed(display, pattern);
  if (ids.empty()) return;
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(display));
  tool.setProcessEnvironment(environment);
  tool.start("xdotool", {"windowfocus", "--sync", QString::fromStdString(ids.front())});
  tool.waitForFinished(5000);
}

bool PrintTestsSkipped() {
  return QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool") ||
         !test::ProgramOnPath("pdfinfo") || test::ProgramOnPath("lpstat");
}

TEST(PrintOnX, CtrlPFirstPreviewsTheUnmarkedPageThenPrintsItToAPdf) {
  if (PrintTestsSkipped()) GTEST_SKIP() << "needs a real X display (run_on_xvfb), xdotool, pdfinfo and no print system";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "ctrl+p", "^Print Preview$", 10000))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ShootPreviewOnX(display, "^Print Preview$", "schematic_print_preview_x");
  ASSERT_TRUE(test::PressKeysTo(display, "^Print Preview$", {"Escape"}));
  ASSERT_TRUE(test::WaitUntil(60000, [&] { return test::WindowsNamed(display, "^Print Preview$").empty(); }));
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+p"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Print$", 60000)) << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ASSERT_TRUE(test::PressKeysTo(display, "^Print$", {"Return"}));
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(test::WaitUntil(20000, [&] { return fs::exists(pdf) && PdfPages(pdf) >= 1; }))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST(PrintOnX, ThePrinterPreviewOfAnAnalysisPrintsItsWindowsOnOnePage) {
  if (PrintTestsSkipped()) GTEST_SKIP() << "needs a real X display (run_on_xvfb), xdotool, pdfinfo and no print system";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  // Transient (Alt+1), run (F2), then File > Print Preview (Alt+F, V).
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "alt+1", "^Transient Analysis Limits$", 60000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Transient Analysis Limits$", {"F2"}));
  // The run has ended when its numeric output is written.
  const fs::path output = home.path() / "data" / "rc_schematic.TNO";
  ASSERT_TRUE(test::WaitUntil(60000, [&] { return fs::exists(output) && fs::file_size(output) > 0; }));
  FocusWindowOnX(display, "^Quasivolt");
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"alt+f", "v"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Printer Preview$", 60000)) << PrintTestWindowNames(display);
  ShootPreviewOnX(display, "^Printer Preview$", "printer_preview_x");
  ASSERT_TRUE(test::PressKeysTo(display, "^Printer Preview$", {"alt+p"}));
  ASSERT_TRUE(test::WaitForWindow(display, "^Print$", 60000)) << ::testing::PrintToString(test::WindowsNamed(display, "."));
  ASSERT_TRUE(test::PressKeysTo(display, "^Print$", {"Return"}));
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(test::WaitUntil(20000, [&] { return fs::exists(pdf) && PdfPages(pdf) >= 1; }))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  EXPECT_EQ(PdfPages(pdf), 1);
  // Close, with the focus back on the preview after the print dialog.
  FocusWindowOnX(display, "^Printer Preview$");
  ASSERT_TRUE(test::PressKeysTo(display, "^Printer Preview$", {"alt+c"}));
  EXPECT_TRUE(test::WaitUntil(10000, [&] { return test::WindowsNamed(display, "^Printer Preview$").empty(); }));
}

}  // namespace
}  // namespace qv
