// File > Print in the program on a real X display: Ctrl+P on the example schematic opens
// the print dialog, Enter prints, and the machine without a printer gets a PDF file.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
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

TEST(PrintOnX, CtrlPAndEnterPrintTheExampleSchematicToAPdf) {
  if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool") || !test::ProgramOnPath("pdfinfo"))
    GTEST_SKIP() << "needs a real X display (run_on_xvfb), xdotool and pdfinfo";
  if (test::ProgramOnPath("lpstat")) GTEST_SKIP() << "a print system is installed: the job would reach a printer";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  test::TempHome home;
  test::ExampleOnX example(display, home.path());
  ASSERT_TRUE(example.ready) << example.windows;
  test::PressKeys(display, {"ctrl+p"});
  ASSERT_TRUE(test::WaitForWindow(display, "^Print$", 10000)) << ::testing::PrintToString(test::WindowsNamed(display, "."));
  test::PressKeys(display, {"Return"});
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(test::WaitUntil(20000, [&] { return fs::exists(pdf) && PdfPages(pdf) >= 1; }))
      << ::testing::PrintToString(test::WindowsNamed(display, "."));
  EXPECT_EQ(PdfPages(pdf), 1);
}

}  // namespace
}  // namespace qv
