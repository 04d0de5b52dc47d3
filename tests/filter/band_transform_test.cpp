// Stage counts, poles from quadratics, the bandpass and notch transforms and the
// rebuild of stages from an edited stage list.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "filter/band_transforms.h"
#include "filter/prototype_table.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

using BandTransformTest = test::DesignTest;

TEST_F(BandTransformTest, StageCounts) {
  ActiveFilterDesigner d;
  d.designOrder = 5;
  d.sectionCount = 2;
  bool odd = false, lowHigh = false;
  EXPECT_EQ(GetStageCount(d, &odd, &lowHigh), 3);
  EXPECT_TRUE(odd);
  EXPECT_TRUE(lowHigh);
  d.spec.filterType = kFilterBandpass;
  d.sectionCount = 5;
  EXPECT_EQ(GetStageCount(d), 5);
}

TEST_F(BandTransformTest, ADoubleRealPole) {
  PrototypeTable& t = Prototype();
  t.coefB[1] = 2;
  t.coefC[1] = 1;
  PoleFromCoefficients(4, 1);
  EXPECT_EQ(t.poleRe[1], 1);
  EXPECT_EQ(t.poleIm[1], 0);
  EXPECT_EQ(t.poleRe[2], 1);
  EXPECT_EQ(t.poleIm[2], 0);
}

TEST_F(BandTransformTest, GeffesTransformOfAButterworthPair) {
  ActiveFilterDesigner d;
  PrototypeTable& t = Prototype();
  t.normFrequency = 1000;
  d.stageGain[1] = 1;
  const double s = std::sqrt(0.5);
  MakeBandpassStages(d, 2, 1, 10, 1, s, s, 0, 0, false);
  // D = 0.14142, E = 4.01, Qs = 14.15, M = 1.0006, W = 1.0360.
  EXPECT_NEAR(d.stageQ0[0], 14.15, 0.01);
  EXPECT_EQ(d.stageQ0[1], d.stageQ0[0]);
  EXPECT_NEAR(1000 / d.stageF0[0], 1.0360, 1e-4);
  EXPECT_NEAR(d.stageF0[1] / 1000, 1.0360, 1e-4);
  EXPECT_NEAR(std::sqrt(t.coefC[1]) / kTwoPi, 1 / 1.0360, 1e-4);
  EXPECT_NEAR(std::sqrt(t.coefC[2]) / kTwoPi, 1.0360, 1e-4);
}

TEST_F(BandTransformTest, TheStageListRebuildsTheSlots) {
  ActiveFilterDesigner d;
  PrototypeTable& t = Prototype();
  t.normFrequency = 0;
  d.stageF0[0] = 2;
  d.stageQ0[0] = 0;
  d.stageF0[1] = 3;
  d.stageQ0[1] = 2;
  StageCoefficientsFromList(d, kFilterLowPass, 1, 4, 1);
  EXPECT_EQ(t.normFrequency, 1);  // 0 would divide: taken as 1 and kept
  EXPECT_EQ(d.stageQ0[0], 1);     // a Q of 0 is read as 1 and written back
  EXPECT_EQ(t.coefC[1], 4);
  EXPECT_EQ(t.coefB[1], 2);
  EXPECT_EQ(t.coefC[2], 9);
  EXPECT_EQ(t.coefB[2], 1.5);
}

TEST_F(BandTransformTest, RootMagnitudesOfTheNotchZeroQuadratic) {
  double r1 = -1, r2 = -1;
  QuadraticRootMagnitudes(1, -0.5, 1, r1, r2);
  EXPECT_NEAR(r1 * r2, 1, 1e-15);
  EXPECT_NEAR(r2 - r1, 0.5, 1e-15);
  QuadraticRootMagnitudes(1, 0, -1, r1, r2);  // -b^2 - 4ac not below 0: only r1, as 0
  EXPECT_EQ(r1, 0);
}

}  // namespace
}  // namespace qv
