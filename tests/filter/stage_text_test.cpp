// The stage texts and response texts the writers produce.
#include <gtest/gtest.h>

#include <cmath>

#include "filter/stage_writers.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

using StageTextTest = test::DesignTest;

// Counts CRLF pairs, so text after the last pair is not counted and an empty string gives 0.
int LineCount(const std::string& text) {
  int lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

TEST_F(StageTextTest, SecondOrderButterworthLowPass) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterLowPass, kResponseButterworth, 2, 1000, 1);
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  EXPECT_EQ(d.lowPassProductText, ".define LP \r\n1/(U*U+1.4142*U+1)*\r\n1\r\n");
  // Only one root of the conjugate pair is printed: U*U+1.4142*U+1 has its roots at -0.7071 plus
  // and minus 0.7071j.
  EXPECT_EQ(d.stageText[0], "F1 = 1/(U*U+1.4142*U+1)\r\nPoles = -0.70711, -0.70711j\r\n");
}

TEST_F(StageTextTest, ThirdOrderLowPassEndsWithTheFirstOrderFactor) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterLowPass, kResponseButterworth, 3, 1000, 1);
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  EXPECT_NE(d.lowPassProductText.find("*\r\n1/(U+1)\r\n"), std::string::npos) << d.lowPassProductText;
  // The comparison is exact, and the first-order text has no blanks around its equals sign, unlike
  // "F1 = " of a quadratic stage.
  EXPECT_EQ(d.stageText[1], "F2=1/(U+1)\r\nPole = -1,0j\r\n");
  // A pole at -1 has magnitude 1, so the stage's F0 is the 1000 Hz cutoff itself.
  EXPECT_EQ(d.stageF0[1], 1000);
}

TEST_F(StageTextTest, EllipticStagesNameTheirZeros) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterLowPass, kResponseElliptic, 4, 1000, 1);
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(LineCount(d.stageText[k]), 3) << d.stageText[k];
    // The leading line break requires the zeros on a line after the first; their real part is 0.0,
    // which puts them on the imaginary axis.
    EXPECT_NE(d.stageText[k].find("\r\nZeros = 0.0 , -"), std::string::npos) << d.stageText[k];
  }
}

TEST_F(StageTextTest, HighPassPolesAreTheHighPassRoots) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterHighPass, kResponseChebyshev, 2, 1000, 1);
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  // The high-pass quadratic U^2 + (b/c) U + 1/c has the reciprocal poles of the prototype.
  EXPECT_EQ(d.bandProductText.rfind(".define HP \r\n", 0), 0u);
  EXPECT_NE(d.bandProductText.find("*U*U/(U*U+"), std::string::npos) << d.bandProductText;
  EXPECT_NE(d.stageText[0].find("Poles = -"), std::string::npos);
}

TEST_F(StageTextTest, BandpassPoleLinesEndWithABlank) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.spec.filterType = kFilterBandpass;
  d.spec.specMode[kFilterBandpass] = 2;
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  // No order is set above, so the count of 3 rests on the designer's default.
  EXPECT_EQ(d.stageCount, 3);
  for (int j = 0; j < 3; ++j) EXPECT_NE(d.stageText[j].find("j \r\n"), std::string::npos) << d.stageText[j];
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(d.bandProductText.rfind(".define BP \r\n", 0), 0u);
}

TEST_F(StageTextTest, DelaySectionsAreAllPassFactorsInS) {
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.spec.filterType = kFilterDelay;
  d.spec.response = kResponseBessel;
  d.spec.delayMode2.order = 4;
  ASSERT_EQ(ComputeFilterDesign(d), kMsgOk);
  EXPECT_EQ(d.stageCount, 2);
  // An all-pass numerator mirrors its denominator's poles into the right half-plane, so its S
  // coefficient is negative and is written straight after the plus sign.
  EXPECT_NE(d.bandProductText.find("*(S*S+-"), std::string::npos) << d.bandProductText;
  EXPECT_EQ(d.stageText[0].find("Zeros"), std::string::npos);
}

}  // namespace
}  // namespace qv
