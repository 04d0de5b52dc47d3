// File > Touchstone Files... of a SPICE text window showing a Touchstone file: the dialog
// starts on the file's own kind and format, shows the option line it will write, and OK
// writes the network in the chosen kind and format, which opens in a text window. The
// written numbers are checked against the closed-form RLC two-port of
// tests/data/translate/touchstone (rlc_params.ref, made with numpy by make_reference.py).
// On an X display the buttons are pressed with real mouse events (xdotool); with
// QV_SCREENSHOT_DIR set the dialog is saved as a PNG.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <cmath>
#include <complex>
#include <map>

#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/x_event_sync.h"
#include "editor/ui/spice_text_view.h"
#include "translate/ui/touchstone_dialog.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path TouchstoneFixture(const std::string& name) { return test::TestDataDir() / "translate" / "touchstone" / name; }

// Per frequency (Hz) the reference matrices of each kind, elements 11 12 21 22.
using KindMatrices = std::map<char, std::vector<std::complex<double>>>;
std::vector<std::pair<double, KindMatrices>> ClosedFormRlc() {
  std::vector<std::pair<double, KindMatrices>> rows;
  std::ifstream in(TouchstoneFixture("rlc_params.ref"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    double f = 0;
    s >> f;
    KindMatrices m;
    for (char kind : std::string("SYZHG"))
      for (int k = 0; k < 4; ++k) {
        double re = 0, im = 0;
        s >> re >> im;
        m[kind].emplace_back(re, im);
      }
    rows.emplace_back(f, m);
  }
  return rows;
}

// A written two-port file read independently of the program's reader: its option line,
// and per row the frequency (in the file's unit) and the elements 11 12 21 22.
struct WrittenTwoPort {
  std::string optionLine;
  std::vector<std::pair<double, std::vector<std::complex<double>>>> rows;
};
WrittenTwoPort ReadWrittenTwoPort(const fs::path& path, const std::string& format) {
  WrittenTwoPort file;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0) {
      file.optionLine = line;
      continue;
    }
    std::istringstream s(line);
    double f = 0, v[8] = {};
    if (!(s >> f)) continue;
    for (double& x : v) s >> x;
    std::vector<std::complex<double>> e;
    for (int k = 0; k < 4; ++k) {
      const double a = v[2 * k], b = v[2 * k + 1];
      const double degrees = b * M_PI / 180;
      if (format == "RI") e.emplace_back(a, b);
      else if (format == "MA") e.push_back(std::polar(a, degrees));
      else e.push_back(std::polar(std::pow(10.0, a / 20), degrees));
    }
    file.rows.emplace_back(f, std::vector<std::complex<double>>{e[0], e[2], e[1], e[3]});  // 11 21 12 22 as written
  }
  return file;
}

// A click at the middle of a control: through the X server when the test runs on one and
// xdotool is there, else a synthesised one.
void PressOnScreen(QWidget* widget) {
  ASSERT_TRUE(widget);
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (QGuiApplication::platformName() == "xcb" && !xdotool.isEmpty()) {
    widget->window()->activateWindow();
    test::SyncWithXServer();
    const QPoint p = test::PlacedGlobalPoint(widget, QPoint(8, widget->height() / 2));
    if (!test::PointerIsAt(p))
      QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    QProcess::execute(xdotool, {"click", "1"});
    test::SyncWithXServer();  // the click has been through the program
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, widget->height() / 2));
}

std::string LabelText(QWidget* dialog, int id) {
  auto* label = FindControlAs<QLabel>(dialog, id);
  return label ? label->text().toStdString() : "(no label)";
}

class TouchstoneCommandTest : public test_ui::MainWindowTest {
 protected:
  // A copy of a fixture in the test's home, opened in a SPICE text window on top.
  fs::path OpenCopy(const std::string& fixture, const std::string& as) {
    const fs::path path = home.path() / as;
    fs::copy_file(TouchstoneFixture(fixture), path);
    source = Open(path);
    EXPECT_TRUE(source && TextViewOf(source)) << as;
    QApplication::processEvents();
    return path;
  }
  // The window of the copy back on top (a written file opens over it).
  void RaiseSource() {
    TextViewOf(source)->ActivateFrame();
    QApplication::processEvents();
  }
  CDoc* source = nullptr;
  bool TextWindowOpen(const std::string& name) {
    for (QWidget* w : window->Frame()->findChildren<QWidget*>())
      if (w->windowTitle().contains(QString::fromStdString(name), Qt::CaseInsensitive)) return true;
    return false;
  }
};

struct TouchstoneTarget {
  int kindButton, formatButton;
  char kind;
  const char* format;
  const char* toLine;
};

// Each pick of kind and format, made with the mouse, writes the closed-form network.
TEST_F(TouchstoneCommandTest, OkWritesTheChosenKindAndFormat) {
  const TouchstoneTarget kTargets[] = {
      {1638, kTouchstoneMaButton, 'Z', "MA", "To: # MHz Z MA R 50"},
      {1637, kTouchstoneDbButton, 'Y', "DB", "To: # MHz Y DB R 50"},
      {1639, kTouchstoneRiButton, 'H', "RI", "To: # MHz H RI R 50"},
      {1640, kTouchstoneMaButton, 'G', "MA", "To: # MHz G MA R 50"},
      {1636, kTouchstoneDbButton, 'S', "DB", "To: # MHz S DB R 50"},
  };
  OpenCopy("rlc_s_ri.s2p", "rlc.s2p");
  ASSERT_TRUE(Enabled(kTouchstoneCommand));
  const auto reference = ClosedFormRlc();
  for (const TouchstoneTarget& target : kTargets) {
    const std::string name = std::string("rlc_") + target.kind + "_" + target.format + ".s2p";
    bool seen = false;
    RaiseSource();
    test::WhenModalShows([&](QWidget* dialog) {
      seen = true;
      EXPECT_EQ(dialog->windowTitle().toStdString(), "Convert Touchstone Files");
      // The dialog starts on the file's own kind and format.
      EXPECT_EQ(LabelText(dialog, kTouchstoneFromLabel), "From: # MHz S RI R 50");
      EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, 1636)->isChecked());
      EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, kTouchstoneRiButton)->isChecked());
      EXPECT_EQ(LabelText(dialog, kTouchstoneToLabel), "To: # MHz S RI R 50");
      EXPECT_EQ(test::ControlText(dialog, kTouchstonePath), (home.path() / "rlc.s2p").string());
      PressOnScreen(FindControl(dialog, target.kindButton));
      PressOnScreen(FindControl(dialog, target.formatButton));
      EXPECT_EQ(LabelText(dialog, kTouchstoneToLabel), target.toLine);
      test::TypeIntoControl(dialog, kTouchstonePath, (home.path() / name).string().c_str());
      const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR");
      if (!shots.isEmpty() && target.kind == 'Z') {
        test::SyncWithXServer();
        dialog->grab().save(QString::fromLocal8Bit(shots) + "/touchstone_dialog.png");
      }
      PressOnScreen(FindControl(dialog, kIdOk));
    });
    window->Command(kTouchstoneCommand);
    ASSERT_TRUE(seen) << name;
    ASSERT_TRUE(fs::exists(home.path() / name)) << name;
    EXPECT_TRUE(TextWindowOpen(name)) << name;
    const WrittenTwoPort file = ReadWrittenTwoPort(home.path() / name, target.format);
    EXPECT_EQ(file.optionLine, std::string(target.toLine).substr(4)) << name;
    ASSERT_EQ(file.rows.size(), reference.size()) << name;
    for (std::size_t p = 0; p < reference.size(); ++p) {
      EXPECT_NEAR(file.rows[p].first * 1e6, reference[p].first, 1e-12 * reference[p].first) << name;
      const auto& want = reference[p].second.at(target.kind);
      double largest = 0;
      for (const auto& v : want) largest = std::max(largest, std::abs(v));
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(std::abs(file.rows[p].second[static_cast<std::size_t>(k)] - want[static_cast<std::size_t>(k)]), 0,
                    1e-10 * largest)
            << name << " point " << p << " element " << k;
    }
  }
}

// The window's own file is not overwritten: the message names it, the dialog stays; and
// Cancel writes nothing.
TEST_F(TouchstoneCommandTest, TheOpenFileIsNotOverwritten) {
  const fs::path path = OpenCopy("attenuator_6db.s2p", "pad.s2p");
  const std::string before = test_ui::ReadFile(path);
  test_ui::BoxAnswerer answer(1);
  bool stayed = false;
  test::WhenModalShows([&](QWidget* dialog) {
    test::PressButton(dialog, kIdOk);
    QApplication::processEvents();  // what OK posted (the dialog would close)
    stayed = dialog->isVisible();
    test::PressButton(dialog, kIdCancel);
  });
  window->Command(kTouchstoneCommand);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(answer.count, 1);
  EXPECT_NE(answer.texts[0].find("already in use"), std::string::npos) << answer.texts[0];
  EXPECT_EQ(test_ui::ReadFile(path), before);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.path())) files += entry.path().extension() == ".s2p";
  EXPECT_EQ(files, 1u);
}

// Enabled only for Touchstone names; H and G are offered for one and two ports only; a
// file the reader refuses gets its message and no dialog.
TEST_F(TouchstoneCommandTest, WhatTheCommandOffers) {
  Open(WriteCircuit("plain.cir"));
  EXPECT_FALSE(Enabled(kTouchstoneCommand));

  const fs::path three = home.path() / "net.s3p";
  std::ofstream(three, std::ios::binary) << "# GHz Y RI R 75\n"
                                            "1 1 0 0 0 0 0\n   0 0 1 0 0 0\n   0 0 0 0 1 0\n";
  Open(three);
  ASSERT_TRUE(Enabled(kTouchstoneCommand));
  bool seen = false;
  test::WhenModalShows([&](QWidget* dialog) {
    seen = true;
    EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, 1637)->isChecked());
    EXPECT_FALSE(FindControl(dialog, 1639)->isEnabled());
    EXPECT_FALSE(FindControl(dialog, 1640)->isEnabled());
    EXPECT_EQ(LabelText(dialog, kTouchstoneToLabel), "To: # GHz Y RI R 75");
    test::PressButton(dialog, kIdCancel);
  });
  window->Command(kTouchstoneCommand);
  EXPECT_TRUE(seen);

  const fs::path bad = home.path() / "bad.s2p";
  std::ofstream(bad, std::ios::binary) << "# MHZS\n1 0 0 1 0 1 0 0 0\n";
  Open(bad);
  ASSERT_TRUE(Enabled(kTouchstoneCommand));
  test_ui::BoxAnswerer answer(1);
  window->Command(kTouchstoneCommand);
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return answer.count >= 1; }, 60000));
  ASSERT_EQ(answer.count, 1);
  EXPECT_NE(answer.texts[0].find("Illegal Format"), std::string::npos) << answer.texts[0];
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace qv
