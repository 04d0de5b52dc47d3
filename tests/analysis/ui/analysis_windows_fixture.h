#pragma once
// The analysis set-up windows driven through the program's main window with QTest mouse
// and key events: on Qt's offscreen platform, and again on a real X server (the RealX
// tests, run under Xvfb by run_on_xvfb; elsewhere they skip). Each scenario is a function
// of the fixture, so both runs go through the same steps.
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "analysis/limits_rows_editing.h"
#include "analysis/ui/breakpoints_dialog.h"
#include "analysis/ui/data_point_reduction_dialog.h"
#include "analysis/ui/expression_edit.h"
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/limits_window.h"
#include "analysis/ui/run_pause.h"
#include "analysis/ui/state_variables_dialog.h"
#include "analysis/ui/watch_window.h"
#include "app/run_entry.h"
#include "plot/g2d_doc.h"
#include "plot/run_step.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {

// Where the RealX scenarios put their pictures of the windows (unset: none are taken).
inline std::string ScreenshotFolder() {
  const char* folder = std::getenv("QV_SCREENSHOT_DIR");
  return folder ? folder : "";
}

inline bool OnRealX() { return QGuiApplication::platformName() == "xcb"; }

class AnalysisWindowsTest : public MainWindowTest {
 protected:
  void TearDown() override {
    while (RunWaitsAtBreakpoint()) {
      StopPausedRun();
      QApplication::processEvents();
    }
    MainWindowTest::TearDown();
  }

  // A copy of an example circuit in the test's user folder, opened in its window.
  CDoc* OpenExample(const char* name) {
    const fs::path source = fs::path(QV_SOURCE_DIR) / "examples" / name;
    const fs::path copy = home.path() / name;
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    circuitPath = copy;
    document = dynamic_cast<CCTDoc*>(Open(copy));
    return document;
  }
  CDoc* OpenText(const std::string& name, const char* text) {
    circuitPath = WriteCircuit(name, text);
    document = dynamic_cast<CCTDoc*>(Open(circuitPath));
    return document;
  }
  CCTDoc* Circuit() const { return CurrentCircuit().g_currentCircuitDoc; }
  CG2DDoc& Analysis() { return AnalysisDocumentOf(*Circuit()); }

  // Runs the event loop until the condition holds (false after the time).
  static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // A key as the user presses it: to the window that has the focus.
  static void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, key, modifiers);
    QApplication::processEvents();
  }
  // Clicks a widget (a button) in its middle.
  static void Click(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    QApplication::processEvents();
  }
  // Replaces an edit's text by typing: select all, then the keys.
  static void Type(QLineEdit* edit, const QString& text) {
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
  }

  // Brings a window to the front and waits until it has the keyboard (shortcuts go to
  // the active window only).
  static void Activate(QWidget* top) {
    top->activateWindow();
    top->raise();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top, 60000)) << "the window did not become active";
  }
  // A key of the main window's menus, pressed in the window the user works in (the main
  // window, or the limits window floating over it).
  void MainKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!QApplication::activeWindow()) Activate(window->Frame());
    window->OnIdle();
    QWidget* focus = QApplication::focusWidget();
    Press(focus ? focus : QApplication::activeWindow(), key, modifiers);
  }
  // Types keys one by one into whatever has the focus (as a keyboard does: a first key
  // may open an editor that takes the rest).
  static void TypeKeys(const std::string& text) {
    for (char c : text) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_TRUE(focus);
      QTest::keyClicks(focus, QString(QChar(c)));
      QApplication::processEvents();
    }
  }
  // Alt+1 (Alt+2, Alt+3) on the main window: its limits window.
  CAnalysisLimitsDlg* StartAnalysisByKey(Qt::Key key) {
    MainKey(key, Qt::AltModifier);
    WaitFor([] { return LimitsWindow() != nullptr; }, 60000);
    return LimitsWindow();
  }

  // Presses the limits window's Run and waits for the run's end.
  bool RunFromLimitsWindow() {
    CAnalysisLimitsDlg* limits = LimitsWindow();
    if (!limits) return false;
    Analysis().runEnded = 0;
    BoxAnswerer boxes(kButtonOk);
    Click(FindControl(limits, kRunButton));
    const bool ended = WaitFor([this] { return Analysis().runEnded == 1 && !PlotRun().g_runActive; });
    for (const std::string& text : boxes.texts) ADD_FAILURE() << "the run said: " << text;
    return ended && boxes.count == 0;
  }

  // The stored curve of the panel whose Y expression is the text: (X, Y) pairs.
  std::vector<std::pair<double, double>> Curve(const std::string& yText) {
    std::vector<std::pair<double, double>> points;
    CG2DDoc& a = Analysis();
    for (int p = 0; p < a.PanelCount(); ++p) {
      if (a.Panel(p).yText != yText) continue;
      for (int i = 0; i < a.BranchPointCount(p, 0); ++i)
        points.push_back({a.BranchPointValue(p, 0, 0, i), a.BranchPointValue(p, 0, 1, i)});
    }
    return points;
  }

  // A picture of the window for the documentation, when pictures are asked for.
  static void Picture(QWidget* widget, const std::string& name) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty() || !widget) return;
    QApplication::processEvents();
    widget->grab().save(QString::fromStdString(folder + "/" + name));
  }

  std::string PageText() {
    std::string text = document->PageText(0)->Text();
    std::erase(text, '\r');
    return text;
  }

  fs::path circuitPath;
  CCTDoc* document = nullptr;
};

}  // namespace qv::test_ui
