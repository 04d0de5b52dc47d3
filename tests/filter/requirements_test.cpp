// From the filter requirements to the order and the design quantities, and the checks that
// refuse impossible requirements with the designer's messages.
#include <gtest/gtest.h>

#include <cmath>

#include "filter/filter_messages.h"
#include "filter/prototype_table.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

using RequirementsTest = test::DesignTest;

// Feeds requirement blocks to ComputeFilterDesign and WriteFilterText and checks what they leave
// behind in the designer: order, design frequency, Q, band edges and the last good requirements.
// Mode 1 blocks state attenuations at band edges and the order is derived from them; Mode 2 blocks
// state the order itself. A refused design returns kMsgAlreadyReported and leaves its message in
// the recording ui, unless only the order was asked for.
TEST_F(RequirementsTest, ButterworthLowPassMode1ForcesTheThreeDecibelRipple) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.spec.lowPassMode1 = EdgeMode1Block{0, 0.5, 1000, 20, 2000};
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  // 9.95 is sqrt(10² - 1), for 20 dB against a ripple factor of 1. With the 0.5 dB asked for, the
  // quotient would be about 4.83 and the order 5, so 4 shows that the forced ripple went into the
  // rule.
  EXPECT_EQ(d.designOrder, 4);  // ceil(ln 9.95 / ln 2)
  // The design writes the forced ripple back over the caller's 0.5.
  EXPECT_NEAR(d.spec.lowPassMode1.ripple, 3.0103, 1e-4);
  EXPECT_EQ(d.spec.designFrequency, 1000);
  EXPECT_EQ(Prototype().normFrequency, 1000);
  EXPECT_EQ(d.stageCount, 2);
  EXPECT_EQ(d.spec.rippleUsed, Prototype().defaultRipple);
}

TEST_F(RequirementsTest, ImpossibleRequirementsGetTheirMessages) {
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so each case changes the
    // default requirements with fixed values.
    void (*specify)(FilterRequirements&);
    MessageId id;
  };
  const Case cases[] = {
      {"low-pass stopband on the passband",
       [](FilterRequirements& s) { s.lowPassMode1.stopband = s.lowPassMode1.passband; }, kMsgLowPassStopband},
      {"low-pass stopband inside the passband",
       [](FilterRequirements& s) { s.lowPassMode1.stopband = 500; }, kMsgLowPassStopband},
      {"high-pass stopband above the passband",
       [](FilterRequirements& s) {
         s.filterType = kFilterHighPass;
         s.highPassMode1.stopband = 3000;
       },
       kMsgHighPassStopband},
      {"bandpass passband wider than the stopband",
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         s.bandPassMode1.passband = 300;
       },
       kMsgBandpassPbAboveSb},
      {"bandpass passband beyond the centre",
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         // Half the passband is 1000, which puts the lower edge at 1000 - 1000 = 0 Hz. The
         // stopband stays wider than the passband so that the width check does not answer first.
         s.bandPassMode1 = BandMode1Block{1000, 0, 1, 2000, 20, 3000};
       },
       kMsgBandpassHalfPb},
      {"bandpass stopband beyond the centre",
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         // The lower stopband edge would be 1000 - 1250 = -250 Hz, while the passband of 100 is
         // acceptable.
         s.bandPassMode1 = BandMode1Block{1000, 0, 1, 100, 20, 2500};
       },
       kMsgBandpassHalfSb},
      {"notch passband inside the stopband",
       [](FilterRequirements& s) {
         s.filterType = kFilterNotch;
         s.notchMode1.passband = 50;
       },
       kMsgNotchPbBelowSb},
      {"notch passband beyond the centre",
       [](FilterRequirements& s) {
         s.filterType = kFilterNotch;
         // A notch has its passband outside the stopband, so 2500 against 100 passes the width
         // check and only the lower edge at -250 Hz is refused.
         s.notchMode1 = BandMode1Block{1000, 0, 1, 2500, 20, 100};
       },
       kMsgNotchHalfPb},
      {"order above the limit",
       [](FilterRequirements& s) {
         s.specMode[kFilterLowPass] = 2;
         s.lowHighMode2.order = 51;
       },
       kMsgFilterOrderRange},
      {"Bessel order above ten",
       [](FilterRequirements& s) {
         s.filterType = kFilterDelay;
         s.response = kResponseBessel;
         // Order 12 is inside the general range of 2 to 50; the Bessel table ends at 10.
         s.delayMode2.order = 12;
       },
       kMsgBesselOrderLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.messages.clear();
    ActiveFilterDesigner d;
    d.showCircuit = 0;
    c.specify(d.spec);
    // Copied before the attempt, because a refused design must not replace the last good
    // requirements.
    const FilterRequirements lastGood = d.lastGoodSpec;
    EXPECT_EQ(WriteFilterText(d, false), kMsgAlreadyReported);
    EXPECT_EQ(MessageIds(), std::vector<int>{c.id});
    EXPECT_EQ(d.lastGoodSpec.lowPassMode1.stopband, lastGood.lowPassMode1.stopband);
    // Only the order is asked for: no message, the same refusal.
    ui.messages.clear();
    d.orderOnly = 1;
    const MessageId quiet = ComputeFilterDesign(d);
    // For the two order limits only the silence is checked, and the result is left open.
    if (c.id != kMsgFilterOrderRange && c.id != kMsgBesselOrderLimit) {
      EXPECT_EQ(quiet, kMsgAlreadyReported);
    }
    EXPECT_TRUE(ui.messages.empty());
  }
}

TEST_F(RequirementsTest, TheOrderMessageNamesTheOrderAndTheLimit) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterLowPass, kResponseButterworth, 51, 1000, 1);
  EXPECT_EQ(WriteFilterText(d, false), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("order 51"), std::string::npos) << ui.messages[0].text;
  EXPECT_NE(ui.messages[0].text.find("between 2 and 50"), std::string::npos) << ui.messages[0].text;
}

TEST_F(RequirementsTest, BandpassMode1FromTheStopbandWidth) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.spec.filterType = kFilterBandpass;
  d.spec.bandPassMode1 = BandMode1Block{1000, 0, 1, 200, 20, 800};
  d.orderOnly = 1;
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  // The design frequency is the geometric mean of the passband edges, 994.987, and not the stated
  // centre of 1000. Q follows as 994.987 / 200 = 4.975 and is put into the Mode 2 block although
  // Mode 1 was specified.
  EXPECT_NEAR(d.spec.designFrequency, std::sqrt(900.0 * 1100.0), 1e-9);
  EXPECT_NEAR(d.spec.bandNotchMode2.q, 4.975, 1e-3);
  EXPECT_EQ(d.spec.bandPassMode1.passLow, 900);
  EXPECT_EQ(d.spec.bandPassMode1.passHigh, 1100);
  // The stopband edges lie evenly around the stated centre: 1000 ± 800 / 2.
  EXPECT_EQ(d.spec.bandPassMode1.stopLow, 600);
  EXPECT_EQ(d.spec.bandPassMode1.stopHigh, 1400);
}

TEST_F(RequirementsTest, PassiveChebyshevTakesOddOrders) {
  {
    PassiveFilterDesigner d;
    d.showCircuit = 0;
    d.spec.response = kResponseChebyshev;
    d.spec.lowPassMode1 = EdgeMode1Block{0, 0.5, 1000, 20, 2000};  // the rule gives 4
    ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
    EXPECT_EQ(d.designOrder, 5);
    // A derived order is raised from 4 to 5 silently; below, where the caller chose the 4, the
    // same change is reported, yet the design still succeeds.
    EXPECT_TRUE(ui.messages.empty());
  }
  {
    PassiveFilterDesigner d;
    LowHighMode2(d, kFilterLowPass, kResponseChebyshev, 4, 1000, 0.5);
    ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
    EXPECT_EQ(d.designOrder, 5);
    EXPECT_EQ(MessageIds(), std::vector<int>{kMsgPassiveChebyshevOdd});
  }
}

TEST_F(RequirementsTest, InverseChebyshevMovesTheReferenceToTheStopbandEdge) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.spec.response = kResponseInverseChebyshev;
  d.spec.lowPassMode1 = EdgeMode1Block{0, 1, 1000, 40, 2000};
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  // The reference is the stopband edge of 2000 and not the passband edge of 1000.
  EXPECT_EQ(d.spec.designFrequency, 2000);
}

TEST_F(RequirementsTest, AnOrderBelowTwoBecomesTwo) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  // One order already gives about 20 dB at ten times the passband edge, far more than the 3 dB
  // asked for, so the lower limit of 2 decides.
  d.spec.lowPassMode1 = EdgeMode1Block{0, 1, 1000, 3, 10000};
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  EXPECT_EQ(d.designOrder, 2);
}

TEST_F(RequirementsTest, ASuccessfulDesignBecomesTheLastGoodOne) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterLowPass, kResponseChebyshev, 5, 2500, 0.25);
  ASSERT_EQ(WriteFilterText(d, false), kMsgOk);
  // The counterpart of the refused cases: after a success the requirements are copied to
  // lastGoodSpec.
  EXPECT_EQ(d.lastGoodSpec.lowHighMode2.cutoff, 2500);
  EXPECT_EQ(d.lastGoodSpec.lowHighMode2.order, 5);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
