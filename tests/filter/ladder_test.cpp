// Passive ladder element values: the prototype values against textbook tables, and the
// element table a design stores.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "filter/passive_ladder.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

using LadderTest = test::DesignTest;

TEST_F(LadderTest, PrototypeValuesMatchTheTextbookTables) {
  // Normalised element values g1..gn of doubly terminated ladders (1 ohm, 1 rad/s), as
  // printed in the filter design tables (Zverev; Williams and Taylor), four decimals.
  struct Case {
    bool chebyshev;
    int n;
    double ripple;
    std::vector<double> g;
  };
  // All rows are of odd order and read the same from either end. The Butterworth values follow 2
  // sin((2k-1)pi/2n): for n = 3 that is 2 sin 30° = 1, then 2 sin 90° = 2.
  const Case cases[] = {
      {false, 3, 0, {1.0000, 2.0000, 1.0000}},
      {false, 5, 0, {0.6180, 1.6180, 2.0000, 1.6180, 0.6180}},
      {false, 7, 0, {0.4450, 1.2470, 1.8019, 2.0000, 1.8019, 1.2470, 0.4450}},
      {true, 3, 0.5, {1.5963, 1.0967, 1.5963}},
      {true, 5, 0.5, {1.7058, 1.2296, 2.5408, 1.2296, 1.7058}},
      {true, 3, 1.0, {2.0236, 0.9941, 2.0236}},
      {true, 5, 1.0, {2.1349, 1.0911, 3.0009, 1.0911, 2.1349}},
      {true, 5, 0.1, {1.1468, 1.3712, 1.9750, 1.3712, 1.1468}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + (c.chebyshev ? " Chebyshev " : " Butterworth ") + std::to_string(c.ripple));
    double g[54] = {};
    if (c.chebyshev) ChebyshevLadderValues(c.n, c.ripple, g);
    else ButterworthLadderValues(c.n, g);
    // The functions fill the array from index 1, while the expected list starts at 0. The
    // tolerance is wider than the 5e-5 that rounding to four decimals can cost.
    for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(g[i], c.g[i - 1], 6e-4) << "g" << i;
  }
}

TEST_F(LadderTest, ChebyshevWithoutRippleBehavesAsAMillionthOfADecibel) {
  double a[54] = {}, b[54] = {};
  ChebyshevLadderValues(5, 0, a);
  ChebyshevLadderValues(5, 1e-6, b);
  // Exact equality holds only if zero ripple is replaced by 1e-6 before the calculation, not
  // merely treated as close to it.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(a[i], b[i]);
}

TEST_F(LadderTest, ButterworthOrder3LowPassElements) {
  const double pi = std::numbers::pi;
  for (int dual = 0; dual <= 1; ++dual) {
    PassiveFilterDesigner d;
    d.spec.passiveCircuit = dual;
    // The prototype values for order 3 are 1, 2, 1. At 50 ohms and 1000 Hz a capacitor is g/(50 *
    // 2 pi * 1000) and an inductor g * 50/(2 pi * 1000).
    PassiveLadderValues(d, 3, 0, 50, 1000, 1000);
    SCOPED_TRACE(dual ? "Dual" : "Standard");
    if (!dual) {
      // Row 12 holds capacitors and row 17 inductors, each counted by itself: the Standard
      // ladder's C, L, C fill [12][1], [17][1] and [12][2]. The Dual ladder swaps the kinds, so
      // its middle element is the capacitor with g = 2.
      EXPECT_NEAR(d.stageElements[12][1], 1 / (50 * 2 * pi * 1000), 1e-15);   // 3.1831 uF
      EXPECT_NEAR(d.stageElements[17][1], 2 * 50 / (2 * pi * 1000), 1e-12);   // 15.915 mH
      EXPECT_NEAR(d.stageElements[12][2], 1 / (50 * 2 * pi * 1000), 1e-15);
    } else {
      EXPECT_NEAR(d.stageElements[17][1], 50 / (2 * pi * 1000), 1e-12);       // 7.9577 mH
      EXPECT_NEAR(d.stageElements[12][1], 2 / (50 * 2 * pi * 1000), 1e-15);   // 6.3662 uF
      EXPECT_NEAR(d.stageElements[17][2], 50 / (2 * pi * 1000), 1e-12);
    }
  }
}

TEST_F(LadderTest, BandElementsAreResonantAtTheCentre) {
  // Each resonator of a band ladder resonates at the centre frequency.
  for (int type : {kFilterBandpass, kFilterNotch}) {
    PassiveFilterDesigner d;
    d.spec.filterType = type;
    d.spec.response = kResponseChebyshev;
    PassiveLadderValues(d, 5, 0.5, 50, 1000, 100);
    // Order 5 gives five resonators, stored two to a column: columns 1 and 2 hold two each and
    // column 3 the last one.
    for (int column = 1; column <= 3; ++column)
      for (int pair = 0; pair < (column < 3 ? 2 : 1); ++pair) {
        // The second resonator of a column lies one row further on, in rows 13 and 18.
        const double l = d.stageElements[17 + pair][column], c = d.stageElements[12 + pair][column];
        EXPECT_NEAR(1 / (2 * std::numbers::pi * std::sqrt(l * c)), 1000, 1e-9) << type << " " << column;
      }
  }
}

}  // namespace
}  // namespace qv
