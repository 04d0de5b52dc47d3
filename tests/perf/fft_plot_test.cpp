// The FFT window's computation on hand-made curves: a square wave sampled over one period
// gives its odd harmonics at 4/(n pi) of the amplitude and no even ones; every run of the
// source is a branch of its own; a curve that names no plotted curve stays empty; a point
// count that is not a power of two is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "perf/fft_plot.h"
#include "tests/plot/stored_curves.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A square wave of amplitude `a` and period 1 ms over one period, its edges between the
// samples of a 1024-point transform; one branch per amplitude.
void SquareWaves(test::StoredCurves& curves, const std::vector<double>& amplitudes) {
  curves.AddPanel(1, 0, 1e-3, -2, 2);
  curves.Begin();
  const double edge = 0.5e-3 / 1024;  // half a sample step
  for (double a : amplitudes) {
    curves.Branch(6, [&](int, int i) -> std::pair<double, double> {
      const double t[6] = {0, edge, edge + 1e-9, 0.5e-3 + edge, 0.5e-3 + edge + 1e-9, 1e-3};
      const double v[6] = {-a, -a, a, a, -a, -a};
      return {t[i], v[i]};
    });
  }
}

double HarmonicY(const CG2DDoc& doc, int branch, int n) {
  const PlotPanel& p = doc.Panel(0);
  return doc.PointValue(p.yColumn, doc.BranchStart(p, branch) + n);
}

TEST(FftPlot, SquareWaveHasOddHarmonicsOfFourOverNPi) {
  test::StoredCurves curves;
  SquareWaves(curves, {1.0, 2.5});
  CurveWindow window;
  window.curves.push_back(FftPlot::NewCurve(0, "V(1)"));
  FftPlot plot;
  ASSERT_EQ(plot.Compute(curves.doc, window), kMsgOk);
  const CG2DDoc& doc = plot.Store().Doc();
  ASSERT_EQ(doc.BranchCount(), 2);
  EXPECT_EQ(doc.Panel(0).yText, "Harm(V(1))");
  for (int branch = 0; branch < 2; ++branch) {
    const double a = branch == 0 ? 1.0 : 2.5;
    EXPECT_EQ(doc.BranchEnd(doc.Panel(0), branch) - doc.BranchStart(doc.Panel(0), branch) + 1, 1024);
    EXPECT_NEAR(HarmonicY(doc, branch, 0), 0.0, 1e-9);
    for (int n = 1; n <= 15; ++n) {
      const double expected = n % 2 ? 4.0 * a / (n * kPi) : 0.0;
      EXPECT_NEAR(HarmonicY(doc, branch, n), expected, 1e-3 * a) << "harmonic " << n;
    }
  }
  // Harmonic i lies at i / span.
  const PlotPanel& p = doc.Panel(0);
  EXPECT_NEAR(doc.PointValue(p.xColumn, doc.BranchStart(p, 0) + 3), 3000.0, 1e-6);
}

TEST(FftPlot, DisplaysOfTheFundamental) {
  test::StoredCurves curves;
  SquareWaves(curves, {1.0});
  CurveWindow window;
  for (int what : {kFftDb, kFftReal, kFftImaginary}) {
    window.curves.push_back(FftPlot::NewCurve(0, "V(1)"));
    window.curves.back().spec.what = what;
  }
  FftPlot plot;
  ASSERT_EQ(plot.Compute(curves.doc, window), kMsgOk);
  const CG2DDoc& doc = plot.Store().Doc();
  auto y = [&](int panel, int n) { return doc.PointValue(doc.Panel(panel).yColumn, doc.BranchStart(doc.Panel(panel), 0) + n); };
  const double fundamental = 4.0 / kPi;
  EXPECT_NEAR(y(0, 1), 20 * std::log10(fundamental), 1e-2);
  EXPECT_NEAR(std::hypot(y(1, 1), y(2, 1)), fundamental, 1e-3);
  EXPECT_EQ(doc.Panel(0).yText, "DB(Harm(V(1)))");
  EXPECT_EQ(doc.Panel(2).yText, "IM(FFTS(V(1)))");
}

TEST(FftPlot, ACurveThatNamesNoPlottedCurveStaysEmpty) {
  test::StoredCurves curves;
  SquareWaves(curves, {1.0});
  CurveWindow window;
  window.curves.push_back(FftPlot::NewCurve(0, "V(9)"));
  FftPlot plot;
  EXPECT_EQ(plot.Compute(curves.doc, window), kMsgOk);
  // Only the two placeholder points a curve needs to be scaled.
  EXPECT_EQ(plot.Store().Doc().Panel(0).lastPoint, 1);
}

TEST(FftPlot, APointCountThatIsNoPowerOfTwoIsRefused) {
  test::RecordingUi ui;
  test::StoredCurves curves;
  SquareWaves(curves, {1.0});
  CurveWindow window;
  window.settings.fft.pointsText = "1000";
  window.curves.push_back(FftPlot::NewCurve(0, "V(1)"));
  FftPlot plot;
  EXPECT_EQ(plot.Compute(curves.doc, window), kMsgAlreadyReported);
  EXPECT_FALSE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
