// The analysis window of a transient run: it opens with the analysis, draws the curves
// while F2's run goes on, and its cursors read the run's stored points.
#include <algorithm>
#include <cmath>

#include "plot/cursor_search.h"
#include "plot/run_state.h"
#include "plot/ui/plot_commands.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

// RC = 1 kOhm x 100 nF; the pulse rises over 1 us from 0.1 ms, its middle at 0.1005 ms.
constexpr double kStepMiddle = 0.1005e-3;
constexpr double kTau = 1e-4;

class TransientWindowTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    StartAndRun(cmd::kTransient);
    doc = Analysis();
    view = View();
    ASSERT_TRUE(doc && view);
    // V(OUT) is the second curve of the .PRINT row.
    for (int i = 0; i < doc->PanelCount(); ++i)
      if (doc->Panel(i).yText == "V(OUT)") out = i;
    ASSERT_GE(out, 0);
  }
  const PlotPanel& Out() const { return doc->Panel(out); }
  double StoredY(int i) const { return *doc->GetPointValue(Out().yColumn, i); }
  double StoredX(int i) const { return *doc->GetPointValue(Out().xColumn, i); }
  // The selected curve becomes V(OUT) with Tab, as the user chooses it.
  void SelectOut() {
    for (int guard = 0; guard < 4 && doc->selectedPanel != out; ++guard) QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(doc->selectedPanel, out);
  }

  CG2DDoc* doc = nullptr;
  CG2DView* view = nullptr;
  int out = -1;
};

TEST_F(TransientWindowTest, F2RunsAndTheWindowDrawsTheCurveWhileTheRunGoesOn) {
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(DocumentWindowOf(*doc).title, "Transient Analysis");
  EXPECT_GT(view->liveDrawings, 0) << "nothing was drawn while the run went on";
  EXPECT_EQ(PlotRun().g_runActive, 0);
  // The picture shows V(OUT) in its colour where the run left it, near 1 at 1 ms.
  const QImage picture = view->Picture();
  const PlotPanel& p = Out();
  const QPoint end(ValueToPixel(p, kAxisX, StoredX(p.lastPoint)) - 1, ValueToPixel(p, kAxisY, StoredY(p.lastPoint)));
  EXPECT_GT(ColorPixelsNear(picture, end, 2, p.style.lineColor), 0);
  // After the run the window scales with the mouse (Scale mode).
  EXPECT_EQ(view->Mode(), plotcmd::kScaleMode);
  SaveScreenshot("plot-transient.png");  // last: it resizes the window
}

TEST_F(TransientWindowTest, TheLeftCursorAtOneTimeConstantReadsOneMinusOneOverE) {
  QTest::keyClick(view, Qt::Key_F8);
  ASSERT_TRUE(view->CursorMode());
  SelectOut();
  // A click near t = RC after the step puts the left cursor on the curve there.
  const double t = kStepMiddle + kTau;
  view->Redraw();
  QApplication::processEvents();
  const QPoint click(ValueToPixel(Out(), kAxisX, t), (Out().layout.plot.top + Out().layout.plot.bottom) / 2);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, click);
  EXPECT_NEAR(Out().cursors[0].x, t, 2.0 * (Out().high[kAxisX] - Out().low[kAxisX]) / Out().layout.pixelWidth);
  // At exactly t = RC the cursor reads 1 - 1/e within the numeric output's precision (its
  // value tables print V(OUT) with three decimals: one unit of the last digit).
  ASSERT_TRUE(MoveCursorToValue(*doc, out, t, 0, kAxisX, 0, 0));
  EXPECT_NEAR(Out().cursors[0].y, 1.0 - std::exp(-1.0), 1e-3);
  // The readout shows the cursor's value in the curve's format.
  EXPECT_EQ(CursorReadoutOf(*doc, Out(), kAxisY).left, Out().FormatAxisValue(kAxisY, Out().cursors[0].y));
  // The right cursor three time constants later.
  ASSERT_TRUE(MoveCursorToValue(*doc, out, kStepMiddle + 3 * kTau, 1, kAxisX, 0, 0));
  SaveScreenshot("plot-cursors.png");
}

TEST_F(TransientWindowTest, CursorFunctionsAgreeWithTheStoredPoints) {
  QTest::keyClick(view, Qt::Key_F8);
  SelectOut();
  const int first = doc->BranchStart(Out(), 0), last = doc->BranchEnd(Out(), 0);
  int high = first, low = first;
  for (int i = first; i <= last; ++i) {
    if (StoredY(i) > StoredY(high)) high = i;
    if (StoredY(i) < StoredY(low)) low = i;
  }
  auto left = [&] { return Out().cursors[0]; };
  ASSERT_TRUE(view->Command(18674));  // High
  EXPECT_EQ(left().point, high - first);
  EXPECT_EQ(left().y, StoredY(high));
  ASSERT_TRUE(view->Command(18675));  // Low
  EXPECT_EQ(left().y, StoredY(low));
  // The charging curve only rises: Peak is the end of the branch, Valley wraps to the low.
  ASSERT_TRUE(view->Command(18672));
  EXPECT_EQ(left().point, last - first);
  ASSERT_TRUE(view->Command(18673));
  EXPECT_EQ(left().y, StoredY(low));
  // Next data point with the arrow keys: the left cursor steps, Shift moves the right one.
  ASSERT_TRUE(view->Command(18670));
  const int before = left().point;
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(left().point, (before + 1) % (last - first + 1));
  QTest::keyClick(view, Qt::Key_End, Qt::AltModifier);  // Bottom of the one branch
  for (int k = 0; k < 5; ++k) QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
  const PanelCursor l = left(), r = Out().cursors[1];
  EXPECT_EQ(r.y, StoredY(first + r.point));
  EXPECT_EQ(r.x, StoredX(first + r.point));
  // The cursor-to-cursor readouts: delta and slope of the two stored points.
  const CursorReadout y = CursorReadoutOf(*doc, Out(), kAxisY);
  EXPECT_EQ(y.delta, Out().FormatAxisValue(kAxisY, r.y - l.y));
  EXPECT_EQ(y.slope, Out().FormatAxisValue(kAxisY, (r.y - l.y) / (r.x - l.x)));
  const CursorReadout x = CursorReadoutOf(*doc, Out(), kAxisX);
  EXPECT_EQ(x.delta, Out().FormatAxisValue(kAxisX, r.x - l.x));
  EXPECT_EQ(x.left, Out().FormatAxisValue(kAxisX, l.x));
}

TEST_F(TransientWindowTest, ScaleCommandsWithTheMouseAndKeys) {
  const PlotPanel& p = Out();
  const double low = p.low[kAxisX], high = p.high[kAxisX];
  // A zoom box drawn with the mouse in Scale mode.
  QTest::keyClick(view, Qt::Key_F7);
  const RectValue r = p.layout.plot;
  const QPoint a(r.left + (r.right - r.left) / 4, r.top + 10), b(r.left + (r.right - r.left) / 2, r.bottom - 10);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(view, (a + b) / 2);
  QTest::mouseMove(view, b);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, b);
  const double span = high - low;
  EXPECT_NEAR(p.low[kAxisX], low + span / 4, span / 50);
  EXPECT_NEAR(p.high[kAxisX], low + span / 2, span / 50);
  // Ctrl+Home goes back to the limit scales; Ctrl+wheel toward the user zooms in.
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(p.low[kAxisX], low);
  EXPECT_DOUBLE_EQ(p.high[kAxisX], high);
  QApplication::processEvents();
  const QPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_DOUBLE_EQ(p.low[kAxisX], low + span / 4);
  // Ctrl+Left shifts by a tenth of the span.
  const double before = p.low[kAxisX];
  QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_NEAR(p.low[kAxisX], before - 0.1 * (p.high[kAxisX] - p.low[kAxisX]), 1e-15);
}

TEST_F(TransientWindowTest, ClosingTheWindowEndsTheAnalysisAndKeepsTheDocument) {
  view->Frame()->close();
  QApplication::processEvents();
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_EQ(View(), nullptr);
  // The circuit's analysis document survives with its settings.
  auto* circuit = dynamic_cast<CCTDoc*>(GetTopDocument());
  ASSERT_TRUE(circuit);
  EXPECT_EQ(circuit->analysisDocument, static_cast<CDoc*>(doc));
  EXPECT_NE(doc->kindSettings[0].placement.length, 0);
}

}  // namespace
}  // namespace qv::test_plot
