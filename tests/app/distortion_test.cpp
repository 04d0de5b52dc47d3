// The distortion analysis run the way a user runs it (run entry, then the analysis
// document's run of kind 3): its default rows and FFT window, the input source made a pure
// sine, and the harmonics of a soft-clipping stage against an FFT of ngspice's transient
// of the same netlist (tests/data/app/reference/soft_clipper_tran).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/limits_parse.h"
#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/state_registry.h"
#include "devices/source_records.h"
#include "sweep/stepping_range.h"
#include "plot/distortion_setup.h"
#include "plot/g2d_doc.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/text_document_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

class DistortionTest : public test::TextDocumentTest {
 protected:
  AnalysisKindLimits& Limits() { return Analysis().limits.kinds[kLimitsDistortion]; }
  // Compiles the text for a distortion run and sets its fields.
  void Prepare(const std::string& text, const std::string& fundamental, const std::string& amplitude,
               const std::string& output, const std::string& maxStep) {
    doc->PageText(0)->SetText(text);
    ASSERT_EQ(RunAnalysis(*doc, kLimitsDistortion, false), kMsgOk) << Messages();
    AnalysisKindLimits& k = Limits();
    k.fields[kDistFundamental] = fundamental;
    k.fields[kDistInputSource] = "V1";
    k.fields[kDistInputAmplitude] = amplitude;
    k.fields[kDistOutputExpression] = output;
    k.fields[kDistCycles] = "5";
    k.fields[kDistMaxTimeStep] = maxStep;
  }
  // Every row plotted in a group of its own, so each has a panel (panel i is row i). The
  // run writes the rows' expressions; until then they hold one, so that the defaults of
  // rows without one (node names while they last) leave them alone.
  void PlotAllRows() {
    ASSERT_EQ(Analysis().limits.SetLimitsRowCount(kLimitsDistortion, 4), kMsgOk);
    for (int i = 0; i < 4; ++i) {
      LimitsRow& row = Limits().rows[static_cast<std::size_t>(i)];
      row.plotGroup = static_cast<char>('1' + i);
      row.options = kRowLinearX | kRowLinearY;
      row.yExpression = "0";
    }
  }
};

const char kClipper[] =
    "soft clipper\r\n"
    "V1 IN 0 SIN(0.3 0.1 5K 1U 10 45)\r\n"
    "R1 IN OUT 1K\r\n"
    "D1 OUT 0 DM\r\n"
    "R2 OUT 0 10K\r\n"
    ".MODEL DM D(IS=1e-14 N=1.5 RS=10)\r\n"
    ".OPTIONS RELTOL=1e-6\r\n"
    ".END\r\n";

// A new distortion run fills its rows, ranges and FFT window from the fundamental and the
// cycles; missing values take "10Khz" and "5".
TEST_F(DistortionTest, DefaultRowsAndFftWindow) {
  Prepare(kClipper, "", "", "V(OUT)", ".1u");
  Limits().fields[kDistCycles] = "0";
  Limits().rows.clear();
  CG2DDoc& a = Analysis();
  a.analysisKind = kLimitsDistortion;
  ChooseLimitsTemplate(a.limits, kLimitsDistortion, false, nullptr);
  ASSERT_EQ(SetUpDistortionLimits(a, false), kMsgOk) << Messages();
  const AnalysisKindLimits& k = Limits();
  EXPECT_EQ(k.fields[kDistFundamental], "10Khz");
  EXPECT_EQ(k.fields[kDistCycles], "5");
  ASSERT_EQ(k.rows.size(), 4u);
  const char* y[4] = {"HARM(V(OUT))", "IHD(HARM(V(OUT)),10000)", "THD(HARM(V(OUT)),10000)", "V(OUT)"};
  const char* x[4] = {"F", "F", "F", "T"};
  const char* ranges[4] = {"100000", "100000", "100000", "TMAX"};
  const char groups[4] = {'1', '2', '\0', '4'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(k.rows[i].yExpression, y[i]);
    EXPECT_EQ(k.rows[i].xExpression, x[i]);
    EXPECT_EQ(k.rows[i].xRange, ranges[i]);
    EXPECT_EQ(k.rows[i].yRange, "AUTO");
    EXPECT_EQ(k.rows[i].plotGroup, groups[i]);
    EXPECT_EQ(k.rows[i].options, 192);
  }
  const FftParameters& fft = a.kindSettings[kLimitsDistortion].fft;
  EXPECT_EQ(fft.rangeStart, "0.0004");
  EXPECT_EQ(fft.rangeEnd, "TMAX");
  EXPECT_EQ(fft.pointsText, "1024");
  // A second set-up keeps a range the user chose but writes the expressions again.
  Limits().rows[0].xRange = "50K";
  Limits().rows[0].yExpression = "other";
  ASSERT_EQ(SetUpDistortionLimits(a, true), kMsgOk);
  EXPECT_EQ(Limits().rows[0].xRange, "50K");
  EXPECT_EQ(Limits().rows[0].yExpression, "HARM(V(OUT))");
}

// The input source becomes a pure sine at the fundamental (offset, delay, damping and phase
// gone) with the first amplitude of the Input Source Amplitude range, whose stepping
// entry drives sin.va of a VSpice source.
TEST_F(DistortionTest, InputBecomesAPureSineWithItsAmplitudeEntry) {
  Prepare(kClipper, "1K", "1,0.1,0.1", "V(OUT)", ".1u");
  EXPECT_TRUE(HasDistortionInputSource());
  CG2DDoc& a = Analysis();
  ChooseLimitsTemplate(a.limits, kLimitsDistortion, false, nullptr);
  ASSERT_EQ(PrepareDistortionInput(a), kMsgOk) << Messages();
  const SteppingEntry& entry = a.stepping.entries[kLimitsDistortion][kAmplitudeEntry];
  EXPECT_EQ(entry.name, "V1");
  EXPECT_EQ(entry.parameter, "sin.va");
  EXPECT_EQ(entry.fromText, "0.1");
  EXPECT_EQ(entry.toText, "1");
  EXPECT_EQ(entry.stepText, "0.1");
  EXPECT_EQ(entry.flags, kStepComponent | kStepLinear | kStepEnabled);
  const SpiceSource* v1 = nullptr;
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) v1 = s;
  ASSERT_NE(v1, nullptr);
  const double expected[] = {0.0, 0.1, 1000.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v1->parameters[i], expected[i]) << i;
  // A zero step between different ends is refused against the amplitude field.
  Limits().fields[kDistInputAmplitude] = "1,0.1,0";
  EXPECT_EQ(PrepareDistortionInput(a), kMsgAlreadyReported);
  EXPECT_EQ(ui.messages.back().messageId, kMsgIllegalStepValue);
}

double Db(double amplitude) { return 20 * std::log10(amplitude); }

// Harmonic k of 1024 samples of one period: 2 |X_k| / N.
double Harmonic(const std::vector<double>& x, int k) {
  std::complex<double> sum = 0;
  const int n = static_cast<int>(x.size());
  for (int i = 0; i < n; ++i) sum += x[i] * std::polar(1.0, -2 * std::numbers::pi * k * i / n);
  return 2 * std::abs(sum) / n;
}

// The soft clipper's harmonics against the same transform of ngspice's last cycle.
TEST_F(DistortionTest, SoftClipperHarmonicsFollowNgspice) {
  const std::string text = [] {
    std::ifstream in(test::TestDataDir() / "app" / "reference" / "soft_clipper_tran.cir");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  // The program's input is made a pure 1 kHz sine of 2 V from whatever the text says.
  std::string changed = text;
  changed.replace(changed.find("SIN(0 2 1K)"), 11, "SIN(0.5 1 3K)");
  Prepare(changed, "1K", "2", "V(OUT)", "0.1220703125u");
  PlotAllRows();
  ASSERT_EQ(Analysis().ExecuteRun(kLimitsDistortion), kMsgOk) << Messages();
  const std::vector<double> harm = Points(0, kAxisY), f = Points(0, kAxisX);
  ASSERT_EQ(harm.size(), 1024u);
  const auto reference = test::ReadReferenceRows("soft_clipper_tran");
  ASSERT_GE(reference.size(), 1024u);
  std::vector<double> samples;
  for (int i = 0; i < 1024; ++i) samples.push_back(reference[static_cast<std::size_t>(i)][1]);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_NEAR(f[k], 1000.0 * k, 1e-6);
    EXPECT_NEAR(Db(harm[k]), Db(Harmonic(samples, k)), 1e-2) << "harmonic " << k;
  }
  // The sampled output of the last cycle and THD (percent) beyond the third harmonic.
  const std::vector<double> t = Points(3, kAxisX);
  ASSERT_FALSE(t.empty());
  EXPECT_NEAR(t.back(), 5e-3, 1e-6);
  const std::vector<double> thdCurve = Points(2, kAxisY);
  ASSERT_FALSE(thdCurve.empty());
  const double thd = *std::max_element(thdCurve.begin(), thdCurve.end());  // it only grows with k
  double sum = 0;
  for (int k = 2; k < 512; ++k) sum += harm[k] * harm[k];
  EXPECT_NEAR(thd, 100 * std::sqrt(sum) / harm[1], 1e-3 * thd);
}

// A clean sine through a divider: its harmonics are rounding, THD below -120 dB.
TEST_F(DistortionTest, CleanSineHasNoDistortion) {
  Prepare("clean\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nR2 OUT 0 1K\r\n.END\r\n", "1K", "1", "V(OUT)",
          "0.1220703125u");
  PlotAllRows();
  ASSERT_EQ(Analysis().ExecuteRun(kLimitsDistortion), kMsgOk) << Messages();
  const std::vector<double> harm = Points(0, kAxisY), thd = Points(2, kAxisY);
  ASSERT_EQ(harm.size(), 1024u);
  EXPECT_NEAR(harm[1], 0.5, 1e-6);
  ASSERT_FALSE(thd.empty());
  const double worst = *std::max_element(thd.begin(), thd.end());
  EXPECT_LT(Db(worst / 100), -120.0);
  EXPECT_GT(worst, 0.0);  // rounding, not an empty curve
}

// Each amplitude of the Input Source Amplitude range is a case of its own: the divider
// halves every one, and the run leaves the source at the first.
TEST_F(DistortionTest, EachAmplitudeOfTheRangeIsACase) {
  Prepare("clean\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nR2 OUT 0 1K\r\n.END\r\n", "1K", "1,0.25,0.375", "V(OUT)",
          "0.1220703125u");
  PlotAllRows();
  ASSERT_EQ(Analysis().ExecuteRun(kLimitsDistortion), kMsgOk) << Messages();
  CG2DDoc& a = Analysis();
  const double amplitudes[] = {0.25, 0.625, 1.0};  // the last step clamped to the range's end
  ASSERT_EQ(a.BranchCount(), 3);
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(a.BranchPointValue(0, b, kAxisY, 1), amplitudes[b] / 2, 1e-6) << b;
  const SpiceSource* v1 = nullptr;
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) v1 = s;
  ASSERT_NE(v1, nullptr);
  EXPECT_EQ(v1->parameters[1], 0.25);  // the sine's amplitude
}

}  // namespace
}  // namespace qv
