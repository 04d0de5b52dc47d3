// The main window's keys where the user works: Ctrl+W (Watch) pressed in the analysis
// window opens the watch window, with no other command of the key competing for it;
// Ctrl+Shift+G pressed on a schematic opens Global Settings (Ctrl+G alone flips the
// schematic to its text page). Offscreen, and on a real X server with real key events.
#include "tests/analysis/ui/analysis_windows_fixture.h"

#include "app/ui/global_settings_dialog.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "plot/ui/g2d_view.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

// Counts Qt's warnings about a key that two commands claim while it lives.
class AmbiguousKeyWarnings {
 public:
  AmbiguousKeyWarnings() { previous_ = qInstallMessageHandler(&Handle); count_ = 0; }
  ~AmbiguousKeyWarnings() { qInstallMessageHandler(previous_); }
  int Count() const { return count_; }

 private:
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains("Ambiguous shortcut")) ++count_;
  }
  static inline int count_ = 0;
  QtMessageHandler previous_ = nullptr;
};

class WindowKeys : public AnalysisWindowsTest {
 protected:
  void CtrlWInTheAnalysisWindowOpensTheWatchWindow() {
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    ASSERT_TRUE(StartAnalysisByKey(Qt::Key_1));
    ASSERT_TRUE(RunFromLimitsWindow());
    CG2DView* plot = AnalysisViewOf(Analysis());
    ASSERT_TRUE(plot);
    ASSERT_FALSE(WatchWindow());
    AmbiguousKeyWarnings warnings;
    test::FocusForInput(plot);
    test::PressKey(plot, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([] { return WatchWindow() != nullptr; }, 60000)) << "Ctrl+W opened no watch window";
    EXPECT_EQ(warnings.Count(), 0) << "another command claims Ctrl+W";
    EXPECT_TRUE(AnalysisViewOf(Analysis())) << "the analysis window stays open";
  }

  void CtrlShiftGOnASchematicOpensGlobalSettings() {
    CCirView* view = OpenExampleSchematic();
    ASSERT_TRUE(view);
    const int page = view->PanePage(view->ActivePane());
    std::string title;
    WhenModalShows([&](QWidget* dialog) {
      title = dialog->windowTitle().toStdString();
      static_cast<QDialog*>(dialog)->reject();
    });
    test::FocusForInput(view->Area());
    test::PressKey(view->Area(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(WaitFor([&] { return !title.empty(); }, 60000)) << "Ctrl+Shift+G opened nothing";
    EXPECT_EQ(title, "Global Settings");
    EXPECT_EQ(view->PanePage(view->ActivePane()), page) << "the schematic stays on its page";
    // Ctrl+G alone still flips the schematic to its text page.
    test::FocusForInput(view->Area());
    test::PressKey(view->Area(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !view->PaneShowsSchematic(view->ActivePane()); }, 60000));
  }
};

TEST_F(WindowKeys, CtrlWInTheAnalysisWindowOpensTheWatchWindow) { CtrlWInTheAnalysisWindowOpensTheWatchWindow(); }
TEST_F(WindowKeys, CtrlShiftGOnASchematicOpensGlobalSettings) { CtrlShiftGOnASchematicOpensGlobalSettings(); }

// The same on a real X server (tests/analysis/ui/run_on_xvfb starts one).
class RealXKeys : public WindowKeys {
 protected:
  void SetUp() override {
    if (!OnRealX()) GTEST_SKIP() << "needs an X server (run_on_xvfb)";
    WindowKeys::SetUp();
  }
};

TEST_F(RealXKeys, CtrlWInTheAnalysisWindowOpensTheWatchWindow) { CtrlWInTheAnalysisWindowOpensTheWatchWindow(); }
TEST_F(RealXKeys, CtrlShiftGOnASchematicOpensGlobalSettings) { CtrlShiftGOnASchematicOpensGlobalSettings(); }

}  // namespace
}  // namespace qv::test_ui
