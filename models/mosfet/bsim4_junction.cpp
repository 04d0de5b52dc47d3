// The BSIM4 source and drain junction currents by DIOMOD: 0 the diode with its breakdown
// term, 1 the diode continued linearly above the forward limit, 2 both limits with the
// breakdown term; GMIN parallel to every junction. A saturation current that is not
// positive leaves GMIN alone. Beside them flows the trap-assisted tunnelling current of
// reverse bias, whatever the DIOMOD.
#include <cmath>

#include "models/mosfet/bsim4.h"

namespace qv {

namespace {
constexpr double kExpThreshold = 34.0, kMinExp = 1.713908431e-15, kMaxExp = 5.834617425e14;

// exp(x) continued linearly above the exponent limit and held at its floor below it, with
// its slope.
void CappedExp(double x, double* value, double* slope) {
  if (x > kExpThreshold) {
    *value = kMaxExp * (1.0 + x - kExpThreshold);
    *slope = kMaxExp;
  } else if (x < -kExpThreshold) {
    *value = kMinExp;
    *slope = 0.0;
  } else {
    *value = *slope = std::exp(x);
  }
}
}  // namespace

Bsim4JunctionCurrent Bsim4Junction(const Bsim4JunctionSide& j, int diomod, double v, double gmin) {
  if (!(j.satCurrent > 0.0)) return {gmin * v, gmin};
  const double isat = j.satCurrent, nvtm = j.nvtm;
  switch (diomod) {
    case 0: {
      const double ev = std::exp(v / nvtm);
      const double t1 = j.xjbv * std::exp(-(j.bv + v) / nvtm);
      return {isat * (ev + j.xExpBV - t1 - 1.0) + gmin * v, isat * (ev + t1) / nvtm + gmin};
    }
    case 1: {
      const double t = v / nvtm;
      if (t < -kExpThreshold) return {isat * (kMinExp - 1.0) + gmin * v, gmin};
      if (v <= j.vjmFwd) {
        const double ev = std::exp(t);
        return {isat * (ev - 1.0) + gmin * v, isat * ev / nvtm + gmin};
      }
      const double slope = j.ivjmFwd / nvtm;
      return {j.ivjmFwd - isat + slope * (v - j.vjmFwd) + gmin * v, slope + gmin};
    }
    case 2: {
      if (v > j.vjmFwd) {
        return {j.ivjmFwd + j.slpFwd * (v - j.vjmFwd) + gmin * v, j.slpFwd + gmin};
      }
      const double t = v / nvtm;
      const double ev = t < -kExpThreshold ? kMinExp : std::exp(t);
      const double dev = t < -kExpThreshold ? 0.0 : ev / nvtm;
      if (v < j.vjmRev) {
        const double t1 = ev - 1.0;
        const double t2 = j.ivjmRev + j.slpRev * (v - j.vjmRev);
        return {t1 * t2 + gmin * v, dev * t2 + t1 * j.slpRev + gmin};
      }
      const double b = (j.bv + v) / nvtm;
      const double t2 = b > kExpThreshold ? kMinExp : std::exp(-b);
      const double t3 = b > kExpThreshold ? 0.0 : -t2 / nvtm;
      return {isat * (ev + j.xExpBV - 1.0 - j.xjbv * t2) + gmin * v, isat * (dev - j.xjbv * t3) + gmin};
    }
    default:
      return {gmin * v, gmin};
  }
}

Bsim4JunctionCurrent Bsim4TrapAssistedCurrent(const Bsim4TrapAssistedSide& side, double v) {
  Bsim4JunctionCurrent out{0.0, 0.0};
  for (int k = 0; k < 3; ++k) {
    const double isat = side.revSatCurrent[k];
    if (isat == 0.0) continue;
    const double nvtm = side.nvtm[k], vts = side.vts[k];
    // exp(-v / nvtm x vts / (vts - v)), which grows without bound as v nears vts: within a
    // millivolt of it the exponent's factor is held at 1e3.
    double x = 0.0, dx = 0.0;
    if (vts - v < 1e-3) {
      x = -v / nvtm * 1e3;
      dx = -1e3 / nvtm;
    } else {
      const double t9 = 1.0 / (vts - v);
      x = -v / nvtm * vts * t9;
      dx = -vts / nvtm * (t9 + v * t9 * t9);
    }
    double e = 0.0, de = 0.0;
    CappedExp(x, &e, &de);
    out.current -= isat * (e - 1.0);
    out.conductance -= isat * de * dx;
  }
  return out;
}

}  // namespace qv
