// Stepped and Monte Carlo runs in the analysis window: one curve branch per case, the
// branch labels, and the run-time keys (Esc stops, Pause holds, P prints the values).
#include <QTimer>
#include <set>

#include "plot/curve_decimation.h"
#include "plot/plot_labels.h"
#include "plot/run_state.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_dialogs.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

// Every branch of a curve has points of its own (a curve that differs from the others)
// and a polyline in the window.
void ExpectBranchCurves(CG2DDoc& doc, int panel, int branches) {
  ASSERT_EQ(doc.BranchCount(), branches);
  const PlotPanel& p = doc.Panel(panel);
  std::set<double> ends;
  for (int b = 0; b < branches; ++b) {
    const int end = doc.BranchEnd(p, b);
    ASSERT_GE(end, doc.BranchStart(p, b)) << "branch " << b;
    ends.insert(*doc.GetPointValue(p.yColumn, end));
    EXPECT_FALSE(BuildBranchPolyline(doc, p, b).empty()) << "branch " << b;
  }
  EXPECT_EQ(static_cast<int>(ends.size()), branches) << "every branch is a curve of its own";
}

// Label Branches through its dialog (automatic location, OK); the texts it placed.
std::vector<std::string> LabelBranchesWithTheDialog(CG2DView& view) {
  test::WhenModalShows([](QWidget* dialog) {
    auto* automatic = dynamic_cast<QAbstractButton*>(FindControl(dialog, kControlAutomaticLocation));
    ASSERT_TRUE(automatic);
    automatic->click();
    static_cast<QDialog*>(dialog)->done(1);
  });
  EXPECT_TRUE(view.Command(plotcmd::kLabelBranches));
  std::vector<std::string> texts;
  for (const PlotObject& o : PlotObjectsOf(view.Doc()))
    if (o.type == kPlotObjectText) texts.push_back(o.text);
  return texts;
}

TEST_F(PlotWindowTest, ASteppedRunPlotsOneLabelledBranchPerCase) {
  ASSERT_TRUE(OpenExample("stepped_rc.ckt"));
  StartAndRun(cmd::kTransient);
  CG2DDoc& doc = *Analysis();
  ExpectBranchCurves(doc, 0, 6);  // three resistances at two temperatures
  const std::vector<std::string> labels = LabelBranchesWithTheDialog(*View());
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), 6u) << "each case labelled differently";
  for (const std::string& label : labels) {
    EXPECT_NE(label.find("R1="), std::string::npos) << label;
    EXPECT_NE(label.find("Temperature="), std::string::npos) << label;
  }
  EXPECT_EQ(labels.front(), "Temperature=25 R1=1K");
  // The labels are drawn, and the tracker of a cursor names its branch.
  View()->Redraw();
  QTest::keyClick(View(), Qt::Key_F8);
  ASSERT_TRUE(View()->Command(plotcmd::kTrackerBranchInfo));
  QTest::keyClick(View(), Qt::Key_Up);  // the left cursor to the next branch
  EXPECT_EQ(doc.Panel(0).cursors[0].branch, 1);
  SaveScreenshot("plot-stepped.png");
}

TEST_F(PlotWindowTest, AMonteCarloRunPlotsOneBranchPerCase) {
  ASSERT_TRUE(OpenExample("mc_divider.ckt"));
  StartAndRun(cmd::kDc);
  CG2DDoc& doc = *Analysis();
  ExpectBranchCurves(doc, 1, 20);  // I(R1): LOT moves the current, not the ratio
  const std::vector<std::string> labels = LabelBranchesWithTheDialog(*View());
  ASSERT_EQ(labels.size(), 20u);
  EXPECT_EQ(labels.front(), "Case=1");
  EXPECT_EQ(labels.back(), "Case=20");
}

// A run long enough for the keys: 200 000 points of the RC low-pass.
const char* const kLongRun =
    "Long RC run\r\n"
    "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2)\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".TRAN 20U 1 0 5U\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".END\r\n";

TEST_F(PlotWindowTest, EscStopsTheRunAndKeepsItsCurve) {
  ASSERT_TRUE(OpenText("long.ckt", kLongRun));
  window->Command(cmd::kTransient);
  CG2DView* view = View();
  ASSERT_TRUE(view);
  bool pressed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!PlotRun().g_runActive || pressed || Analysis()->Panel(0).lastPoint < 2000) return;
    pressed = true;
    QTest::keyClick(view, Qt::Key_Escape);
  });
  timer.start(5);
  window->Command(cmd::kRun);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(PlotRun().g_runActive, 0);
  const PlotPanel& p = Analysis()->Panel(0);
  EXPECT_GT(p.lastPoint, 2000) << "the curve so far is kept";
  EXPECT_LT(*Analysis()->GetPointValue(p.xColumn, p.lastPoint), 0.9) << "the run ended early";
  EXPECT_GT(view->liveDrawings, 0);
}

TEST_F(PlotWindowTest, PauseHoldsTheRunAndPTogglesThePrintedValues) {
  ASSERT_TRUE(OpenText("long.ckt", kLongRun));
  window->Command(cmd::kTransient);
  CG2DView* view = View();
  ASSERT_TRUE(view);
  int step = 0;
  bool sawPause = false, runRefused = false, printed = false;
  int pointsWhilePaused = -1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!PlotRun().g_runActive) return;
    CG2DDoc& doc = *Analysis();
    switch (step) {
      case 0:
        if (doc.Panel(0).lastPoint < 1000) return;
        QTest::keyClick(view, Qt::Key_P);
        ++step;
        break;
      case 1:
        printed = doc.printValues != 0;
        QTest::keyClick(view, Qt::Key_Pause);
        ++step;
        break;
      case 2:
        if (!PlotRun().g_runPaused) return;
        sawPause = true;
        pointsWhilePaused = doc.Panel(0).lastPoint;
        runRefused = !view->IsCommandEnabled(plotcmd::kRun);
        ++step;
        break;
      case 3:
        // Still held: no point was added; Pause again goes on, Esc then stops.
        EXPECT_EQ(doc.Panel(0).lastPoint, pointsWhilePaused);
        QTest::keyClick(view, Qt::Key_Pause);
        ++step;
        break;
      case 4:
        if (PlotRun().g_runPaused) return;
        QTest::keyClick(view, Qt::Key_Escape);
        ++step;
        break;
      default: break;
    }
  });
  timer.start(10);
  window->Command(cmd::kRun);
  EXPECT_TRUE(printed) << "P switches the values on";
  EXPECT_TRUE(sawPause);
  EXPECT_TRUE(runRefused) << "Run is off while paused";
  EXPECT_GE(step, 5);
  EXPECT_EQ(PlotRun().g_runPaused, 0);
  EXPECT_EQ(PlotRun().g_runActive, 0);
}

}  // namespace
}  // namespace qv::test_plot
