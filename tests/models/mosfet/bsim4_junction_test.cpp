// The BSIM4 junction currents by DIOMOD: the diode law below the forward limit, the
// linear continuation above it, the breakdown terms, continuity of current and
// conductance at the limits, and conductances that are the slope of the current. The
// depletion charges of the bottom, sidewall and gate-edge parts with their capacitances.
// The trap-assisted tunnelling current of reverse bias.
#include <gtest/gtest.h>

#include <cmath>

#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_charges.h"

namespace qv {
namespace {

constexpr double kNvt = 0.0258, kIsat = 1e-14, kGmin = 1e-12;

Bsim4JunctionSide Side(int diomod) {
  Bsim4JunctionSide j{};
  j.satCurrent = kIsat;
  j.nvtm = kNvt;
  j.bv = 10.0;
  j.xjbv = 1.0;
  j.xExpBV = diomod == 1 ? 0.0 : std::exp(-j.bv / kNvt);
  const double xExp = diomod == 2 ? j.xExpBV : 0.0;
  j.vjmFwd = Bsim4DiodeLimitVoltage(kNvt, 0.1, kIsat, xExp);
  const double e = std::exp(j.vjmFwd / kNvt);
  j.ivjmFwd = diomod == 2 ? kIsat * (e - xExp / e + xExp - 1.0) : kIsat * e;
  j.slpFwd = kIsat * (e + xExp / e) / kNvt;
  const double ratio = 0.1 / kIsat;
  j.vjmRev = -j.bv - kNvt * std::log((ratio - 1.0) / j.xjbv);
  const double t = j.xjbv * std::exp(-(j.bv + j.vjmRev) / kNvt);
  j.ivjmRev = kIsat * (1.0 + t);
  j.slpRev = -kIsat * t / kNvt;
  return j;
}

TEST(Bsim4Junction, DiodeLawBelowTheForwardLimit) {
  for (double v : {-1.0, -0.2, 0.0, 0.3, 0.6}) {
    const Bsim4JunctionCurrent c = Bsim4Junction(Side(1), 1, v, kGmin);
    const double e = std::exp(v / kNvt);
    EXPECT_NEAR(c.current, kIsat * (e - 1.0) + kGmin * v, 1e-12 * std::fabs(c.current) + 1e-30) << v;
    EXPECT_NEAR(c.conductance, kIsat * e / kNvt + kGmin, 1e-12 * c.conductance) << v;
  }
}

// Each law's conductance is the slope of its current, also across the limits, and the
// current is continuous there.
TEST(Bsim4Junction, ConductanceIsTheSlopeAndLimitsAreContinuous) {
  for (int diomod : {0, 1, 2}) {
    const Bsim4JunctionSide j = Side(diomod);
    for (double v : {-10.5, -9.9, -3.0, 0.0, 0.5, j.vjmFwd - 0.01, j.vjmFwd + 0.01, 1.2}) {
      const double h = 1e-7;
      const Bsim4JunctionCurrent c = Bsim4Junction(j, diomod, v, kGmin);
      const double slope = (Bsim4Junction(j, diomod, v + h, kGmin).current -
                            Bsim4Junction(j, diomod, v - h, kGmin).current) / (2.0 * h);
      EXPECT_NEAR(c.conductance, slope, 1e-5 * std::fabs(slope) + 1e-15) << "DIOMOD " << diomod << " at " << v;
    }
    if (diomod == 0) continue;
    for (double at : {j.vjmFwd, diomod == 2 ? j.vjmRev : j.vjmFwd}) {
      const double below = Bsim4Junction(j, diomod, at - 1e-9, kGmin).current;
      const double above = Bsim4Junction(j, diomod, at + 1e-9, kGmin).current;
      EXPECT_NEAR(below, above, 1e-6 * std::fabs(above) + 1e-15) << "DIOMOD " << diomod << " at " << at;
    }
  }
  // The forward limit is where the current reaches IJTH (0.1 A here).
  EXPECT_NEAR(Bsim4Junction(Side(1), 1, Side(1).vjmFwd, 0.0).current, 0.1, 1e-9);
}

// The trap-assisted tunnelling current of reverse bias: each part -Is (exp(-v / nvtm x
// vts / (vts - v)) - 1) (closed form), zero at 0 V, its conductance the slope of its
// current, also beyond the switch to the linear exponent within a millivolt of VTS
// (where the exponent is capped at 34 and continued linearly).
TEST(Bsim4Junction, TrapAssistedTunnellingCurrent) {
  const Bsim4TrapAssistedSide side{{1e-12, 2e-13, 5e-14}, {0.517, 0.6, 0.155}, {10.0, 8.0, 2.0}};
  for (double v : {-3.0, -1.5, -0.2, 0.0, 0.4}) {
    double expected = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double vts = side.vts[k];
      expected -= side.revSatCurrent[k] * (std::exp(-v / side.nvtm[k] * vts / (vts - v)) - 1.0);
    }
    EXPECT_NEAR(Bsim4TrapAssistedCurrent(side, v).current, expected, 1e-12 * std::fabs(expected) + 1e-30) << v;
  }
  EXPECT_EQ(Bsim4TrapAssistedCurrent(side, 0.0).current, 0.0);
  EXPECT_LT(Bsim4TrapAssistedCurrent(side, -1.5).current, -1e-12);  // a reverse current, out of the bulk
  // A steep part (vts / nvtm = 100) passes the exponent cap near -5.2 V.
  const Bsim4TrapAssistedSide steep{{1e-20, 0.0, 0.0}, {0.1, 0.5, 0.5}, {10.0, 10.0, 10.0}};
  for (const Bsim4TrapAssistedSide* s : {&side, &steep}) {
    for (double v : {-6.0, -5.5, -4.0, -1.0, -0.01, 0.3, 1.9, 1.9995, 2.5}) {
      const double h = 1e-8;
      const double slope =
          (Bsim4TrapAssistedCurrent(*s, v + h).current - Bsim4TrapAssistedCurrent(*s, v - h).current) / (2.0 * h);
      EXPECT_NEAR(Bsim4TrapAssistedCurrent(*s, v).conductance, slope, 1e-5 * std::fabs(slope) + 1e-20) << v;
    }
  }
  // Beyond the cap the current grows linearly with the exponent: 5.834617425e14 (1 + x - 34).
  const double x = 6.0 / 0.1 * 10.0 / 16.0;
  EXPECT_NEAR(Bsim4TrapAssistedCurrent(steep, -6.0).current, -1e-20 * (5.834617425e14 * (1.0 + x - 34.0) - 1.0), 1e-12);
  // Parts without a current cost nothing and give nothing.
  const Bsim4TrapAssistedSide none{{0.0, 0.0, 0.0}, {0.5, 0.5, 0.5}, {10.0, 10.0, 10.0}};
  EXPECT_EQ(Bsim4TrapAssistedCurrent(none, -2.0).current, 0.0);
  EXPECT_EQ(Bsim4TrapAssistedCurrent(none, -2.0).conductance, 0.0);
}

TEST(Bsim4Junction, NoSaturationCurrentLeavesGmin) {
  Bsim4JunctionSide j = Side(1);
  j.satCurrent = 0.0;
  const Bsim4JunctionCurrent c = Bsim4Junction(j, 1, 0.7, kGmin);
  EXPECT_DOUBLE_EQ(c.current, kGmin * 0.7);
  EXPECT_DOUBLE_EQ(c.conductance, kGmin);
}

// The depletion charge of the three junction parts: in reverse bias each part's closed
// form pb cz (1 - (1 - v/pb)^(1 - mj)) / (1 - mj) (mj = 0.5 included), in forward bias the
// linear growth of the capacitance, 0 at 0 V; the capacitance is the charge's slope
// everywhere (central differences), and parts that share pb and mj (sidewall and gate
// edge here, as in most models) give what each part alone gives.
TEST(Bsim4Junction, DepletionChargeClosedFormsAndSlope) {
  const double cz[3] = {5e-16, 6e-16, 3e-16}, pb[3] = {1.0, 0.8, 0.8}, mj[3] = {0.5, 0.33, 0.33};
  const auto closedForm = [&](double v) {
    double q = 0.0;
    for (int k = 0; k < 3; ++k) {
      if (v < 0.0) {
        q += pb[k] * cz[k] * (1.0 - std::pow(1.0 - v / pb[k], 1.0 - mj[k])) / (1.0 - mj[k]);
      } else {
        q += cz[k] * v * (1.0 + 0.5 * mj[k] * v / pb[k]);
      }
    }
    return q;
  };
  for (double v : {-2.0, -0.7, -0.05, 0.0, 0.05, 0.4}) {
    const Bsim4JunctionChargeValue q = Bsim4JunctionCharge(v, cz, pb, mj);
    EXPECT_NEAR(q.charge, closedForm(v), 1e-12 * (std::fabs(closedForm(v)) + 1e-18)) << v;
    const double h = 1e-6;
    const double slope =
        (Bsim4JunctionCharge(v + h, cz, pb, mj).charge - Bsim4JunctionCharge(v - h, cz, pb, mj).charge) / (2 * h);
    if (v != 0.0) {
      EXPECT_NEAR(q.capacitance, slope, 1e-6 * q.capacitance) << v;
    }
    double separate = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double one[3] = {k == 0 ? cz[0] : 0.0, k == 1 ? cz[1] : 0.0, k == 2 ? cz[2] : 0.0};
      separate += Bsim4JunctionCharge(v, one, pb, mj).charge;
    }
    EXPECT_NEAR(q.charge, separate, 1e-13 * (std::fabs(separate) + 1e-18)) << v;
  }
  EXPECT_EQ(Bsim4JunctionCharge(0.0, cz, pb, mj).capacitance, cz[0] + cz[1] + cz[2]);
}

}  // namespace
}  // namespace qv
