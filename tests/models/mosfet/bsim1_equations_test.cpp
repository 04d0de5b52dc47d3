// The BSIM1 intrinsic device: conductances and the nine charge derivatives against finite
// differences of the current and charges it returns, the drain-charge partitions of XPART
// in closed form, the subthreshold switch of N0 and the regions it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>

#include "models/mosfet/bsim12.h"

namespace qv {
namespace {

// The size parameters of the NMOS of bsim1_bias_dc at L = 2 um, W = 10 um (Cox of TOX
// 0.025 um times W / L into the mobility products).
Bsim1SizeParams Params() {
  Bsim1SizeParams p{};
  const double coxWOverL = 3.453e-13 / (0.025 * 1e-4) * 5.0;
  p.vfb = -0.8 + 0.05 / 2.0 + 0.02 / 10.0;
  p.phi = 0.75;
  p.k1 = 1.1 - 0.1 / 2.0 + 0.05 / 10.0;
  p.k2 = 0.08 + 0.02 / 2.0 - 0.01 / 10.0;
  p.eta = 0.002 + 0.005 / 2.0 - 0.001 / 10.0;
  p.x2e = -0.001;
  p.x3e = 0.0005;
  p.u0 = 0.05 + 0.02 / 2.0;
  p.x2u0 = -0.005;
  p.u1 = 0.02 + 0.1 / 2.0;
  p.x2u1 = -0.002;
  p.x3u1 = 0.005;
  p.beta0 = 600 * coxWOverL;
  p.beta0B = (5 + 2 / 2.0) * coxWOverL;
  p.betaVdd = (700 - 50 / 2.0 + 10 / 10.0) * coxWOverL;
  p.betaVddB = 5 * coxWOverL;
  p.betaVddD = 10 * coxWOverL;
  p.n0 = 1.2;
  p.nb = 0.2;
  p.nd = 0.1;
  return p;
}

Bsim1Inputs Inputs(double xpart) {
  Bsim1Inputs in;
  in.vdd = 5.0;
  in.xpart = xpart;
  in.vtm = 8.617086918058125e-5 * 300.15;
  in.wlCox = 3.453e-13 / (0.025 * 1e-4) * 2e-6 * 10e-6 * 1e4;
  in.leffMicron = 2.0;
  return in;
}

struct Bias {
  double vgs, vds, vbs;
};
// (The surface potential term sqrt(PHI - vbs) stops at vbs = 0, so the slopes by vbs
// have a corner there; the biases keep clear of it.)
constexpr Bias kBiases[] = {{1.5, 0.1, -0.2}, {1.5, 3.0, -0.2}, {4.0, 0.5, -1.0}, {4.0, 6.0, 0.3},
                            {1.6, 2.0, -1.0}, {0.9, 1.0, -0.2}, {0.7, 0.2, -0.1}, {3.0, 0.01, -2.0}};

TEST(Bsim1Equations, ConductancesAndCapacitancesAreTheDerivatives) {
  const Bsim1SizeParams p = Params();
  for (double xpart : {0.0, 1.0}) {
    const Bsim1Inputs in = Inputs(xpart);
    for (const Bias& b : kBiases) {
      SCOPED_TRACE(testing::Message() << "XPART " << xpart << " at " << b.vgs << " " << b.vds << " " << b.vbs);
      const Bsim12Output out = ComputeBsim1(b.vds, b.vbs, b.vgs, p, in, true);
      const double h = 1e-6;
      auto at = [&](double dg, double dd, double db) { return ComputeBsim1(b.vds + dd, b.vbs + db, b.vgs + dg, p, in, true); };
      auto diff = [&](auto value, double dg, double dd, double db) {
        return (value(at(dg, dd, db)) - value(at(-dg, -dd, -db))) / (2 * h);
      };
      auto id = [](const Bsim12Output& o) { return o.cdrain; };
      const double g = std::max({std::fabs(out.gm), std::fabs(out.gds), std::fabs(out.gmbs), 1e-12});
      EXPECT_NEAR(out.gm, diff(id, h, 0, 0), 1e-5 * g);
      EXPECT_NEAR(out.gds, diff(id, 0, h, 0), 1e-5 * g);
      EXPECT_NEAR(out.gmbs, diff(id, 0, 0, h), 1e-5 * g);
      // Gate, drain, source voltages with the bulk fixed: vgs, vds and vbs move together
      // for the source.
      auto qg = [](const Bsim12Output& o) { return o.qgate; };
      auto qb = [](const Bsim12Output& o) { return o.qbulk; };
      auto qd = [](const Bsim12Output& o) { return o.qdrain; };
      const double c = in.wlCox;
      EXPECT_NEAR(out.caps.cggb, diff(qg, h, 0, 0), 1e-5 * c);
      EXPECT_NEAR(out.caps.cgdb, diff(qg, 0, h, 0), 1e-5 * c);
      EXPECT_NEAR(out.caps.cgsb, diff(qg, -h, -h, -h), 1e-5 * c);
      EXPECT_NEAR(out.caps.cbgb, diff(qb, h, 0, 0), 1e-5 * c);
      EXPECT_NEAR(out.caps.cbsb, diff(qb, -h, -h, -h), 1e-5 * c);
      EXPECT_NEAR(out.caps.cddb, diff(qd, 0, h, 0), 1e-5 * c);
      EXPECT_NEAR(out.caps.cdsb, diff(qd, -h, -h, -h), 1e-5 * c);
    }
  }
}

// Saturation: XPART below 1 gives the drain 40 % of the channel charge -(qg + qb), XPART
// 1 nothing; at vds = 0 both give half.
TEST(Bsim1Equations, DrainChargePartitionsOfXpart) {
  const Bsim1SizeParams p = Params();
  const Bsim12Output sat40 = ComputeBsim1(4.0, 0.0, 2.5, p, Inputs(0.0), true);
  const Bsim12Output sat0 = ComputeBsim1(4.0, 0.0, 2.5, p, Inputs(1.0), true);
  EXPECT_EQ(sat40.region, 1);
  const double channel = -(sat40.qgate + sat40.qbulk);
  EXPECT_LT(channel, 0.0);  // electrons
  EXPECT_NEAR(sat40.qdrain, 0.4 * channel, 1e-12 * std::fabs(channel));
  EXPECT_EQ(sat0.qdrain, 0.0);
  const Bsim12Output lin40 = ComputeBsim1(1e-9, 0.0, 2.5, p, Inputs(0.0), true);
  const Bsim12Output lin0 = ComputeBsim1(1e-9, 0.0, 2.5, p, Inputs(1.0), true);
  const double linearChannel = -(lin40.qgate + lin40.qbulk);
  EXPECT_NEAR(lin40.qdrain, 0.5 * linearChannel, 1e-6 * std::fabs(linearChannel));
  EXPECT_NEAR(lin0.qdrain, 0.5 * linearChannel, 1e-6 * std::fabs(linearChannel));
  // Accumulation and depletion below threshold have no channel charge.
  EXPECT_EQ(ComputeBsim1(1.0, 0.0, -2.0, p, Inputs(0.0), true).region, 10);
  EXPECT_EQ(ComputeBsim1(1.0, 0.0, 0.2, p, Inputs(0.0), true).region, 9);
}

// N0 at or above 200 turns the subthreshold current off: below threshold the current is 0.
TEST(Bsim1Equations, N0Of200TurnsTheSubthresholdCurrentOff) {
  Bsim1SizeParams p = Params();
  const Bsim12Output on = ComputeBsim1(1.0, 0.0, 0.7, p, Inputs(1.0), false);
  EXPECT_EQ(on.region, 3);
  EXPECT_GT(on.cdrain, 1e-12);
  p.n0 = 200.0;
  EXPECT_EQ(ComputeBsim1(1.0, 0.0, 0.7, p, Inputs(1.0), false).cdrain, 0.0);
}

// The terms of the bulk voltage kept between computations: a run of biases that returns
// to an earlier bulk voltage, moves it, and reuses it with new gate and drain voltages
// gives, at every step, exactly the numbers of a fresh computation (a kept term of another
// bulk voltage, or one left stale by the set-up, would show as a difference).
TEST(Bsim1Equations, KeptBulkTermsGiveTheFreshResults) {
  const Bsim1SizeParams p = Params();
  const Bsim1Inputs in = Inputs(0.0);
  Bsim1BulkTerms kept{};
  for (const Bias& b : {Bias{1.5, 0.1, -0.2}, Bias{4.0, 6.0, -0.2}, Bias{0.7, 0.2, -1.0}, Bias{1.5, 3.0, -0.2},
                        Bias{3.0, 0.01, 0.3}, Bias{0.9, 1.0, 0.3}}) {
    SCOPED_TRACE(testing::Message() << b.vgs << " " << b.vds << " " << b.vbs);
    const Bsim12Output fresh = ComputeBsim1(b.vds, b.vbs, b.vgs, p, in, true);
    const Bsim12Output reused = ComputeBsim1(b.vds, b.vbs, b.vgs, p, in, true, &kept);
    const Bsim12Capacitances& c = reused.caps;
    const Bsim12Capacitances& f = fresh.caps;
    const double got[] = {reused.cdrain, reused.gm, reused.gds, reused.gmbs, reused.qgate, reused.qbulk,
                          reused.qdrain, c.cggb, c.cgdb, c.cgsb, c.cbgb, c.cbdb, c.cbsb, c.cdgb, c.cddb, c.cdsb};
    const double want[] = {fresh.cdrain, fresh.gm, fresh.gds, fresh.gmbs, fresh.qgate, fresh.qbulk,
                           fresh.qdrain, f.cggb, f.cgdb, f.cgsb, f.cbgb, f.cbdb, f.cbsb, f.cdgb, f.cddb, f.cdsb};
    for (std::size_t k = 0; k < std::size(got); ++k) EXPECT_EQ(got[k], want[k]) << "output " << k;
    EXPECT_EQ(kept.vbs, b.vbs);
  }
  // Other size parameters after a set-up (which clears the kept terms) are taken.
  Bsim1SizeParams other = p;
  other.k1 *= 1.1;
  kept.valid = false;
  EXPECT_EQ(ComputeBsim1(3.0, 0.3, 2.0, other, in, true, &kept).cdrain, ComputeBsim1(3.0, 0.3, 2.0, other, in, true).cdrain);
}

}  // namespace
}  // namespace qv
