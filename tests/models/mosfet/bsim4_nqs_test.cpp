// The lagging channel of the AC load (ACNQSMOD): the drain and source rows' channel and
// intrinsic charge admittances divided by 1 + j w tau, checked by complex arithmetic of
// their own, with the charges conserved (the gate row closes each column) and nothing
// changed at w = 0 or with no time constant.
#include <gtest/gtest.h>

#include <complex>

#include "models/mosfet/bsim4_nqs.h"
#include "tests/models/mosfet/bsim4_test_model.h"

namespace qv {
namespace {

using Complex = std::complex<double>;

struct Block {
  double real[4][4], imaginary[4][4];
};

// An instance with a channel current's slopes (by vgs, vds, vbs) and intrinsic drain and
// source capacitances, and a quasi-static block of its own.
Block Prepare(Bsim4Mosfet& d, double taunet) {
  d.taunet = taunet;
  const double channel[4] = {2e-4, 1.1e-3, 9e-5, 2.5e-4};  // current, gm, gds, gmbs
  for (int k = 0; k < 4; ++k) d.channel[k] = channel[k];
  const double intrinsic[2][4] = {{0.3e-15, -0.2e-15, -0.05e-15, -0.05e-15}, {-0.1e-15, -0.6e-15, 0.8e-15, -0.1e-15}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) d.acIntrinsic[r][c] = intrinsic[r][c];
  Block b;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      b.real[r][c] = 1e-5 * (r + 1) - 2e-6 * c;
      b.imaginary[r][c] = 3e-6 * (c + 1) - 1e-6 * r;
    }
  return b;
}

TEST(Bsim4AcNqs, DrainAndSourceRowsLagAndTheGateRowConservesCharge) {
  auto model = test::NewBsim4Model();
  Bsim4Mosfet* d = test::NewBsim4Instance(*model);
  constexpr double kTau = 2e-12;
  struct Case {
    double w, tau;
  } cases[] = {{0.0, kTau}, {2e9, kTau}, {6.3e11, kTau}, {6.3e12, kTau}, {6.3e11, 0.0}};
  constexpr int kD = 0, kG = 1, kS = 2, kB = 3;
  for (const Case& t : cases) {
    const Block before = Prepare(*d, t.tau);
    Block after = before;
    ApplyBsim4AcNqs(*d, t.w, after.real, after.imaginary);
    const Complex lag = 1.0 / Complex(1.0, t.w * t.tau);
    // The channel current's admittances by D', G', S', B' (the source column closes).
    const double gm = d->channel[1], gds = d->channel[2], gmbs = d->channel[3];
    const double channel[4] = {gds, gm, -(gm + gds + gmbs), gmbs};
    for (int c = 0; c < 4; ++c) {
      Complex changeOfColumn = 0.0;
      for (int r = 0; r < 4; ++r) {
        const Complex was(before.real[r][c], before.imaginary[r][c]), is(after.real[r][c], after.imaginary[r][c]);
        Complex expected = was;
        if (r == kD || r == kS) {
          const double sign = r == kD ? 1.0 : -1.0;
          const Complex own(sign * channel[c], t.w * d->acIntrinsic[r == kD ? 0 : 1][c]);
          expected = was - own + own * lag;
        }
        if (r == kB) expected = was;
        if (r != kG) {
          EXPECT_NEAR(is.real(), expected.real(), 1e-12 * std::abs(was) + 1e-18) << t.w << " " << r << c;
          EXPECT_NEAR(is.imag(), expected.imag(), 1e-12 * std::abs(was) + 1e-18) << t.w << " " << r << c;
        }
        changeOfColumn += is - was;
      }
      // The channel current leaves D' and enters S'; the gate row takes what the drain
      // and source charges lose.
      EXPECT_NEAR(std::abs(changeOfColumn), 0.0, 1e-18) << t.w << " " << c;
    }
    if (t.w == 0.0 || t.tau == 0.0)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          EXPECT_EQ(after.real[r][c], before.real[r][c]);
          EXPECT_EQ(after.imaginary[r][c], before.imaginary[r][c]);
        }
  }
}

}  // namespace
}  // namespace qv
