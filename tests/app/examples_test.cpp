// The examples' batch list as `make run` runs it: a row per run in the report, the
// schematic among them, and numeric outputs whose values agree with the
// closed forms of the circuits.
#include <gtest/gtest.h>
#include <numbers>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;

class ExamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempHome;
    const fs::path list = test::TestDataDir().parent_path().parent_path() / "examples" / "examples.lst";
    run_ = new test::ProgramRun(test::RunProgramWith("\"@" + list.string() + "\"", home_->path()));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete home_;
  }
  static std::string Output(const std::string& name) { return test::ReadFileText(home_->path() / "data" / name); }
  // The value table rows of a numeric output (each column's scale is in its heading).
  static std::vector<std::vector<double>> Rows(const std::string& name) { return test::ValueTableRows(Output(name)); }

  static test::TempHome* home_;
  static test::ProgramRun* run_;
};
test::TempHome* ExamplesTest::home_ = nullptr;
test::ProgramRun* ExamplesTest::run_ = nullptr;

TEST_F(ExamplesTest, TheReportHasARowPerRun) {
  ASSERT_EQ(run_->exitStatus, 0) << run_->messages;
  const std::string report = test::BatchReportText(home_->path(), "examples");
  std::vector<std::string> rows;
  static const std::regex row(R"((\S+) +/([TAD]) +\d+ +\d+ +\d+ +\d+ +[0-9.]+ +[0-9.]+)");
  for (std::sregex_iterator it(report.begin(), report.end(), row), end; it != end; ++it)
    rows.push_back((*it)[1].str() + " /" + (*it)[2].str());
  const std::vector<std::string> expected = {
      "rc_lowpass.ckt /T",   "rc_lowpass.ckt /A",   "rc_lowpass.ckt /D",  "rlc_resonato.ckt /T", "rlc_resonato.ckt /A",
      "active_lowpa.ckt /T", "active_lowpa.ckt /A", "switched_rc.ckt /T", "switched_rc.ckt /D", "rc_schematic.cir /T",
      "diode_rectif.ckt /T", "transistor_a.ckt /T", "transistor_a.ckt /A", "ce_amplifier.cir /T", "opamp_filter.ckt /T", "opamp_filter.ckt /A",
      "stepped_rc.ckt /T",   "mc_divider.ckt /D",   "rc_corner.ckt /A"};
  EXPECT_EQ(rows, expected) << report;
  EXPECT_NE(report.find("Total runs with Error/Warnings 0"), std::string::npos) << report;
}

// The RC step response: a 1 V ramp from 0.1 ms to 0.101 ms into R C = 0.1 ms.
TEST_F(ExamplesTest, RcStepResponseFollowsTheExponential) {
  const auto rows = Rows("rc_lowpass.TNO");
  ASSERT_GE(rows.size(), 50u);
  const double tau = 0.1e-3, t0 = 0.1e-3, rise = 1e-6;
  for (const auto& r : rows) {
    const double t = r[0] * 1e-3;  // the time column is in ms
    double v = 0;
    if (t >= t0 + rise) v = 1 - tau / rise * (std::exp(-(t - t0 - rise) / tau) - std::exp(-(t - t0) / tau));
    EXPECT_NEAR(r[2], v, 0.006) << "t = " << t;
  }
}

// The RC drawn as a schematic, charging from zero state (its limits turn the operating
// point off): V(OUT) = 1 - exp(-t / RC) with RC = 100 us, read by its node-name text.
TEST_F(ExamplesTest, SchematicRcChargesWithItsTimeConstant) {
  const auto rows = Rows("rc_schematic.TNO");  // t (us), V(OUT)
  ASSERT_EQ(rows.size(), 11u);
  // The run stores no point at its start (it does not solve it); the row at 0 still has
  // its value (it printed "N/A" before).
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_FALSE(std::isnan(rows[i][1])) << "t = " << rows[i][0];
    const double t = rows[i][0] * 1e-6;
    EXPECT_NEAR(rows[i][1], 1 - std::exp(-t / 100e-6), 2e-3) << "t = " << t;
  }
}

// The series RLC: |V(OUT)| = |1 / (1 - w^2 L C + j w R C)|, peaking at 3.18 at 5 kHz.
TEST_F(ExamplesTest, RlcResonanceFollowsItsTransferFunction) {
  const auto rows = Rows("rlc_resonator.ANO");
  ASSERT_GE(rows.size(), 30u);
  double peak = 0;
  for (const auto& r : rows) {
    const double w = 2 * std::numbers::pi * r[0] * 1e3;  // kHz
    const double expected = 1 / std::abs(Complex(1 - w * w * 10e-3 * 100e-9, w * 100 * 100e-9));
    EXPECT_NEAR(r[1], expected, 0.002 + 0.001 * expected) << "f = " << r[0] << " kHz";
    peak = std::max(peak, r[1]);
  }
  EXPECT_NEAR(peak, 3.18, 0.005);
}

// The inverting low-pass around a gain of 1e5: H = -Z / R / (1 + (1 + Z / R) / A).
TEST_F(ExamplesTest, ActiveLowPassFollowsItsTransferFunction) {
  const auto rows = Rows("active_lowpass.ANO");
  ASSERT_GE(rows.size(), 30u);
  for (const auto& r : rows) {
    const double w = 2 * std::numbers::pi * r[0] * 1e3;
    const Complex z = 1.0 / (1.0 / 10e3 + Complex(0, w * 10e-9));
    const Complex h = -z / 10e3 / (1.0 + (1.0 + z / 10e3) / 1e5);
    EXPECT_NEAR(r[1], 20 * std::log10(std::abs(h)), 0.01) << "f = " << r[0] << " kHz";
  }
}

// The switch: open below VOFF = 2 V (5 V x 100 kOhm / 1 GOhm across RD), closed above
// VON = 3 V (5 V less RON's share).
TEST_F(ExamplesTest, SwitchOpensAndClosesWithItsControl) {
  const auto rows = Rows("switched_rc.DNO");
  ASSERT_EQ(rows.size(), 11u);  // 0, 0.5, ... 5 V
  for (const auto& r : rows) {
    if (r[0] < 2) {
      EXPECT_NEAR(r[2], 5.0 / (1e9 + 101e3) * 1e6, 0.001) << r[0];  // I(R1) in uA
    }
    if (r[0] > 3) {
      EXPECT_NEAR(r[1], 5.0 * 101e3 / (101e3 + 10), 0.001) << r[0];
    }
  }
}

// The rectifier's capacitor, while the diode is off, discharges through RL alone:
// V(OUT) falls by exp(-dt / (RL C1)) with RL C1 = 0.1 s, whatever the diode model.
TEST_F(ExamplesTest, RectifierDischargesWithItsTimeConstant) {
  const auto rows = Rows("diode_rectifier.TNO");  // time (ms), V(IN), V(OUT)
  ASSERT_GE(rows.size(), 100u);
  int checked = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& a = rows[i - 1];
    const auto& b = rows[i];
    if (a[0] < 20 || a[1] > a[2] - 1 || b[1] > b[2] - 1) continue;  // the diode may conduct
    EXPECT_NEAR(b[2] / a[2], std::exp(-(b[0] - a[0]) * 1e-3 / 0.1), 2e-4) << "t = " << b[0] << " ms";
    ++checked;
  }
  EXPECT_GT(checked, 50);
  // The peaks charge the capacitor to the input's peak less a diode drop.
  EXPECT_NEAR(rows.back()[2], 8.6, 0.3);
}

// The common-emitter stage's bias and mid-band gain gm (RC || ro), gm = IC / VT, from the
// transistor's equations with IS = 1e-15, BF = 100, VAF = 100: IB = IS/BF exp(VBE/VT),
// IC = BF IB (1 - VBC/VAF), and the divider's Thevenin source driving base and emitter
// resistor (VBE found by bisection).
struct CommonEmitterStage {
  double ic = 0, ib = 0, vce = 0, gain = 0;
  CommonEmitterStage() {
    const double vt = 0.025852, is = 1e-15, bf = 100, vaf = 100, vcc = 12;
    const double vth = vcc * 10.0 / 57, rth = 47e3 * 10e3 / 57e3, re = 1e3, rc = 3.9e3;
    double low = 0.4, high = 0.9;
    for (int i = 0; i < 200; ++i) {
      const double vbe = (low + high) / 2;
      ib = is / bf * std::exp(vbe / vt);
      // IC = BF IB (1 - (VBE - VCE)/VAF) with VCE = VCC - IC RC - (IC + IB) RE, solved for IC.
      ic = bf * ib * (1 - (vbe - vcc + ib * re) / vaf) / (1 + bf * ib * (rc + re) / vaf);
      (vth - rth * ib - vbe - re * (ic + ib) > 0 ? low : high) = vbe;
    }
    vce = vcc - ic * rc - (ic + ib) * re;
    const double ro = (vaf + vce) / ic;
    gain = ic / vt * rc * ro / (rc + ro);
  }
};

TEST_F(ExamplesTest, TransistorAmplifierGainFollowsItsBias) {
  const double gainDb = 20 * std::log10(CommonEmitterStage().gain);
  const auto rows = Rows("transistor_amplifier.ANO");  // f (MHz), DB(V(COL)), PH(V(COL))
  ASSERT_GE(rows.size(), 40u);
  int midBand = 0;
  for (const auto& r : rows) {
    if (r[0] < 0.0099 || r[0] > 0.1001) continue;  // 10 to 100 kHz
    EXPECT_NEAR(r[1], gainDb, 0.3) << "f = " << r[0] << " MHz";
    ++midBand;
  }
  EXPECT_GT(midBand, 5);
}

// The same stage drawn as a schematic (library parts, node-name texts): its operating point
// is the bias's (V(COL) = 12 - IC RC at t = 0) and from the second period on the collector
// swings by the gain times the input's 20 mV peak to peak (10 mV against VT = 25.9 mV
// bends the exponential: sinh(x) / x = 1.025 at x = 0.387, inside the tolerance).
TEST_F(ExamplesTest, SchematicAmplifierHasTheStagesBiasAndGain) {
  const CommonEmitterStage stage;
  const auto rows = Rows("ce_amplifier.TNO");  // t (ms), V(COL), V(IN) (mV)
  ASSERT_GE(rows.size(), 100u);
  EXPECT_EQ(rows.front()[0], 0.0);
  EXPECT_NEAR(rows.front()[1], 12 - stage.ic * 3.9e3, 0.005);
  double low = 1e9, high = -1e9, inLow = 1e9, inHigh = -1e9;
  for (const auto& r : rows) {
    if (r[0] < 1.0) continue;
    low = std::min(low, r[1]);
    high = std::max(high, r[1]);
    inLow = std::min(inLow, r[2] * 1e-3);
    inHigh = std::max(inHigh, r[2] * 1e-3);
  }
  EXPECT_NEAR(inHigh - inLow, 0.02, 2e-4);
  EXPECT_NEAR((high - low) / (inHigh - inLow), stage.gain, 0.05 * stage.gain);
}

// The Sallen-Key low-pass with an ideal follower: H = 1 / (1 + s C2 (R1 + R2) + s^2 R1 R2 C1 C2);
// up to 3 kHz the opamp's loop gain (1e5 with a 10 Hz pole) leaves it within 0.05 dB.
TEST_F(ExamplesTest, OpampFilterFollowsItsTransferFunction) {
  const auto rows = Rows("opamp_filter.ANO");  // f (kHz), DB(V(OUT)), PH(V(OUT))
  ASSERT_GE(rows.size(), 30u);
  int checked = 0;
  for (const auto& r : rows) {
    const double f = r[0] * 1e3;
    if (f > 3e3) continue;
    const Complex s(0, 2 * std::numbers::pi * f);
    const Complex h = 1.0 / (1.0 + s * 10e-9 * 20e3 + s * s * 10e3 * 10e3 * 22e-9 * 10e-9);
    EXPECT_NEAR(r[1], 20 * std::log10(std::abs(h)), 0.05) << "f = " << f;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

// R1 = 1k, 2k, 3k at 25 and 75 degrees (temperatures outermost): each branch reaches
// 1 - 1/e one time constant R (1 + TC1 (T - 27)) C after the step.
TEST_F(ExamplesTest, SteppedRcFollowsEachTimeConstant) {
  const auto branches = test::Branches(Rows("stepped_rc.TNO"));  // t (ms), V(OUT)
  ASSERT_EQ(branches.size(), 6u);
  for (std::size_t b = 0; b < 6; ++b) {
    const double temperature = b < 3 ? 25.0 : 75.0;
    const double tau = (b % 3 + 1) * 1e3 * (1 + 2e-3 * (temperature - 27)) * 100e-9;
    const auto& rows = branches[b];
    double crossing = -1;
    const double level = 1 - std::exp(-1.0);
    for (std::size_t i = 1; i < rows.size() && crossing < 0; ++i)
      if (rows[i - 1][1] < level && rows[i][1] >= level)
        crossing = 1e-3 * (rows[i - 1][0] + (level - rows[i - 1][1]) * (rows[i][0] - rows[i - 1][0]) /
                                                (rows[i][1] - rows[i - 1][1]));
    EXPECT_NEAR(crossing - 0.1005e-3, tau, 0.01 * tau) << b;
  }
}

// 20 runs of a divider of two resistors with LOT 5 % and DEV 1 %: the ratio stays within
// the DEV band while the current moves with the LOT.
TEST_F(ExamplesTest, MonteCarloDividerKeepsItsRatioWithinTheDevBand) {
  const auto branches = test::Branches(Rows("mc_divider.DNO"));  // V1, V(OUT), I(R1) (mA)
  ASSERT_EQ(branches.size(), 20u);
  double lowCurrent = 1, highCurrent = 0;
  for (const auto& rows : branches) {
    const auto& last = rows.back();
    ASSERT_NEAR(last[0], 10.0, 1e-9);
    EXPECT_NEAR(last[1], 5.0, 10 * 0.01 / (2 * 0.95) + 1e-3);
    EXPECT_NEAR(last[2], 0.5, 0.5 * 0.065);
    lowCurrent = std::min(lowCurrent, last[2]);
    highCurrent = std::max(highCurrent, last[2]);
  }
  EXPECT_GT(highCurrent - lowCurrent, 0.01);
}

// The optimizer example: R1 for a 1 kHz corner, R = 1 / (2 pi 1 kHz 100 nF), then the AC
// run of the circuit with that value (six digits) has its half-power point at 1 kHz.
TEST_F(ExamplesTest, TheOptimizerPicksTheCornerResistor) {
  const std::string report = test::BatchReportText(home_->path(), "examples");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(report, found, std::regex("Find R1 = ([-0-9.e+]+)"))) << report;
  const double r = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(std::stod(found[1].str()), r, 1e-4 * r);
  bool seen = false;
  for (const std::vector<double>& row : Rows("rc_corner.ANO")) {
    if (row.size() == 2 && std::fabs(row[0] - 1e3) < 1e-6) {
      EXPECT_NEAR(row[1], -3.0103, 1e-3);
      seen = true;
    }
  }
  EXPECT_TRUE(seen) << Output("rc_corner.ANO");
}

}  // namespace
}  // namespace qv
