// The EKV 2.6 static current: the pinch-off voltage with the reverse short-channel shift
// (Q0, LK) and the short- and narrow-channel body factor (LETA, WETA), the forward and
// reverse normalized currents, velocity saturation (UCRIT) and channel-length modulation
// (LAMBDA), mobility reduction (E0 or THETA), and the impact-ionisation substrate current
// (IBA, IBB, IBN). The gate charge of the charge-based model gives the capacitances.
// Everything is written once over Dual numbers: the conductances and capacitances are
// the exact derivatives.
#include <cmath>

#include "models/mosfet/dual_number.h"
#include "models/mosfet/ekv.h"

namespace qv {

namespace {

constexpr double kSiliconPermittivity = 1.03594314e-10;  // F/m

// e^x with x held to -350..350 (no slope beyond), as the clamped exponential of the program.
Dual SafeExpDual(const Dual& x) {
  const double limited = x.v > 350.0 ? 350.0 : (x.v < -350.0 ? -350.0 : x.v);
  if (limited != x.v) return Dual(std::exp(limited));
  return exp(x);
}

struct Normalized {
  Dual current, root;
};

// EKVINT = 1: i = ln^2(1 + e^(v/2)).
Normalized SimpleInterpolation(const Dual& v) {
  const Dual x = v / 2.0;
  Dual u;
  if (x.v > 20.0)
    u = x;
  else if (x.v > -18.0)
    u = log(1.0 + SafeExpDual(x));
  else
    u = SafeExpDual(x) + 1e-32;
  return {u * u, u};
}

// EKVINT = 0: the normalized charge q of v (explicit approximation), i = q^2 + q.
Normalized ChargeInterpolation(const Dual& v) {
  Dual q;
  if (v.v > -15.0) {
    const Dual z0 = v.v > -0.35 ? 2.0 / (1.3 + v - log(v + 1.6)) : 1.55 + SafeExpDual(-v);
    const Dual z1 = (2.0 + z0) / (1.0 + v + log(z0));
    q = (1.0 + v + log(z1)) / (2.0 + z1);
  } else if (v.v > -23.0) {
    q = 1.0 / (2.0 + SafeExpDual(-v));
  } else {
    q = SafeExpDual(v) + 1e-64;
  }
  const Dual i = q * q + q;
  return {i, sqrt(i)};
}

Normalized Interpolate(const Dual& v, int ekvint) {
  return ekvint == 1 ? SimpleInterpolation(v) : ChargeInterpolation(v);
}

Dual Smooth(const Dual& x, double eps2) { return (x + sqrt(x * x + eps2)) / 2.0; }

}  // namespace

EkvInterpolation EkvInterpolationSimple(double v) {
  const Normalized n = SimpleInterpolation(Dual(v));
  return {n.current.v, n.root.v};
}

EkvInterpolation EkvInterpolationCharge(double v) {
  const Normalized n = ChargeInterpolation(Dual(v));
  return {n.current.v, n.root.v};
}

EkvOutput ComputeEkv(double vdsIn, double vgsIn, double vbsIn, const EkvMosfet& d, double pol, bool capacitances) {
  const EkvParams& p = d.p;
  const Dual vgs(vgsIn, 1.0, 0.0, 0.0), vds(vdsIn, 0.0, 1.0, 0.0), vbs(vbsIn, 0.0, 0.0, 1.0);
  const Dual vs = -vbs, vd = vds - vbs, vg = vgs - vbs;
  const double vt = 8.617086918058125e-05 * d.deviceTemperature;
  const double leff = d.effectiveLength, weff = d.effectiveWidth;
  const double phi = d.tphi, gamma = p.gamma, cox = p.cox;

  // 1-2: effective gate voltage with the reverse short-channel shift.
  double dvr = 0.0;
  if (p.q0 != 0.0) {
    const double xi = 0.28 * (leff / (p.lk * d.seriesCount.value) - 0.1);
    const double den = 1.0 + (xi + std::sqrt(xi * xi + 0.001936)) / 2.0;
    dvr = 2.0 * p.q0 / cox / (den * den);
  }
  const Dual vgPrime = vg - pol * d.tvto - dvr + phi + gamma * std::sqrt(phi);
  const Dual vgEff = Smooth(vgPrime, 32.0 * vt * vt);
  // 3-4: pinch-off voltage with the short- and narrow-channel body factor.
  const Dual rs = sqrt(Smooth(vs + phi, 16.0 * vt * vt));
  const Dual rd = sqrt(Smooth(vd + phi, 16.0 * vt * vt));
  const Dual vp0 = vgEff - phi - gamma * (sqrt(vgEff + gamma * gamma / 4.0) - gamma / 2.0);
  const Dual gPrime = gamma - d.shortChannelFactor * (rs + rd) + d.narrowChannelFactor * sqrt(vp0 + phi + 0.1 * vt);
  const Dual geff = Smooth(gPrime, 0.1 * vt);
  const Dual vp = vgEff - phi - geff * (sqrt(vgEff + geff * geff / 4.0) - geff / 2.0);
  // 5: forward and reverse normalized currents.
  const Normalized forward = Interpolate((vp - vs) / vt, p.ekvint);
  const Normalized reverse = Interpolate((vp - vd) / vt, p.ekvint);
  // 6: velocity saturation and channel-length modulation.
  const double vc = d.tucrit * leff;
  const Dual vdss = vc * (sqrt(0.25 + vt * forward.root / vc) - 0.5);
  const Dual dv2 = 16.0 * vt * vt * (p.lambda * (forward.root - vdss / vt) + 1.0 / 64.0);
  const Dual vdsHalf = (vd - vs) / 2.0;
  const Dual vip = sqrt(vdss * vdss + dv2) - sqrt((vdsHalf - vdss) * (vdsHalf - vdss) + dv2);
  const Dual vdssPrime = vc * (sqrt(0.25 + vt * (forward.root - 0.75 * log(forward.current)) / vc) - 0.5) +
                         vt * (std::log(vc / (2.0 * vt)) - 1.0);
  const Normalized reverseSat = Interpolate(
      (vp - vdsHalf - vs - sqrt(vdssPrime * vdssPrime + dv2) + sqrt((vdsHalf - vdssPrime) * (vdsHalf - vdssPrime) + dv2)) /
          vt,
      p.ekvint);
  // 7: the equivalent channel length.
  const double lc = std::sqrt(kSiliconPermittivity / cox * p.xj);
  const Dual lPrime = leff - p.lambda * lc * log(1.0 + (vdsHalf - vip) / (d.tucrit * lc)) + (vdsHalf + vip) / d.tucrit;
  const Dual leq = Smooth(lPrime, 0.01 * leff * leff);
  // 8: charges for the mobility reduction.
  const Dual root = sqrt(vp + phi + 1e-6);
  const Dual nq = 1.0 + gamma / (2.0 * root);
  const Dual rf = sqrt(forward.current + 0.25), rr = sqrt(reverse.current + 0.25);
  const Dual qi = -nq * vt * ((4.0 / 3.0) * (rf * rf + rf * rr + rr * rr) / (rf + rr) - 1.0);
  const Dual qb = -gamma * root - (nq - 1.0) / nq * qi;
  // 9: beta.
  Dual beta;
  if (p.e0 != 0.0) {
    const double eta = pol > 0.0 ? 0.5 : 0.3333333333333;
    const double e = cox / (kSiliconPermittivity * p.e0);
    beta = d.tkp * weff * (1.0 + gamma * std::sqrt(phi) * e) / (leq * (1.0 + fabs(qb + eta * qi) * e));
  } else {
    const Dual vpPos = Smooth(vp, 2.0 * vt * vt);
    beta = d.tkp * weff / (leq * (1.0 + p.theta * vpPos));
  }
  // 10: slope factor, specific current and channel current.
  const Dual n = 1.0 + gamma / (2.0 * sqrt(vp + phi + 4.0 * vt));
  const Dual specific = 2.0 * n * beta * vt * vt;
  const Dual id = specific * (forward.current - reverseSat.current);
  // 11: substrate current.
  Dual isub(0.0);
  const Dual vib = vd - vs - 2.0 * p.ibn * vdss;
  if (vib.v > 0.0 && p.iba / d.tibb > 0.0)
    isub = id * (p.iba / d.tibb) * vib * SafeExpDual(-d.tibb * lc / vib);
  const Dual total = id + isub;

  EkvOutput out;
  out.cd = total.v;
  out.substrateCurrent = isub.v;
  out.gm = total.dg;
  out.gds = total.dd;
  out.gmbs = total.db;
  out.gms = out.gmbs + out.gm + out.gds;
  out.von = vgsIn - n.v * (vp.v - vs.v);
  out.vdsat = vdss.v;
  out.vp = vp.v;
  out.slope = n.v;
  out.beta = beta.v;
  out.forward = forward.current.v;
  out.reverse = reverseSat.current.v;
  out.reverseUnsaturated = reverse.current.v;
  out.vgPrime = vgPrime.v;
  out.vgEff = vgEff.v;

  if (capacitances && p.ekvdyn != 0.0) {
    const double ctot = cox * weff * leff;
    if (p.xqc == 1.0) {
      const double f = rf.v, r = rr.v, s2 = (f + r) * (f + r);
      out.cgs = ctot * (2.0 / 3.0) * (1.0 - (r * r + r + f / 2.0) / s2);
      out.cgd = ctot * (2.0 / 3.0) * (1.0 - (f * f + f + r / 2.0) / s2);
      out.cgb = ctot * gamma / (gamma + 2.0 * root.v) * (1.0 - out.cgs / ctot - out.cgd / ctot);
    } else {
      // The gate charge -(QI + QB) of the charge-based model: its derivatives by the
      // source, drain and bulk voltages (VS = -vbs, VD = vds - vbs, VG = vgs - vbs).
      const Dual qg = -(qi + qb) * ctot;
      const double dVG = qg.dg, dVD = qg.dd, dVS = -(qg.dg + qg.dd + qg.db);
      out.cgs = -dVS;
      out.cgd = -dVD;
      out.cgb = dVG + dVS + dVD;
    }
  }
  return out;
}

}  // namespace qv
