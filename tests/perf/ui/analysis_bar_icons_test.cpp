// The tool bars of the analysis windows (2D plot, Monte Carlo histogram, 3D, performance,
// FFT) as the user gets them through the program: every button the kind's bar shows has a
// drawing of the program's own (no lettered stand-in), and a click on one of its buttons
// runs its command (a view switch on the document, or the window's Properties sheet). Offscreen the click is Qt's; on an X display
// (run-on-xvfb) it is a real click through the server (xdotool).
#include <QGuiApplication>
#include <QToolBar>
#include <QToolButton>

#include "app/tool_buttons.h"
#include "perf/ui/derived_documents.h"
#include "platform/drawn_icons.h"
#include "tests/libedit/ui/library_editor_x_actions.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/support/xvfb_server.h"

namespace qv::test_plot {
namespace {

// An RC low pass stepped in R and C: a 2D plot, and the 3D, performance and FFT windows of it.
constexpr const char* kRcSteppedTwoWays =
    "RC stepped in R and C\r\n"
    "V1 IN 0 PULSE(0 1 0 1u 1u 0.5m 1m)\r\n"
    "R1 IN OUT 1k\r\n"
    "C1 OUT 0 10n\r\n"
    ".TRAN 1u 2m 0 1u\r\n"
    ".STEP R1 LIST 1k 2k 3k\r\n"
    ".STEP C1 LIST 10n 20n 30n\r\n"
    ".PLOT TRAN V(OUT)\r\n"
    ".END\r\n";

// A divider of toleranced resistors run 20 times: the Monte Carlo histogram.
constexpr const char* kDividerOfToleranceParts =
    "Divider with 5 % resistors\r\n"
    "V1 IN 0 DC 10\r\n"
    "R1 IN OUT RTOL 10K\r\n"
    "R2 OUT 0 RTOL 10K\r\n"
    ".MODEL RTOL RES(R=1 DEV=5%)\r\n"
    ".DC V1 0 10 5\r\n"
    ".MC 20 GAUSS SEED=3\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

class AnalysisBarIconsTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    if (HasFatalFailure()) return;
    window->Frame()->resize(1280, 900);
    window->Frame()->show();
  }
  // Adds the derived window of the command, with the sheet's first choices (and the
  // expression typed into "What To Plot" when one is given).
  CMDIView* AddDerivedWindow(int command, int kind, const char* expression, int clickControl = 0) {
    test::WhenModalShows([&](QWidget* dialog) {
      if (expression) test::TypeIntoControl(dialog, 20556, expression);
      if (clickControl) test::ClickControl(dialog, clickControl);
      test::ClickControl(dialog, kIdOk);
    });
    window->OnIdle();
    window->Command(command);
    QApplication::processEvents();
    const auto windows = DerivedWindowsOfKind(kind);
    return windows.empty() ? nullptr : DocumentWindowOf(*windows.back()).mainView;
  }
  static QToolBar* BarOf(CMDIView& view) {
    QWidget* box = view.parentWidget();
    return box ? box->findChild<QToolBar*>("WindowToolBar") : nullptr;
  }
  // Every button the kind's default bar shows is on the window's bar with its own drawing.
  static void ExpectDrawnButtons(CMDIView& view) {
    QToolBar* bar = BarOf(view);
    ASSERT_TRUE(bar) << "kind " << view.kind;
    int buttons = 0;
    for (const ButtonEntry& entry : DefaultWindowBar(view.kind)->entries) {
      if (entry.row < 0 || !entry.visible) continue;
      const char* name = ToolButtonTable()[static_cast<std::size_t>(entry.row)].name;
      QAction* action = bar->findChild<QAction*>(name);
      ASSERT_TRUE(action) << name << " missing on the bar of kind " << view.kind;
      EXPECT_TRUE(action->property(kDrawnIconProperty).toBool()) << name << " of kind " << view.kind << " is lettered";
      EXPECT_FALSE(action->icon().isNull()) << name;
      ++buttons;
    }
    EXPECT_GT(buttons, 5) << "kind " << view.kind;
    // A picture of the window with its bar under QV_SCREENSHOT_DIR, for a person to look at.
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      view.parentWidget()->grab().save(QString("%1/analysis-bar-kind-%2.png").arg(folder).arg(view.kind));
  }
  // Clicks the named switch of the view's bar and checks that the window's document took it.
  void ClickSwitch(CMDIView& view, const char* name) {
    view.ActivateFrame();
    QApplication::processEvents();
    window->OnIdle();
    QToolBar* bar = BarOf(view);
    ASSERT_TRUE(bar);
    QAction* action = bar->findChild<QAction*>(name);
    QString enabledSwitches;
    for (QAction* a : bar->actions())
      if (a->isEnabled()) enabledSwitches += a->objectName() + (a->isCheckable() ? "* " : " ");
    ASSERT_TRUE(action && action->isEnabled())
        << name << " of kind " << view.kind << "; enabled switches: " << enabledSwitches.toStdString();
    const int command = action->data().toInt();
    const bool before = AnalysisBarCommandChecked(view, command);
    QWidget* button = bar->widgetForAction(action);
    ASSERT_TRUE(button && button->isVisible()) << name << " is not shown on the bar of kind " << view.kind;
    if (QGuiApplication::platformName() == "xcb" && test::ProgramOnPath("xdotool")) {
      test::XClickOn(button);
      EXPECT_TRUE(test::XWaitFor([&] { return AnalysisBarCommandChecked(view, command) != before; }))
          << name << " clicked on X did not switch kind " << view.kind;
    } else {
      QTest::mouseClick(button, Qt::LeftButton);
      EXPECT_NE(AnalysisBarCommandChecked(view, command), before) << name << " did not switch kind " << view.kind;
    }
    window->OnIdle();
    EXPECT_EQ(action->isChecked(), !before) << "the button shows the switch's state";
  }
  // Clicks the view's Properties button: the window's Properties sheet opens (and is
  // cancelled).
  void ClickProperties(CMDIView& view) {
    view.ActivateFrame();
    QApplication::processEvents();
    window->OnIdle();
    QToolBar* bar = BarOf(view);
    ASSERT_TRUE(bar);
    QAction* action = bar->findChild<QAction*>("PROPERTY");
    ASSERT_TRUE(action && action->isEnabled()) << "kind " << view.kind;
    QWidget* button = bar->widgetForAction(action);
    ASSERT_TRUE(button && button->isVisible()) << "kind " << view.kind;
    QString title;
    test::WhenModalShows([&title](QWidget* dialog) {
      title = dialog->windowTitle();
      test::ClickControl(dialog, kIdCancel);
    });
    if (QGuiApplication::platformName() == "xcb" && test::ProgramOnPath("xdotool")) test::XClickOn(button);
    else QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(test::XWaitFor([&] { return !title.isEmpty(); }, 5000)) << "no sheet from kind " << view.kind;
    EXPECT_EQ(title, "Properties");
    QApplication::processEvents();
  }
};

TEST_F(AnalysisBarIconsTest, PlotThreeDPerformanceAndFftBarsAreDrawnAndTheirButtonsWork) {
  ASSERT_TRUE(OpenText("rc.ckt", kRcSteppedTwoWays));
  StartAndRun(cmd::kTransient);
  ASSERT_EQ(Analysis()->BranchCount(), 9);
  CMDIView* plot = View();
  ASSERT_TRUE(plot);
  CMDIView* surface = AddDerivedWindow(14600, kWindowGraph3D, "High_Y(V(OUT),1)");
  CMDIView* performance = AddDerivedWindow(14570, kWindowPerformance, "High_Y(V(OUT),1)");
  CMDIView* fft = AddDerivedWindow(14650, kWindowFft, nullptr, 1656);
  ASSERT_TRUE(surface && performance && fft);
  // The plot and 3D windows take their view switches from the bar; the performance and
  // FFT windows' bars offer their Properties sheet.
  const struct {
    CMDIView* view;
    const char* button;
  } cases[] = {{plot, "DATAPTS"}, {surface, "MINORLOG"}, {performance, "PROPERTY"}, {fft, "PROPERTY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ExpectDrawnButtons(*c.view);
    if (std::string(c.button) == "PROPERTY") ClickProperties(*c.view);
    else ClickSwitch(*c.view, c.button);
  }
}

TEST_F(AnalysisBarIconsTest, MonteCarloHistogramBarIsDrawnAndOpensItsProperties) {
  ASSERT_TRUE(OpenText("divider.ckt", kDividerOfToleranceParts));
  StartAndRun(cmd::kDc);
  CMDIView* histogram = AddDerivedWindow(17154, kWindowHistogram, "High_Y(V(OUT),1)");
  ASSERT_TRUE(histogram);
  ExpectDrawnButtons(*histogram);
  ClickProperties(*histogram);
}

}  // namespace
}  // namespace qv::test_plot
