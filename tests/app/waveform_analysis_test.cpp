// Whole-waveform curves, performance functions, model parameter operands and difference
// curves on SPICE texts run the way a user runs them (run entry, then the analysis
// document's run), checked against closed forms and a direct Fourier transform.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/numeric_output.h"
#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_settings.h"
#include "core/state_registry.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "plot/g2d_doc.h"
#include "tests/app/text_document_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {


class WaveformAnalysisTest : public test::TextDocumentTest {
 protected:
  // Compiles the circuit for a transient run and replaces its curve rows by (X, Y) pairs,
  // each plotted in group 1.
  void Prepare(const std::string& text, const std::vector<std::pair<const char*, const char*>>& rows) {
    doc->PageText(0)->SetText(text);
    ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
    CG2DDoc& analysis = Analysis();
    ASSERT_EQ(analysis.limits.SetLimitsRowCount(0, 0), kMsgOk);
    ASSERT_EQ(analysis.limits.SetLimitsRowCount(0, static_cast<int>(rows.size())), kMsgOk);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      LimitsRow& row = analysis.limits.kinds[0].rows[i];
      row.xExpression = rows[i].first;
      row.yExpression = rows[i].second;
      row.plotGroup = '1';
      row.options |= kRowLinearX | kRowLinearY;
    }
  }
  void Run() { ASSERT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages(); }
  // A performance expression compiled and evaluated as the derived windows do after a run.
  double Measure(const std::string& text, MessageId expected = kMsgOk) {
    CompiledExpression e;
    EXPECT_EQ(CompileExpressionText(e, text, doc), kMsgOk) << text << "\n" << Messages();
    double v[2] = {0, 0};
    EXPECT_EQ(EvaluateExpression(e, v), expected) << text;
    return v[0];
  }
  std::string NumericOutputText() {
    std::ifstream in(NumericOutputFileName(Analysis().CircuitPath(), 0), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
};

const char kRcStep[] =
    "RC step\r\n"
    "V1 IN 0 PULSE(0 1 0 1n 1n 1 2)\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 1U\r\n"
    ".TRAN 10U 5M 0 5U\r\n"
    ".END\r\n";

TEST_F(WaveformAnalysisTest, PerformanceFunctionsMeasureAFinishedRun) {
  Prepare(kRcStep, {{"T", "V(OUT)"}, {"T", "V(IN)-V(OUT)"}});
  Run();
  const double tau = 1e-3;
  struct Case { const char* text; double expected; double tolerance; };
  const Case cases[] = {
      {"RISE_TIME(V(OUT),1,1,0.1,0.9)", tau * std::log(9.0), 2e-6},
      {"X_LEVEL(V(OUT),1,1,0.5)", tau * std::log(2.0), 2e-6},
      {"Y_LEVEL(V(OUT),1,1,1M)", 1 - std::exp(-1.0), 1e-4},
      {"PEAK(V(OUT),1,1)", 1 - std::exp(-5.0), 1e-4},  // a monotonic curve: its top
      {"SLOPE(V(OUT),1,1,2M)", std::exp(-2.0) / tau, 1.5},  // centred one step past 2 ms
      {"FALL_TIME(V(IN)-V(OUT),1,1,0.1,0.9)", tau * std::log(9.0), 2e-6},
      {"1000*RISE_TIME(V(OUT),V(OUT)>0.05,1,0.1,0.9)", 1000 * tau * std::log(9.0), 2e-3},
  };
  for (const Case& c : cases) EXPECT_NEAR(Measure(c.text), c.expected, c.tolerance) << c.text;
  // A feature the curve does not have is the walk's silent error.
  Measure("PEAK(V(OUT),1,2)", kMsgAlreadyReported);
  // A curve that is not plotted cannot be measured.
  CompiledExpression e;
  EXPECT_EQ(CompileExpressionText(e, "PEAK(V(IN),1,1)", doc), kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.back().messageId, 10435);
}

TEST_F(WaveformAnalysisTest, AModelParameterIsReadInAPlotExpression) {
  // The model multiplies the resistance by 2: the time constant stays 1 ms.
  Prepare(
      "RC step with a resistor model\r\n"
      "V1 IN 0 PULSE(0 1 0 1n 1n 1 2)\r\n"
      "R1 IN OUT RM 500\r\n"
      "C1 OUT 0 1U\r\n"
      ".MODEL RM RES(R=2)\r\n"
      ".TRAN 10U 5M 0 5U\r\n"
      ".END\r\n",
      {{"T", "R1.R"}, {"T", "V(OUT)*R1.R"}});
  Run();
  const std::vector<double> r = Points(0, kAxisY), scaled = Points(1, kAxisY), times = Points(1, kAxisX);
  ASSERT_GT(r.size(), 10u);
  for (double value : r) EXPECT_EQ(value, 2.0);
  EXPECT_NEAR(scaled.back(), 2 * (1 - std::exp(-times.back() / 1e-3)), 1e-3);
}

TEST_F(WaveformAnalysisTest, FftOfATransientCurveIsTheTransformOfItsSamples) {
  Prepare(kRcStep, {{"T", "V(OUT)"}, {"F", "FFT(V(OUT))"}});
  Analysis().kindSettings[0].fft.pointsText = "64";
  Run();
  const std::vector<double> samples = Points(0, kAxisY), times = Points(0, kAxisX);
  const std::vector<double> spectrum = Points(1, kAxisY), frequencies = Points(1, kAxisX);
  ASSERT_EQ(samples.size(), 64u);
  ASSERT_EQ(spectrum.size(), 64u);
  const double span = 5e-3;
  for (int n = 0; n < 64; ++n) {
    EXPECT_NEAR(times[n], n * span / 64, 1e-15);
    // The ordinary curve was resampled onto the grid: the step response at those times.
    EXPECT_NEAR(samples[n], 1 - std::exp(-times[n] / 1e-3), 1e-4) << n;
  }
  for (int k = 0; k < 64; ++k) {
    std::complex<double> sum = 0;
    for (int n = 0; n < 64; ++n) sum += samples[n] * std::polar(1.0, -2 * std::numbers::pi * k * n / 64);
    // A real entry (DC, the Nyquist bin) is plotted with its sign, a complex one by its size.
    const double plotted = std::fabs(sum.imag()) < 1e-9 ? sum.real() : std::abs(sum);
    EXPECT_NEAR(spectrum[k], plotted, 1e-9 * (1 + std::abs(sum))) << k;
    EXPECT_NEAR(frequencies[k], k / span, 1e-9) << k;
  }
}

const char kTwoSines[] =
    "two sines summed\r\n"
    "V1 1 0 SIN(0 2 1K)\r\n"
    "V2 2 0 SIN(0 0.5 3K)\r\n"
    "R1 1 3 1K\r\n"
    "R2 2 3 1K\r\n"
    "R3 3 0 1K\r\n"
    ".TRAN 1U 1M 0 1U\r\n"
    ".END\r\n";

TEST_F(WaveformAnalysisTest, HarmonicsAndDistortionOfTwoSummedSines) {
  // V(3) = (V1 + V2) / 3: harmonic 1 of 2/3 and harmonic 3 of 1/6 over one period.
  Prepare(kTwoSines, {{"F", "HARM(V(3))"},
                      {"F", "THD(HARM(V(3)),1K)"},
                      {"T", "HO(V(3))"},
                      {"T", "HE(V(3))"},
                      {"F", "AS(V(3))"}});
  Analysis().kindSettings[0].fft.pointsText = "256";
  Run();
  const std::vector<double> harm = Points(0, kAxisY), f = Points(0, kAxisX);
  ASSERT_EQ(harm.size(), 256u);
  EXPECT_NEAR(f[3], 3000, 1e-6);
  EXPECT_NEAR(harm[1], 2.0 / 3, 1e-4);
  EXPECT_NEAR(harm[3], 0.5 / 3, 1e-4);
  for (int k : {0, 2, 4, 5, 7}) EXPECT_NEAR(harm[k], 0, 1e-4) << k;
  const std::vector<double> thd = Points(1, kAxisY);
  EXPECT_EQ(thd[1], 0);  // at and below the reference harmonic
  EXPECT_NEAR(thd[3], 25, 0.01);
  EXPECT_NEAR(thd[10], 25, 0.01);
  for (double v : Points(2, kAxisY)) EXPECT_NEAR(v, 2.0 / 3 + 0.5 / 3, 1e-4);
  for (double v : Points(3, kAxisY)) EXPECT_NEAR(v, 0, 1e-4);
  // Auto spectral density of harmonic k of amplitude A over the span T: (A T / 2)^2.
  const std::vector<double> as = Points(4, kAxisY);
  EXPECT_NEAR(as[1], std::pow(2.0 / 3 * 1e-3 / 2, 2), 1e-11);
  EXPECT_NEAR(as[3], std::pow(0.5 / 3 * 1e-3 / 2, 2), 1e-11);
  EXPECT_TRUE(ui.messages.empty()) << Messages();
}

TEST_F(WaveformAnalysisTest, NormalisingWithoutAnFftKeepsTheRunsPoints) {
  Prepare(kTwoSines, {{"T", "V(3)"}, {"T", "NORMMAX(V(3))"}});
  Run();
  const std::vector<double> v = Points(0, kAxisY), normalised = Points(1, kAxisY);
  ASSERT_EQ(v.size(), normalised.size());
  ASSERT_GT(v.size(), 500u);
  double top = -1;
  for (double value : v) top = std::max(top, value);
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(normalised[i], v[i] / top, 1e-12) << i;
}

TEST_F(WaveformAnalysisTest, DifferenceErrorsGoToTheNumericOutput) {
  Prepare(
      "halved sine\r\n"
      "V1 1 0 SIN(0 1 1K)\r\n"
      "R1 1 2 1K\r\n"
      "R2 2 0 1K\r\n"
      ".TRAN 10U 1M 0 10U\r\n"
      ".END\r\n",
      {{"T", "DIFA(V(1),V(2),0.3)"}});
  Run();
  const std::vector<double> flags = Points(0, kAxisY), times = Points(0, kAxisX);
  int mismatches = 0;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    // |V1 - V2| = |sin| / 2 exceeds 0.3 where |sin| > 0.6.
    const double s = std::fabs(std::sin(2 * std::numbers::pi * 1e3 * times[i]));
    if (std::fabs(s - 0.6) > 1e-3) {
      EXPECT_EQ(flags[i], s > 0.6 ? 1 : 0) << times[i];
    }
    mismatches += flags[i] == 1;
  }
  ASSERT_GT(mismatches, 20);
  const std::string text = NumericOutputText();
  int lines = 0;
  for (std::size_t at = text.find("generated an error."); at != std::string::npos;
       at = text.find("generated an error.", at + 1))
    ++lines;
  EXPECT_EQ(lines, mismatches);
  EXPECT_NE(text.find("circuit.ckt At T = "), std::string::npos);
  EXPECT_NE(text.find(", DIFA(V(1),V(2),0.3) generated an error."), std::string::npos);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, 13590);  // "Check Numeric Output window for warnings."
}

}  // namespace
}  // namespace qv
