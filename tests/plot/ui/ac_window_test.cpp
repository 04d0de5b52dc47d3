// AC runs in the analysis window: dB and phase over log frequency in two plot groups, and
// the same network's reflection on a Smith chart and a polar plot, checked in the pixels.
#include <complex>

#include "plot/cursor_search.h"
#include "plot/plot_grid.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

// The RC low-pass of the examples with its two curves in two .PLOT statements (two plot
// groups): corner 1.59 kHz.
const char* const kBode =
    "RC low-pass: Bode plot\r\n"
    "V1 IN 0 AC 1\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".AC DEC 20 10 1MEG\r\n"
    ".PLOT AC DB(V(OUT))\r\n"
    ".PLOT AC PH(V(OUT))\r\n"
    ".END\r\n";

// A 50 ohm source drives a load of 1 uF in series with 50 ohm: V(2) = Z / (Z + 50), so
// 2 V(2) - 1 is the load's reflection (Z - 50) / (Z + 50): an open at low frequencies
// (the right edge of the chart), a matched 50 ohm at high ones (its centre).
const char* const kReflection =
    "Reflection of a series RC load\r\n"
    "V1 1 0 AC 1\r\n"
    "RS 1 2 50\r\n"
    "C1 2 3 1U\r\n"
    "RL 3 0 50\r\n"
    ".AC DEC 20 10 100MEG\r\n"
    ".PRINT AC V(2)\r\n"
    ".END\r\n";

TEST_F(PlotWindowTest, AnAcRunPlotsDecibelsAndPhaseInTwoPanelsOnLogFrequency) {
  ASSERT_TRUE(OpenText("bode.ckt", kBode));
  StartAndRun(cmd::kAc);
  CG2DDoc& doc = *Analysis();
  ASSERT_EQ(doc.PanelCount(), 2);
  const PlotPanel& db = doc.Panel(0);
  const PlotPanel& phase = doc.Panel(1);
  EXPECT_EQ(db.plotGroup, 1);
  EXPECT_EQ(phase.plotGroup, 2);
  EXPECT_EQ(db.linear[kAxisX], 0);
  EXPECT_EQ(phase.linear[kAxisX], 0);
  EXPECT_GT(phase.layout.plot.top, db.layout.plot.bottom) << "the phase panel lies below the dB panel";
  EXPECT_NEAR(db.low[kAxisX], 10, 1e-9);
  EXPECT_NEAR(db.high[kAxisX], 1e6, 1e-3);
  // Where the curves must be: 0 dB and 0 degrees at 10 Hz, -3 dB and -45 degrees at the
  // corner, each drawn in its curve's colour.
  const QImage picture = View()->Picture();
  const double corner = 1.0 / (2 * M_PI * 1e3 * 100e-9);
  struct Point {
    const PlotPanel* panel;
    double f, y;
  };
  const Point points[] = {{&db, 10.0, 20 * std::log10(1 / std::hypot(1.0, 10 / corner))},
                          {&db, corner, -3.0103},
                          {&db, 1e5, 20 * std::log10(1 / std::hypot(1.0, 1e5 / corner))},
                          {&phase, corner, -45.0},
                          {&phase, 1e5, -std::atan(1e5 / corner) * 180 / M_PI}};
  for (const Point& p : points) {
    const QPoint at(ValueToPixel(*p.panel, kAxisX, p.f), ValueToPixel(*p.panel, kAxisY, p.y));
    EXPECT_GT(ColorPixelsNear(picture, at, 2, p.panel->style.lineColor), 0) << p.panel->yText << " at " << p.f;
  }
  // The slope of the dB curve two decades past the corner: -20 dB per decade.
  QTest::keyClick(View(), Qt::Key_F8);
  ASSERT_TRUE(MoveCursorToValue(doc, 0, 1e5, 0, kAxisX, 0, 0));
  ASSERT_TRUE(MoveCursorToValue(doc, 0, 1e6, 1, kAxisX, 0, 0));
  doc.Panel(0).slopeUnit = 2;
  EXPECT_EQ(SlopeText(doc.Panel(0), kAxisX, kAxisY, 2).substr(0, 3), "-19");
  QTest::keyClick(View(), Qt::Key_F7);
  // The grids of Scope > View (an AC window starts without them): decade lines and the
  // minor lines between them on the frequency axis.
  for (int command : {18403, 18404, 18405}) ASSERT_TRUE(View()->Command(command));
  EXPECT_EQ(doc.limits.kinds[1].optionFlags & 0x38, 0x38);
  SaveScreenshot("plot-bode.png");
}

class ChartTest : public PlotWindowTest {
 protected:
  // The reflection on a chart of the type (the limits window's choices, set here).
  void RunChart(int chartType) {
    ASSERT_TRUE(OpenText("reflection.ckt", kReflection));
    window->Command(cmd::kAc);
    CG2DDoc& doc = *Analysis();
    LimitsRow& row = doc.limits.kinds[1].rows[0];
    row.xExpression = "F";
    row.yExpression = "2*V(2)-1";
    row.chartType = chartType;
    row.smithScaleFactor = "50";
    row.plotGroup = '1';
    window->OnIdle();
    QTest::keyClick(window->Frame(), Qt::Key_F2);
    if (!doc.HasPlotData()) window->Command(cmd::kRun);
    ASSERT_TRUE(doc.HasPlotData());
    QApplication::processEvents();
  }
  // The chart's centre and the right end of its horizontal axis both show the curve.
  void ExpectCentreAndRightEdge(const char* screenshot) {
    CG2DDoc& doc = *Analysis();
    const PlotPanel& p = doc.Panel(0);
    const QImage picture = View()->Picture();
    const PanelLayout& l = p.layout;
    const QPoint centre(l.circleX, l.circleY);
    const QPoint right(l.circleX + static_cast<int>(l.circleRadius), l.circleY);
    EXPECT_GT(ColorPixelsNear(picture, centre, 2, p.style.lineColor), 0) << "50 ohm is not at the centre";
    EXPECT_GT(ColorPixelsNear(picture, right, 3, p.style.lineColor), 0) << "the open is not at the right edge";
    // The stored points agree: the last is the match, the first the open.
    EXPECT_LT(std::hypot(*doc.GetPointValue(p.xColumn, p.lastPoint), *doc.GetPointValue(p.yColumn, p.lastPoint)), 1e-3);
    EXPECT_GT(*doc.GetPointValue(p.xColumn, 0), 0.99);
    SaveScreenshot(screenshot);
  }
};

TEST_F(ChartTest, ASmithChartPutsAMatchedLoadAtTheCentreAndAnOpenAtTheRightEdge) {
  RunChart(kPlotSmith);
  ExpectCentreAndRightEdge("plot-smith.png");
  // Its readout: the impedance of the reflection, 50 ohm at the match.
  const PlotPanel& p = Analysis()->Panel(0);
  EXPECT_EQ(p.impedance, 50.0);
  EXPECT_EQ(FormatComplexValue(p, 0.0, 0.0, true).substr(0, 2), "50");
}

TEST_F(ChartTest, APolarPlotPutsTheSamePointsAtTheCentreAndTheRightEdge) {
  RunChart(kPlotPolar);
  ExpectCentreAndRightEdge("plot-polar.png");
  // The outer circle is the largest magnitude, the open's.
  const PlotPanel& p = Analysis()->Panel(0);
  EXPECT_NEAR(p.layout.outerValue, std::hypot(*Analysis()->GetPointValue(p.xColumn, 0), *Analysis()->GetPointValue(p.yColumn, 0)), 1e-12);
}

}  // namespace
}  // namespace qv::test_plot
