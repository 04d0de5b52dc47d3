// The program on a real X display (Xvfb), as a user ran it: keys pressed through the X
// server reach its windows through the platform plugin, the focus and the shortcuts.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdlib>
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

class ProgramOnXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb" || !test::ProgramOnPath("xdotool"))
      GTEST_SKIP() << "needs a real X display (run_on_xvfb) and xdotool";
    display = qEnvironmentVariable("DISPLAY").toStdString();
    runtime = home.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  }
  fs::path CopyExample(const char* name) {
    const fs::path target = home.path() / name;
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / name, target, fs::copy_options::overwrite_existing);
    return target;
  }
  // The program with the circuit, its tip of the day answered with Esc.
  std::unique_ptr<test::ProgramOnX> Start(const fs::path& circuit, const std::string& on = {}) {
    auto program = std::make_unique<test::ProgramOnX>(on.empty() ? display : on, home.path(), runtime,
                                                      std::vector<std::string>{circuit.string()});
    EXPECT_TRUE(program->Started());
    const std::string& where = on.empty() ? display : on;
    EXPECT_TRUE(test::WaitForWindow(where, "Quasivolt .*" + circuit.stem().string(), 60000));
    // A fresh user folder: the tip of the day shows after start-up.
    EXPECT_TRUE(test::WaitForWindow(where, "^Tip of the Day$", 60000));
    EXPECT_TRUE(test::PressKeysTo(where, "^Tip of the Day$", {"Escape"}));
    EXPECT_TRUE(test::WaitUntil(60000, [&] { return test::WindowsNamed(where, "^Tip of the Day$").empty(); }));
    return program;
  }

  test::TempHome home;
  std::string display;
  fs::path runtime;
};

// The first run after start-up gives the values of the step response (the window code that
// painted before it raised a floating-point flag the run took as its own).
TEST_F(ProgramOnXTest, TheFirstRunAfterStartUpGivesItsValues) {
  const fs::path circuit = CopyExample("rc_lowpass.ckt");
  auto program = Start(circuit);
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "alt+1", "^Transient Analysis Limits$", 60000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Transient Analysis Limits$", {"F2"}));
  fs::path output;
  std::string text;
  const bool written = test::WaitUntil(20000, [&] {
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
      if (entry.path().extension() == ".TNO") output = entry.path();
    text = output.empty() ? std::string() : test::ReadBytes(output);
    return text.find("   0.140 ") != std::string::npos;
  });
  ASSERT_TRUE(written) << text;
  EXPECT_TRUE(test::WindowsNamed(display, "^Quasivolt$").empty()) << "a message box is open";
  // The row at 0.14 ms: the input is 1 V, the output follows 1 - exp(-(t - t0) / RC).
  std::istringstream row(text.substr(text.find("   0.140 ")));
  double t = 0, in = 0, out = 0;
  row >> t >> in >> out;
  EXPECT_DOUBLE_EQ(in, 1.0);
  const double expected = 1 - std::exp(-(0.14e-3 - 0.1e-3 - 0.5e-6) / 1e-4);
  EXPECT_NEAR(out, expected, 0.01);
  // The analysis window opened maximized shows the run's curves: V(IN) blue, V(OUT) red
  // (the run tells the window about each point through hooks the window module installs
  // at start-up; without them the window stayed blank). The limits window's two colour
  // swatches are far fewer pixels than a curve across the screen.
  int red = 0, blue = 0;
  const bool drawn = test::WaitUntil(10000, [&] {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    red = blue = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        if (c.blue() > 200 && c.green() < 60 && c.red() < 60) ++blue;
      }
    return red > 700 && blue > 700;
  });
  EXPECT_TRUE(drawn) << "curve pixels: red " << red << ", blue " << blue;
}

// The bundled schematic example runs in the window as a user runs it: transient limits
// (Alt+1) and Run (F2) give the stage's operating point and a collector swinging in its
// plot. With QV_SCREENSHOT_DIR set the screen goes to amplifier-run.png there.
TEST_F(ProgramOnXTest, TheAmplifierSchematicRunsAndPlotsItsCurves) {
  const fs::path circuit = CopyExample("ce_amplifier.cir");
  auto program = Start(circuit);
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "alt+1", "^Transient Analysis Limits$", 60000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Transient Analysis Limits$", {"F2"}));
  std::string text;
  const bool written = test::WaitUntil(30000, [&] {
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
      if (entry.path().extension() == ".TNO") text = test::ReadBytes(entry.path());
    return text.find("   3.000 ") != std::string::npos;
  });
  ASSERT_TRUE(written) << text;
  // The operating point: V(COL) = 12 V - IC RC with IC = 1.27 mA (the examples' test works it out).
  const std::size_t table = text.find("V(COL)");
  ASSERT_NE(table, std::string::npos) << text;
  std::istringstream row(text.substr(text.find("   0.000 ", table)));
  double t = -1, col = 0;
  row >> t >> col;
  EXPECT_NEAR(col, 7.03, 0.01);
  int curve = 0;
  const bool drawn = test::WaitUntil(10000, [&] {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    curve = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        if ((c.red() > 200 || c.blue() > 200) && c.green() < 60) ++curve;
      }
    return curve > 2000;
  });
  EXPECT_TRUE(drawn) << "curve pixels: " << curve;
  const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty())
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) + "/amplifier-run.png");
}

// Keys with Alt are the program's commands whatever dialog was closed before; none of
// them ever reaches the text as a character.
TEST_F(ProgramOnXTest, AltKeysNeverTypeIntoTheText) {
  const fs::path circuit = CopyExample("rc_lowpass.ckt");
  const std::string original = test::ReadBytes(circuit);
  auto program = Start(circuit);
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "alt+z", "^Statistics$", 60000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Statistics$", {"Escape"}));
  ASSERT_TRUE(test::WaitUntil(60000, [&] { return test::WindowsNamed(display, "^Statistics$").empty(); }));
  EXPECT_TRUE(test::PressKeyUntilWindow(display, "alt+6", "^Sensitivity Analysis$", 60000))
      << "Alt+6 opens the Sensitivity dialog";
  ASSERT_TRUE(test::PressKeysTo(display, "^Sensitivity Analysis$", {"Escape"}));
  ASSERT_TRUE(test::WaitUntil(60000, [&] { return test::WindowsNamed(display, "^Sensitivity Analysis$").empty(); }));
  ASSERT_TRUE(test::PressKeyUntilWindow(display, "alt+1", "^Transient Analysis Limits$", 60000));
  ASSERT_TRUE(test::PressKeysTo(display, "^Transient Analysis Limits$", {"F3"}));
  ASSERT_TRUE(test::WaitUntil(60000, [&] { return test::WindowsNamed(display, "^Transient Analysis Limits$").empty(); }));
  ASSERT_TRUE(test::PressKeysTo(display, "^Quasivolt", {"ctrl+s"}));
  // Saved with CR LF line ends (the example has LF ones). Leaving the analysis writes its
  // limits back as statements; every other line is the example's own, not a character more.
  ASSERT_TRUE(test::WaitUntil(60000, [&] { return test::ReadBytes(circuit).find('\r') != std::string::npos; }))
      << "Ctrl+S saved nothing";
  std::string saved = test::ReadBytes(circuit);
  std::erase(saved, '\r');
  ASSERT_FALSE(saved.empty());
  std::istringstream lines(saved);
  for (std::string line; std::getline(lines, line);)
    if (line.empty() || line[0] != '.') {
      EXPECT_NE(original.find(line + "\n"), std::string::npos) << line;
    }
  EXPECT_TRUE(saved.ends_with("\n.END\n")) << saved;
  EXPECT_NE(saved.find(".TRAN "), std::string::npos) << saved;
}

// One program per display: a start on a second display keeps its own program, a second
// start on the first display hands its file over and ends.
TEST_F(ProgramOnXTest, TwoDisplaysKeepTwoProgramsOneDisplayHandsItsFileOver) {
  test::XvfbServer other;
  ASSERT_TRUE(other.Running());
  const fs::path first = CopyExample("rc_lowpass.ckt");
  fs::copy_file(first, home.path() / "second.ckt");
  fs::copy_file(first, home.path() / "third.ckt");
  auto a = Start(first);
  auto b = Start(home.path() / "second.ckt", other.Display());
  EXPECT_TRUE(a->Running());
  EXPECT_TRUE(b->Running()) << b->Output();
  EXPECT_FALSE(test::WindowsNamed(other.Display(), "Quasivolt .*second").empty());
  test::ProgramOnX c(display, home.path(), runtime, {(home.path() / "third.ckt").string()});
  EXPECT_EQ(c.WaitForExit(15000), 0);
  EXPECT_NE(c.Output().find("runs already"), std::string::npos) << c.Output();
  EXPECT_TRUE(test::WaitForWindow(display, "Quasivolt .*third", 10000)) << "the first program opened the file";
  EXPECT_TRUE(test::WindowsNamed(other.Display(), "Quasivolt .*third").empty());
}

// With a display, a switch that asks for printed results keeps printing them and ends:
// scripts run the program the same way on a desktop as on a server. The transfer function
// and the sensitivities once opened the main window instead (and looked up a start-up
// command past the end of the analyses' table).
TEST_F(ProgramOnXTest, PrintingSwitchesPrintAndEndOnADisplay) {
  const fs::path circuit = home.path() / "divider.cir";
  std::ofstream(circuit, std::ios::binary) << "Divider\nV1 IN 0 DC 5\nR1 IN OUT 3K\nR2 OUT 0 1K\n.TF V(OUT) V1\n"
                                              ".SENS V(OUT)\n.DC V1 0 5 5\n.PRINT DC V(OUT)\n.END\n";
  struct Case {
    const char* option;
    const char* printed;
  };
  const Case cases[] = {{"/D", "DC Analysis of divider"},
                        {"/TF", "Output Impedance =750"},
                        {"/sens", "R2.Value"},
                        {"/SENS", "V1.Value"}};
  for (const Case& c : cases) {
    test::ProgramOnX program(display, home.path(), runtime, {circuit.string(), c.option});
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitForExit(30000), 0) << c.option;
    EXPECT_NE(program.Output().find(c.printed), std::string::npos) << c.option << "\n" << program.Output();
    EXPECT_TRUE(test::WindowsNamed(display, "Quasivolt .*divider").empty()) << c.option;
  }
}

}  // namespace
}  // namespace qv
