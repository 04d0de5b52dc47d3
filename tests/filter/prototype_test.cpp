// The prototypes slot by slot, the order rules and the Bessel order search.
#include <gtest/gtest.h>

#include <cmath>

#include "filter/elliptic_prototype.h"
#include "filter/prototype_table.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

using PrototypeTest = test::DesignTest;

// Checks single slots of the shared prototype table, along with the order searches and the
// quadratic solver that go with it. A test fills the table through a prototype function or
// MakeFilterPrototype and looks at it through the reference from Prototype(), which shows whatever
// was made last. Tests that compare two prototypes therefore copy the first values or check them
// before they clear the slots. Pole real parts are stored with the sign turned, so a stable pole
// has a positive poleRe.
TEST_F(PrototypeTest, ButterworthOrder3HoldsItsRealPoleInTheMiddleSlot) {
  ButterworthPrototype(3);
  const PrototypeTable& t = Prototype();
  EXPECT_NEAR(t.poleRe[2], 1, 1e-15);
  EXPECT_NEAR(t.coefB[2], 2, 1e-15);
  EXPECT_NEAR(t.coefC[2], 1, 1e-15);
  for (int k : {1, 3}) {
    EXPECT_NEAR(t.poleRe[k], 0.5, 1e-15);
    // Slots 1 and 3 hold the same pair, -0.5 ± j0.866; only the sign in slot 1 is fixed, by the
    // check after the loop.
    EXPECT_NEAR(std::fabs(t.poleIm[k]), std::sqrt(3.0) / 2, 1e-15);
  }
  EXPECT_GT(t.poleIm[1], 0);
}

TEST_F(PrototypeTest, ChebyshevListsTheUpperPoleLastAndTreatsNoRippleAsAThousandth) {
  ChebyshevPrototype(4, 0);
  const PrototypeTable& t = Prototype();
  // The sign is the opposite of the Butterworth table, where slot 1 has the positive imaginary
  // part.
  EXPECT_LT(t.poleIm[1], 0);
  const double re = t.poleRe[1], im = t.poleIm[1];
  ClearPrototypeSlots();
  ChebyshevPrototype(4, 0.001);
  EXPECT_EQ(t.poleRe[1], re);
  EXPECT_EQ(t.poleIm[1], im);
}

TEST_F(PrototypeTest, InverseChebyshevOddOrderHasNoZeroInItsMiddleSlot) {
  InverseChebyshevPrototype(5, 40);
  // The middle slot of order 5 is 5/2 + 1 = 3. Its 1 is a filler and no zero, while the elliptic
  // prototype leaves 0 in that place.
  EXPECT_EQ(Prototype().zeroSq[3], 1);
  EXPECT_GT(Prototype().zeroSq[1], 1);
  EXPECT_GT(Prototype().poleIm[1], 0);
}

TEST_F(PrototypeTest, BesselSectionsFollowTheTable) {
  BesselPrototype(4);
  const PrototypeTable& t = Prototype();
  // A pair's section is s² + B s + C with B = 2 re and C = re² + im²: 2 x 2.10379 = 4.20758 and
  // 4.4259 + 7.0619 = 11.4878.
  EXPECT_NEAR(t.coefB[1], 4.20758, 1e-5);
  EXPECT_NEAR(t.coefC[1], 11.4878, 1e-4);
  EXPECT_NEAR(t.coefB[2], 5.79242, 1e-5);
  EXPECT_NEAR(t.coefC[2], 9.140131, 1e-6);
  EXPECT_NEAR(t.poleRe[1], 2.10379, 1e-5);
  EXPECT_NEAR(t.poleIm[1], 2.65742, 1e-5);
  EXPECT_NEAR(t.poleRe[2], 2.89621, 1e-5);
  EXPECT_NEAR(t.poleIm[2], 0.86724, 1e-5);
  ClearPrototypeSlots();
  BesselPrototype(5);
  // The real pole is stored as the first-order factor s + 3.64674, so B is 1 here; the Butterworth
  // middle slot holds B = 2 re instead.
  EXPECT_EQ(t.coefB[3], 1);
  EXPECT_NEAR(t.coefC[3], 3.64674, 1e-5);
  EXPECT_NEAR(t.poleRe[3], 3.64674, 1e-5);
  // Outside 1..10 the table stays as it was.
  BesselPrototype(11);
  EXPECT_NEAR(t.poleRe[3], 3.64674, 1e-5);
}

TEST_F(PrototypeTest, BesselOrderSearchFindsThreeDecibelsAtTheCutoff) {
  // At x = 1 every normalised order is about 3 dB down: anything above that needs 10.
  EXPECT_EQ(BesselOrderSearch(2.9, 1), 2);
  EXPECT_EQ(BesselOrderSearch(3.1, 1), 10);
  // A steeper demand needs a higher order at twice the cutoff.
  const int low = BesselOrderSearch(10, 2), high = BesselOrderSearch(20, 2);
  EXPECT_LT(low, high);
  EXPECT_LE(high, 10);
}

TEST_F(PrototypeTest, StageQualitiesGoIntoTheStageListWhileArraysAreSet) {
  ActiveFilterDesigner d;
  ASSERT_EQ(MakeFilterPrototype(d, kResponseButterworth, 4, 0, 1, 0), kMsgOk);
  // Q is 1 / (2 re) on the unit circle: 1 / (2 x 0.38268) = 1.3066 and 1 / (2 x 0.92388) = 0.5412.
  // Both poles of a pair are listed, hence the mirrored order.
  const double expected[4] = {1.3066, 0.5412, 0.5412, 1.3066};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(d.stageQ0[k], expected[k], 1e-4);
  d.setArrays = 0;
  // The 7 is a marker: it survives only if the second call leaves the list alone.
  d.stageQ0.fill(7);
  ASSERT_EQ(MakeFilterPrototype(d, kResponseButterworth, 4, 0, 1, 0), kMsgOk);
  EXPECT_EQ(d.stageQ0[0], 7);
}

TEST_F(PrototypeTest, EllipticOrder3Steepness2Ripple1) {
  ActiveFilterDesigner d;
  ASSERT_EQ(MakeFilterPrototype(d, kResponseElliptic, 3, 1, 2, 0), kMsgOk);
  const PrototypeTable& t = Prototype();
  const double w0 = std::hypot(t.poleRe[1], t.poleIm[1]);
  EXPECT_NEAR(w0, 1.0053, 1e-4);
  EXPECT_NEAR(w0 / (2 * t.poleRe[1]), 2.3160, 1e-4);
  EXPECT_NEAR(t.poleRe[1], 0.21703, 1e-5);
  EXPECT_NEAR(t.poleIm[1], 0.98158, 1e-5);
  EXPECT_NEAR(std::sqrt(t.zeroSq[1]), 2.27007, 1e-5);
  EXPECT_NEAR(t.poleRe[2], 0.53996, 1e-5);
  EXPECT_NEAR(t.coefB[2], 2 * 0.53996, 2e-5);
  EXPECT_EQ(t.zeroSq[2], 0);
}

TEST_F(PrototypeTest, EllipticOrder2HasOneSection) {
  // The arguments are steepness, ripple, order; MakeFilterPrototype takes order, ripple,
  // steepness.
  ASSERT_EQ(EllipticPrototype(2, 1, 2), kMsgOk);
  const PrototypeTable& t = Prototype();
  EXPECT_NEAR(std::sqrt(t.zeroSq[1]), 2.73205, 1e-5);
  EXPECT_EQ(t.poleRe[2], 0);
  EXPECT_EQ(t.zeroSq[2], 0);
}

TEST_F(PrototypeTest, EllipticOrderFromTheBandEdges) {
  // The edges give a steepness of 2. The exact orders are about 3.32 and 2.36, and both are
  // rounded up.
  EXPECT_EQ(EllipticOrder(1, 1000, 40, 2000), 4);
  EXPECT_EQ(EllipticOrder(0.5, 1000, 20, 2000), 3);
}

TEST_F(PrototypeTest, AnEllipticOrderBairstowCannotSplitIsTooHigh) {
  // Far beyond any usable order the factorisation does not settle: message 13647.
  ActiveFilterDesigner d;
  // Order 40 is within the design's limit of 50, so the range check would not stop it and the
  // refusal has to come from the factorisation.
  EXPECT_EQ(MakeFilterPrototype(d, kResponseElliptic, 40, 1, 1.05, 0), kMsgAlreadyReported);
  EXPECT_EQ(MessageIds(), std::vector<int>{kMsgFilterOrderTooHigh});
}

TEST_F(PrototypeTest, EllipticSteepnessOfOneIsBounded) {
  // The stopband on the passband edge would never end the nome series: the prototype
  // is made at the smallest steepness the design accepts.
  ASSERT_EQ(EllipticPrototype(1, 1, 4), kMsgOk);
  const double first = Prototype().zeroSq[1];
  ClearPrototypeSlots();
  ASSERT_EQ(EllipticPrototype(1.001, 1, 4), kMsgOk);
  EXPECT_EQ(Prototype().zeroSq[1], first);
  EXPECT_TRUE(std::isfinite(first));
}

TEST_F(PrototypeTest, QuadraticRootsInTheTablesForm) {
  const QuadraticRootPair complex = QuadraticRoots(1, 1, 1);
  EXPECT_NEAR(complex.re, 0.5, 1e-15);
  EXPECT_NEAR(complex.im, std::sqrt(3.0) / 2, 1e-15);
  const QuadraticRootPair real = QuadraticRoots(1, 3, 2);
  // The roots are -1 and -2; with real roots, re holds the one nearer zero and im is 0.
  EXPECT_NEAR(real.re, 1, 1e-15);
  EXPECT_EQ(real.im, 0);
}

}  // namespace
}  // namespace qv
