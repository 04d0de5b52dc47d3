// The EKV 2.6 static current and capacitances: the analytic conductances against finite
// differences, the continuity of the current and its slope from weak through moderate to
// strong inversion and across saturation, the two interpolation functions in their
// limits, and the long-channel capacitances in saturation.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/ekv_records.h"
#include "models/mosfet/ekv.h"

namespace qv {
namespace {

constexpr double kVt = 8.617086918058125e-05 * 300.15;

// The instance of ekv_bias_dc.ckt (tests/data/app/ekv) as the set-ups leave it at 27 C.
EkvMosfet ReferenceDevice() {
  EkvMosfet d{};
  EkvParams& p = d.p;
  p.scalm = 1.0;
  p.cox = 3.45e-3;
  p.gamma = 0.71;
  p.xj = 0.15e-6;
  p.e0 = 88e6;
  p.lambda = 0.23;
  p.q0 = 280e-6;
  p.lk = 0.5e-6;
  p.iba = 200e6;
  p.ibb = 350e6;
  p.ibn = 1.0;
  p.ekvint = 0;
  p.xqc = 0.0;
  p.ekvdyn = 1.0;
  const double phi = 0.97;
  d.tphi = 0.2 + ((phi - 0.2) + std::sqrt((phi - 0.2) * (phi - 0.2) + kVt * kVt)) / 2.0;
  d.tvto = 0.6;
  d.tkp = 150e-6;
  d.tucrit = 4.5e6;
  d.tibb = 350e6;
  d.deviceTemperature = 300.15;
  d.effectiveLength = 1e-6;
  d.effectiveWidth = 10e-6;
  d.seriesCount = {1.0, 0};
  d.parallelCount = {1.0, 0};
  d.shortChannelFactor = 0.28 * 1.03594314e-10 / p.cox / d.effectiveLength;
  d.narrowChannelFactor = 3.0 * 0.05 * 1.03594314e-10 / p.cox / d.effectiveWidth;
  return d;
}

struct EkvBias {
  double vgs, vds, vbs;
};
constexpr EkvBias kEkvBiases[] = {{0.2, 1.0, 0.0},  {0.5, 0.05, 0.0},  {0.7, 1.0, -0.5}, {1.0, 0.1, 0.0}, {1.5, 0.5, 0.0},
                            {1.5, 3.0, 0.0},  {2.5, 5.0, 0.0},   {1.2, 2.0, -1.0}, {3.0, 3.0, -2.0}, {0.9, 0.0, 0.0},
                            {-0.5, 1.0, 0.0}, {1.0, 0.7, 0.3}};

// The conductances are the derivatives of the current the same routine returns: against
// central differences of 1e-6 V, within 1e-5 of the largest of the three.
TEST(EkvEquations, ConductancesMatchFiniteDifferencesWithin1e5) {
  for (int ekvint : {0, 1}) {
    EkvMosfet d = ReferenceDevice();
    d.p.ekvint = ekvint;
    for (const EkvBias& b : kEkvBiases) {
      SCOPED_TRACE(testing::Message() << "EKVINT " << ekvint << " at " << b.vgs << " " << b.vds << " " << b.vbs);
      const EkvOutput out = ComputeEkv(b.vds, b.vgs, b.vbs, d, 1.0, false);
      const double h = 1e-6;
      auto current = [&](double dg, double dd, double db) {
        return ComputeEkv(b.vds + dd, b.vgs + dg, b.vbs + db, d, 1.0, false).cd;
      };
      const double gm = (current(h, 0, 0) - current(-h, 0, 0)) / (2 * h);
      const double gds = (current(0, h, 0) - current(0, -h, 0)) / (2 * h);
      const double gmbs = (current(0, 0, h) - current(0, 0, -h)) / (2 * h);
      const double scale = std::max({std::fabs(out.gm), std::fabs(out.gds), std::fabs(out.gmbs), 1e-15});
      EXPECT_NEAR(out.gm, gm, 1e-5 * scale);
      EXPECT_NEAR(out.gds, gds, 1e-5 * scale);
      EXPECT_NEAR(out.gmbs, gmbs, 1e-5 * scale);
      EXPECT_NEAR(out.gms, out.gm + out.gds + out.gmbs, 1e-12 * scale);
    }
  }
}

// From weak inversion (a current of picoamperes) through moderate into strong inversion,
// and through the onset of saturation: over steps of 1e-4 V the current changes as its
// slope says (no jump) and the slope itself changes by less than 1 %.
TEST(EkvEquations, CurrentAndSlopeAreContinuousAcrossInversionAndSaturation) {
  const EkvMosfet d = ReferenceDevice();
  const double h = 1e-4;
  struct Sweep {
    bool gate;  // sweep vgs at fixed vds, else vds at fixed vgs
    double fixed, from, to;
  } sweeps[] = {{true, 1.0, -0.3, 2.5}, {false, 1.5, 0.0, 3.0}, {false, 0.4, 0.0, 0.5}};
  for (const Sweep& s : sweeps) {
    EkvOutput last = s.gate ? ComputeEkv(s.fixed, s.from, 0.0, d, 1.0, false) : ComputeEkv(s.from, s.fixed, 0.0, d, 1.0, false);
    double worstCurrent = 0.0, worstSlope = 0.0;
    for (double x = s.from + h; x <= s.to; x += h) {
      const EkvOutput now = s.gate ? ComputeEkv(s.fixed, x, 0.0, d, 1.0, false) : ComputeEkv(x, s.fixed, 0.0, d, 1.0, false);
      const double slope0 = s.gate ? last.gm : last.gds, slope1 = s.gate ? now.gm : now.gds;
      const double step = now.cd - last.cd, predicted = 0.5 * (slope0 + slope1) * h;
      worstCurrent = std::max(worstCurrent, std::fabs(step - predicted) / (std::fabs(step) + 1e-18));
      worstSlope = std::max(worstSlope, std::fabs(slope1 - slope0) / (std::fabs(slope0) + std::fabs(slope1) + 1e-18));
      last = now;
    }
    EXPECT_LT(worstCurrent, 1e-3) << (s.gate ? "vgs" : "vds") << " sweep at " << s.fixed;
    EXPECT_LT(worstSlope, 1e-2) << (s.gate ? "vgs" : "vds") << " sweep at " << s.fixed;
  }
  // The sweep spans the regions: picoamperes at the start, milliamperes at the end.
  EXPECT_LT(ComputeEkv(1.0, -0.3, 0.0, d, 1.0, false).cd, 1e-11);
  EXPECT_GT(ComputeEkv(1.0, 2.5, 0.0, d, 1.0, false).cd, 1e-4);
}

// Both interpolations tend to e^v in weak inversion and to (v/2)^2 in strong inversion
// (the charge form slowly: 2 q + ln q = v).
TEST(EkvEquations, InterpolationsMeetTheirLimits) {
  for (auto f : {EkvInterpolationSimple, EkvInterpolationCharge}) {
    EXPECT_NEAR(f(-20.0).current / std::exp(-20.0), 1.0, 1e-4);
    EXPECT_NEAR(f(400.0).current / (200.0 * 200.0), 1.0, 0.03);
    EXPECT_NEAR(f(5.0).root * f(5.0).root, f(5.0).current, 1e-12 * f(5.0).current);
  }
  // The charge form: i = q^2 + q with the charge of v = 2 q + ln q.
  const double v = 1.3;
  const double q = (EkvInterpolationCharge(v).root * 2.0 > 0.0) ? (-1.0 + std::sqrt(1.0 + 4.0 * EkvInterpolationCharge(v).current)) / 2.0 : 0.0;
  EXPECT_NEAR(2.0 * q + std::log(q), v, 1e-3);
}

// The long-channel capacitances (XQC 1) in deep saturation: two thirds of the gate
// capacitance to the source, nothing to the drain.
TEST(EkvEquations, LongChannelCapacitancesInSaturation) {
  EkvMosfet d = ReferenceDevice();
  d.p.xqc = 1.0;
  d.p.lambda = 0.0;
  const EkvOutput out = ComputeEkv(5.0, 2.5, 0.0, d, 1.0, true);
  const double ctot = d.p.cox * d.effectiveWidth * d.effectiveLength;
  EXPECT_NEAR(out.cgs, 2.0 / 3.0 * ctot, 0.03 * ctot);
  EXPECT_LT(out.cgd, 0.02 * ctot);
  // The charge-based form agrees in the same limit.
  d.p.xqc = 0.0;
  const EkvOutput charge = ComputeEkv(5.0, 2.5, 0.0, d, 1.0, true);
  EXPECT_NEAR(charge.cgs, 2.0 / 3.0 * ctot, 0.05 * ctot);
  EXPECT_LT(charge.cgd, 0.02 * ctot);
  // EKVDYN 0: none.
  d.p.ekvdyn = 0.0;
  const EkvOutput none = ComputeEkv(5.0, 2.5, 0.0, d, 1.0, true);
  EXPECT_EQ(none.cgs + none.cgd + none.cgb, 0.0);
}

}  // namespace
}  // namespace qv
