// Whole-waveform curves: recorded over an uneven run, resampled and replayed.
#include <gtest/gtest.h>
#include <numbers>

#include <algorithm>
#include <cmath>
#include <vector>

#include "expr/fft_curves.h"
#include "expr_test_support.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {


// These tests record an expression over a run one time point at a time, then turn the recorded
// columns into a plotted curve and check its values. The fixture members carry the state:
// compiling ties the expression to the columns, each evaluation that is given the columns records
// a point, and the abscissae list must gain one entry for that point. PrepareWaveformCurve comes
// last, with either an even grid to resample onto or a null one. The final test calls the
// interpolation routine directly, without the fixture.
class FftCurveTest : public test::ExprTest {
 protected:
  // The base class clears the program state first; setting the analysis kind before that would let
  // the reset overwrite it.
  void SetUp() override {
    test::ExprTest::SetUp();
    CurrentAnalysis().g_analysisKind = 0;
  }
  // Compiles for a plot panel and records it over an unevenly stepped transient run.
  void Record(const char* text, double end, int steps) {
    CompileContext context;
    InitCompileContext(context, text, &e_, 0x11, 0x840);
    // The columns must be attached before compiling, and the same object is passed to the
    // evaluator and to PrepareWaveformCurve.
    context.waveform = &wc_;
    ASSERT_EQ(CompileExpression(context), 0) << text;
    ASSERT_TRUE(e_.IsWholeWaveform());
    for (int i = 0; i <= steps; ++i) {
      double u = static_cast<double>(i) / steps;
      // The step varies by at most 5 percent, since dt/du is end * (1 + 0.05 * cos(6 pi u)). Time
      // therefore always rises, and the sine term vanishes at u = 0 and u = 1, so the run still
      // spans exactly 0 to end.
      double t = end * (u + 0.05 * std::sin(2 * std::numbers::pi * 3 * u) / (2 * std::numbers::pi * 3));
      RunData().vars.time = t;
      double v[2];
      ASSERT_EQ(EvaluateExpression(e_, v, &wc_), 0);
      abscissae_.push_back(t);
    }
  }
  FftParameters Parameters(double end, int points) {
    FftParameters p;
    p.start = 0;
    p.end = end;
    p.span = end;
    p.points = points;
    return p;
  }
  CompiledExpression e_;
  WaveformColumns wc_;
  // Filled inside the call that uses it: an assignment yields an object whose address can be
  // passed, which the temporary returned by Parameters could not give.
  FftParameters grid_;
  std::vector<double> abscissae_;
};

TEST_F(FftCurveTest, HarmOfAnUnevenlyRecordedSine) {
  // Over 1 ms the lines lie 1 / 1e-3 = 1000 Hz apart, so the 1K sine falls on index 1 with its
  // amplitude 2, the 3K sine on index 3 with 0.5, and index 2 stays empty.
  Record("HARM(2*SIN(2*PI*1K*T) + 0.5*SIN(2*PI*3K*T))", 1e-3, 4000);
  PreparedCurve curve;
  ASSERT_EQ(PrepareWaveformCurve(e_, wc_, abscissae_, &(grid_ = Parameters(1e-3, 64)), 0, false, curve), 0);
  ASSERT_EQ(curve.values.size(), 64u);
  EXPECT_NEAR(curve.Plotted(1), 2, 1e-3);
  EXPECT_NEAR(curve.Plotted(3), 0.5, 1e-3);
  EXPECT_NEAR(curve.Plotted(2), 0, 1e-3);
  EXPECT_NEAR(curve.secondAxis[1], 1000, 1e-9);
}

TEST_F(FftCurveTest, MagnitudeOfFftReplaysTwice) {
  Record("MAG(FFT(SIN(2*PI*2K*T)))", 1e-3, 4000);
  PreparedCurve curve;
  ASSERT_EQ(PrepareWaveformCurve(e_, wc_, abscissae_, &(grid_ = Parameters(1e-3, 32)), 0, false, curve), 0);
  // The unscaled transform of a unit sine over 32 points: N/2 at harmonics 2 and N-2.
  EXPECT_NEAR(curve.Plotted(2), 16, 0.05);
  EXPECT_NEAR(curve.Plotted(30), 16, 0.05);
  EXPECT_NEAR(curve.Plotted(5), 0, 0.05);
  EXPECT_EQ(curve.values[2][1], 0);  // the magnitude is real
}

TEST_F(FftCurveTest, OperatorsAfterAFunctionWorkOnItsResultColumn) {
  Record("HARM(SIN(2*PI*1K*T))*10 + 1", 1e-3, 2000);
  PreparedCurve curve;
  ASSERT_EQ(PrepareWaveformCurve(e_, wc_, abscissae_, &(grid_ = Parameters(1e-3, 16)), 0, false, curve), 0);
  // Harmonic 1 has amplitude 1, giving 1*10 + 1 = 11. Harmonic 4 is 0 and still gives 1, which
  // shows that the addition acts on the transformed column and not on the recorded sine.
  EXPECT_NEAR(curve.Plotted(1), 11, 1e-2);
  EXPECT_NEAR(curve.Plotted(4), 1, 1e-2);
}

TEST_F(FftCurveTest, TwoOrFewerPointsPrepareNothing) {
  CompileContext context;
  InitCompileContext(context, "FFT(T)", &e_, 0x11, 0x840);
  context.waveform = &wc_;
  ASSERT_EQ(CompileExpression(context), 0);
  double v[2];
  RunData().vars.time = 0;
  EvaluateExpression(e_, v, &wc_);
  RunData().vars.time = 1;
  EvaluateExpression(e_, v, &wc_);
  PreparedCurve curve;
  // Too few points is not an error: the call returns 0 and leaves the curve empty, so a caller
  // must look at the size before reading values.
  EXPECT_EQ(PrepareWaveformCurve(e_, wc_, {0, 1}, &(grid_ = Parameters(1, 8)), 0, false, curve), 0);
  EXPECT_TRUE(curve.values.empty());
}

TEST_F(FftCurveTest, NormalisingWithoutAGridKeepsTheRecordedPoints) {
  CompileContext context;
  InitCompileContext(context, "NORMMAX(SIN(2*PI*1K*T)+2)", &e_, 0x11, 0x840);
  context.waveform = &wc_;
  ASSERT_EQ(CompileExpression(context), 0);
  // Uneven points that miss the sine's top: the largest recorded value becomes 1.
  const std::vector<double> times = {0, 0.1e-3, 0.22e-3, 0.3e-3, 0.45e-3, 0.7e-3, 0.9e-3};
  double largest = 0;
  for (double t : times) {
    RunData().vars.time = t;
    double v[2];
    ASSERT_EQ(EvaluateExpression(e_, v, &wc_), 0);
    abscissae_.push_back(t);
    // The sine peaks at 0.25 ms, between two samples, so the largest value is the one at 0.22 ms,
    // about 2.982 and not 3. The first point then plots as 2 / 2.982, about 0.671.
    largest = std::max(largest, std::sin(2 * std::numbers::pi * 1e3 * t) + 2);
  }
  PreparedCurve curve;
  ASSERT_EQ(PrepareWaveformCurve(e_, wc_, abscissae_, nullptr, 0, false, curve), 0);
  ASSERT_EQ(curve.values.size(), times.size());
  EXPECT_EQ(curve.firstAxis, times);
  for (std::size_t k = 0; k < times.size(); ++k)
    EXPECT_NEAR(curve.Plotted(static_cast<int>(k)), (std::sin(2 * std::numbers::pi * 1e3 * times[k]) + 2) / largest, 1e-12);
}

TEST(ResampleColumn, InterpolatesBothPartsAndContinues) {
  std::vector<double> x = {0, 1, 3};
  std::vector<std::array<double, 2>> v = {{0, 0}, {10, -2}, {30, 2}};
  std::array<double, 2> out;
  int pos = ResampleColumn(0.5, x, v, 0, out);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], -1);
  // Starts from the position the first call returned. Abscissa 2 lies halfway between 1 and 3, so
  // the parts are (10+30)/2 = 20 and (-2+2)/2 = 0, and the returned 1 is the index of the
  // interval's left point.
  pos = ResampleColumn(2, x, v, pos, out);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(out[0], 20);
  EXPECT_EQ(out[1], 0);
}

}  // namespace
}  // namespace qv
