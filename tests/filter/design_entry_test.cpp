// What describes a design to the user: the automatic macro name, the title of the circuit
// and plots, the frequency range of the response and the transient range.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/limits_data.h"
#include "core/paths.h"
#include "filter/auto_macro_name.h"
#include "filter/design_entry.h"
#include "filter/filter_tables.h"
#include "plot/g2d_doc.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

using DesignEntryTest = test::DesignTest;

// The name in the first folder of the library path list.
std::string InLibraryFolder(const std::filesystem::path& home, const std::string& name) {
  // The path is normalised as text only, so neither the folder nor the file has to exist. Expected
  // names go through the same normalisation as Normal gives the generated ones, because the two
  // are compared as strings.
  return (home / "lib" / name).lexically_normal().string();
}

// Applied to the generated name, so that a different separator or a redundant dot segment does not
// fail a comparison of equal paths.
std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// Each case changes a default design, computes it and compares the complete path of the name built
// from it. In the expected names the parts stand for the filter type, the response, the circuit
// and then two numbers of the requirements.
TEST_F(DesignEntryTest, AutomaticMacroNames) {
  struct Case {
    const char* what;
    bool active;
    // A plain function pointer is enough because the lambdas capture nothing. Taking the base
    // class lets one table serve both active and passive designs.
    void (*specify)(CFilterDesigner&);
    const char* name;
  };
  const Case cases[] = {
      {"the default active design", true, [](CFilterDesigner&) {}, "L_B_S_1000_2000.MAC"},
      {"the default passive design", false, [](CFilterDesigner&) {}, "L_B_S_1000_2000.MAC"},
      {"a passive Dual ladder", false, [](CFilterDesigner& d) { d.spec.passiveCircuit = 1; }, "L_B_D_1000_2000.MAC"},
      {"a bandpass Chebyshev of mixed stages", true,
       [](CFilterDesigner& d) {
         d.spec.filterType = kFilterBandpass;
         d.spec.response = kResponseChebyshev;
         d.spec.specMode[kFilterBandpass] = 2;
         d.spec.bandNotchMode2.center = 1000;
         d.spec.bandNotchMode2.order = 4;
         // Two different circuits in the first two slots make the circuit letter X. The first two
         // indices must match the filter type and response set above, or the design would not use
         // these entries.
         d.spec.stageCircuit[kFilterBandpass][kResponseChebyshev][0] = kCircuitMfb;
         d.spec.stageCircuit[kFilterBandpass][kResponseChebyshev][1] = kCircuitTowThomas;
       },
       "B_C_X_1000_4.MAC"},
      {"a bandpass of one circuit throughout", true,
       [](CFilterDesigner& d) {
         // The response stays at its default, which is why index 0 is used below and the second
         // letter is B.
         d.spec.filterType = kFilterBandpass;
         d.spec.specMode[kFilterBandpass] = 2;
         d.spec.bandNotchMode2.order = 4;
         // With every slot filled, the expected letter does not depend on how many stages an order
         // of 4 takes.
         for (int k = 0; k < kStageSlots; ++k) d.spec.stageCircuit[kFilterBandpass][0][k] = kCircuitDabp;
       },
       "B_B_D_1000_4.MAC"},
      {"a high-pass elliptic in Mode 1", true,
       [](CFilterDesigner& d) {
         d.spec.filterType = kFilterHighPass;
         d.spec.response = kResponseElliptic;
         // The numbers give H_E_S_2500_1250.5, and the extension then replaces the ".5".
         d.spec.highPassMode1.passband = 2500;
         d.spec.highPassMode1.stopband = 1250.5;
       },
       // The name takes the MAC extension in place of what follows its last dot.
       "H_E_S_2500_1250.MAC"},
      {"a Bessel delay", true,
       [](CFilterDesigner& d) {
         d.spec.filterType = kFilterDelay;
         d.spec.response = kResponseBessel;
         // The name loses more than a fraction here: the circuit gives the 2, the delay begins
         // with "0.", and everything from that dot on, the order 5 included, gives way to the
         // extension. Bessel takes two letters, BE, where Butterworth has B.
         d.spec.delayMode2.delay = 0.002;
         d.spec.delayMode2.order = 5;
         for (int k = 0; k < kStageSlots; ++k) d.spec.stageCircuit[kFilterDelay][kResponseBessel][k] = kCircuitTowThomas2;
       },
       "D_BE_2_0.MAC"},
      {"an inverse Chebyshev notch in Mode 1", true,
       [](CFilterDesigner& d) {
         // No frequencies are set, so the 1000 and 100 in the name come from the default notch
         // requirements.
         d.spec.filterType = kFilterNotch;
         d.spec.response = kResponseInverseChebyshev;
         for (int k = 0; k < kStageSlots; ++k)
           d.spec.stageCircuit[kFilterNotch][kResponseInverseChebyshev][k] = kCircuitFleischerTow;
       },
       "N_I_F_1000_100.MAC"},
  };
  // Two folders separated by a semicolon show that the name uses the first one and not the whole
  // list.
  Paths().userPaths[kPathLibrary] = (home.path() / "lib").string() + ";" + (home.path() / "lib2").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both designers are constructed anew for each case, so no setting of one case reaches the
    // next.
    ActiveFilterDesigner active;
    PassiveFilterDesigner passive;
    // The cast gives both branches the common base type. The result is a reference to one of the
    // two objects, not a copy, so the settings made through d stay in the full designer.
    CFilterDesigner& d = c.active ? static_cast<CFilterDesigner&>(active) : passive;
    d.showCircuit = 0;
    c.specify(d);
    // A failed design ends the whole test here, while a wrong name below is recorded and the
    // remaining cases still run.
    ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
    BuildAutoMacroName(d);
    EXPECT_EQ(Normal(d.macroName), InLibraryFolder(home.path(), c.name));
  }
}

TEST_F(DesignEntryTest, MacroNameTakesThePageTextsAsTypedUpToNinetyNineCharacters) {
  Paths().userPaths[kPathLibrary] = (home.path() / "lib").string();
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  // The texts replace the design's own numbers: "1e3" is not rewritten as 1000, and the 120 sevens
  // are cut to 99 before the extension is added.
  BuildAutoMacroName(d, MacroNameTexts{"1e3", std::string(120, '7')});
  EXPECT_EQ(Normal(d.macroName), InLibraryFolder(home.path(), "L_B_S_1e3_" + std::string(99, '7') + ".MAC"));
}

TEST_F(DesignEntryTest, Titles) {
  struct Case {
    const char* what;
    bool active;
    void (*specify)(CFilterDesigner&);
    const char* title;
  };
  // The expected titles show three layouts: Mode 2 puts its numbers on one line, Mode 1 uses two,
  // and a passive design ends without an OPAMP model.
  const Case cases[] = {
      {"active Mode 2 low-pass", true,
       [](CFilterDesigner& d) {
         // The values are gain, cutoff, ripple, order and a last one that does not appear in the
         // title. The ripple of 1 dB is printed although the response is Butterworth.
         d.spec.specMode[kFilterLowPass] = 2;
         d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 1, 4, 1.5};
       },
       "Low-Pass Butterworth Sallen-Key\r\nGain=0dB Cutoff Frequency=1000Hz Ripple=1dB Order=4\r\n"
       "Impedance Scale Factor=1, and OPAMP model=$IDEAL"},
      {"active Mode 1 low-pass of mixed stages", true,
       [](CFilterDesigner& d) { d.spec.stageCircuit[kFilterLowPass][kResponseButterworth][1] = kCircuitMfb; },
       "Low-Pass Butterworth Mixed\r\nPassband Gain = 0 dB  Passband Ripple (R) = 3.0103 dB  Passband "
       "Frequency (Fc) = 1000Hz \r\nStopband Attenuation (A) = 20 dB  Stopband Frequency (Fs) = 2000 Hz\r\n"
       "Impedance Scale Factor=1, and OPAMP model=$IDEAL"},
      {"passive Dual bandpass in Mode 2", false,
       [](CFilterDesigner& d) {
         d.spec.filterType = kFilterBandpass;
         d.spec.passiveCircuit = 1;
         d.spec.specMode[kFilterBandpass] = 2;
         // The scale factor is the only number set here; the order 3, Q 10 and 1000 Hz of the
         // title are defaults.
         d.spec.impedanceScale = 2.5;
       },
       "Bandpass Butterworth Dual\r\nGain=0dB Center Frequency=1000Hz Ripple=1dB Order=3 Q=10\r\n"
       "Impedance Scale Factor=2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveFilterDesigner active;
    PassiveFilterDesigner passive;
    CFilterDesigner& d = c.active ? static_cast<CFilterDesigner&>(active) : passive;
    d.showCircuit = 0;
    c.specify(d);
    // The title's opening words have to agree with the type the case chose, so a case of another
    // type needs its own text here.
    d.spec.typeText = c.active && d.spec.filterType == kFilterLowPass ? "Low-Pass" : "Bandpass";
    d.spec.responseText = "Butterworth";
    ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
    // The whole string is compared, including the double spaces, the space before a line end and
    // the CR LF pairs.
    EXPECT_EQ(MakeDesignTitle(d), c.title);
  }
}

TEST_F(DesignEntryTest, ResponseFrequencyRanges) {
  struct Case {
    const char* what;
    void (*specify)(FilterRequirements&);
    double fmin, fmax;
  };
  // The edge filters run from a tenth of the passband edge to a hundred times it: 1000 Hz gives
  // 100 to 100000 and 250 Hz gives 25 to 25000.
  const Case cases[] = {
      {"low-pass at 1 kHz", [](FilterRequirements&) {}, 100, 100000},
      {"high-pass at 250 Hz",
       [](FilterRequirements& s) {
         s.filterType = kFilterHighPass;
         s.highPassMode1 = EdgeMode1Block{0, 1, 250, 20, 100};
       },
       25, 25000},
      // Centre 1000 Hz and q = 1 (the passband width 2000/sqrt(5) Hz makes the geometric
      // centre of its edges equal to the width): edges 618.03 and 1618.03 Hz, halved and
      // doubled, rounded outwards to the decade's steps.
      {"broad bandpass in Mode 1",
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         // Halving 618.03 gives 309.02, which goes down to 300; doubling 1618.03 gives 3236.07,
         // which goes up to 4000.
         s.bandPassMode1 = BandMode1Block{1000, 0, 1, 2000 / std::sqrt(5.0), 20, 1500};
       },
       300, 4000},
      // Mode 2, q = 1: the band 500..1500 Hz, centred at b = sqrt(500 * 1500): edges
      // 535.2 and 1401.2 Hz, halved and doubled to 267.6 and 2802.5, rounded outwards.
      {"broad bandpass in Mode 2",
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         s.specMode[kFilterBandpass] = 2;
         s.bandNotchMode2.q = 1;
       },
       200, 3000},
      // Mode 2, q = 10: b = sqrt(950 * 1050), the range b (1 -+ 2/q).
      {"narrow bandpass in Mode 2",
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         s.specMode[kFilterBandpass] = 2;
         // With 2/q = 0.2 the limits are 0.8 and 1.2 times the centre, about 799.0 and 1198.5 Hz,
         // and unlike the broad bands they are not rounded.
         s.bandNotchMode2.q = 10;
       },
       0.8 * 998.74921777190895, 1.2 * 998.74921777190895},
      // Mode 1, passband width 100 (q 10): the centre give or take the stopband width.
      {"notch in Mode 1",
       [](FilterRequirements& s) {
         s.filterType = kFilterNotch;
         s.notchMode1 = BandMode1Block{1000, 0, 1, 100, 20, 30};
       },
       970, 1030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveFilterDesigner d;
    d.showCircuit = 0;
    c.specify(d.spec);
    ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
    double fmax = 0, fmin = 0;
    // The maximum comes first in the argument list. Both are doubles, so swapped arguments would
    // still compile.
    GetResponseFrequencyRange(d, fmax, fmin);
    EXPECT_NEAR(fmin, c.fmin, 1e-9 * c.fmin);
    EXPECT_NEAR(fmax, c.fmax, 1e-9 * c.fmax);
  }
}

TEST_F(DesignEntryTest, DelayResponseRunsFromAHundredthToTwiceTheDesignFrequency) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.spec.filterType = kFilterDelay;
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  double fmax = 0, fmin = 0;
  GetResponseFrequencyRange(d, fmax, fmin);
  // The ratio fixes the lower end: with the maximum at twice the design frequency, a ratio of 200
  // puts the minimum at 2/200, a hundredth of it.
  EXPECT_NEAR(fmax / fmin, 200, 1e-9);
  EXPECT_NEAR(fmax, 2 * d.spec.designFrequency, 1e-9 * fmax);
}

TEST_F(DesignEntryTest, TransientRowsCoverTenPeriods) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  CG2DDoc analysis;
  SetUpTransientRows(d, analysis);
  const AnalysisKindLimits& tran = analysis.limits.kinds[kLimitsTransient];
  // Ten periods of the default 1000 Hz are 10/1000 = 0.01 s, and the step is a thousandth of that.
  // The fields hold text, so the number format is checked too.
  EXPECT_EQ(tran.fields[kTranTimeRange], "0.01");
  EXPECT_EQ(tran.fields[kTranMaxTimeStep], "1e-05");
  // The count has to be asserted before the rows are indexed below.
  ASSERT_EQ(tran.rows.size(), 2u);
  EXPECT_EQ(tran.rows[0].xExpression, "T");
  EXPECT_EQ(tran.rows[0].yExpression, "V(IN)");
  EXPECT_EQ(tran.rows[1].yExpression, "V(OUT)");
  for (const LimitsRow& row : tran.rows) {
    EXPECT_EQ(row.plotGroup, '1');
    EXPECT_EQ(row.xRange, "AUTO");
    EXPECT_EQ(row.yRange, "AUTO");
  }
}

}  // namespace
}  // namespace qv
