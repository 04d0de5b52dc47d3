// The BSIM1 intrinsic device: threshold with the body-effect pair K1, K2 and the drain
// feedback eta, the bulk-charge factor of the 0.8364 / 1.744 fit, the mobility of the
// gate field (U0) and of the drain field (U1, velocity saturation), the low-field mobility
// interpolated quadratically in vds between MUZ at 0 and MUS at VDD, the subthreshold
// current (off for N0 at or above 200), and the long-channel gate, bulk and drain charges
// with the 0/100 or 40/60 partition. Everything is written once over Dual numbers, so the
// conductances and the nine capacitances are the exact derivatives.
#include <algorithm>
#include <cmath>

#include "models/mosfet/bsim12.h"
#include "models/mosfet/dual_number.h"

namespace qv {

namespace {

Dual AtLeast(const Dual& x, double floor) { return x.v < floor ? Dual(floor) : x; }

// The charge derivatives by the gate, drain and source voltages (the bulk as reference)
// from derivatives by vgs, vds, vbs.
void Derivatives(const Dual& q, double* byGate, double* byDrain, double* bySource) {
  *byGate = q.dg;
  *byDrain = q.dd;
  *bySource = -(q.dg + q.dd + q.db);
}

struct Charges {
  Dual qg, qb, qd;
  int region = 0;
};

// Gate, bulk and drain charges of the long-channel model.
Charges Bsim1Charges(const Dual& vgs, const Dual& vds, const Dual& vbs, const Dual& a, const Dual& vth0,
                     const Bsim1SizeParams& p, const Bsim1Inputs& in) {
  Charges c;
  const double wlcox = in.wlCox;
  const double phi = std::max(0.1, p.phi), vfb = p.vfb, k1 = p.k1;
  const Dual vgsVth = vgs - vth0;
  const Dual arg1 = a * vds;
  const Dual vgb = vgs - vbs;
  const Dual vgbVfb = vgb - vfb;
  const Dual pinchoff = vgsVth.v / a.v > 0.0 ? vgsVth / a : Dual(0.0);
  if (vgbVfb.v < 0.0) {  // accumulation
    c.qg = wlcox * vgbVfb;
    c.qb = -c.qg;
    c.qd = Dual(0.0);
    c.region = 10;
  } else if (vgs.v < vth0.v) {  // depletion
    c.qg = 0.5 * wlcox * k1 * k1 * (-1.0 + sqrt(1.0 + 4.0 * vgbVfb / (k1 * k1)));
    c.qb = -c.qg;
    c.qd = Dual(0.0);
    c.region = 9;
  } else if (vds.v < pinchoff.v) {  // linear
    const Dual ent = AtLeast(vgsVth - 0.5 * arg1, 1e-8);
    const Dual ratio = arg1 / ent;  // A vds / (vgs - vth - A vds / 2)
    c.qg = wlcox * (vgs - vfb - phi - 0.5 * vds + vds * ratio / 12.0);
    const Dual arg3 = vds - arg1;
    c.qb = wlcox * (-vth0 + vfb + phi + 0.5 * arg3 - arg3 * ratio / 12.0);
    if (in.xpart >= 1.0) {
      c.qd = -wlcox * (0.5 * vgsVth - 0.75 * arg1 + 0.125 * arg1 * ratio);
    } else {
      const Dual vcom = vgsVth * vgsVth / 6.0 - 0.125 * arg1 * vgsVth + 0.025 * arg1 * arg1;
      c.qd = -wlcox * (0.5 * (vgsVth - arg1) + arg1 * vcom / (ent * ent));
    }
    c.region = 6;
  } else {  // saturation
    const Dual third = 1.0 / (3.0 * a);
    c.qg = wlcox * (vgs - vfb - phi - vgsVth * third);
    c.qb = wlcox * (vfb + phi - vth0 + (1.0 - a) * vgsVth * third);
    c.qd = in.xpart >= 1.0 ? Dual(0.0) : -0.4 * wlcox * (2.0 / 3.0) * vgsVth;
    c.region = 1;
  }
  return c;
}

// The terms of the bulk voltage alone, in the order of Bsim1BulkTerms.
enum BulkTerm { kUgs, kVthBulk, kA, kBeta0, kBetaVdd, kC1, kC2, kChargeA, kChargeVth0, kBulkTermCount };
static_assert(kBulkTermCount == Bsim1BulkTerms::kCount);

void ComputeBulkTerms(const Dual& vbs, const Bsim1SizeParams& p, const Bsim1Inputs& in, Dual (&t)[kBulkTermCount]) {
  const double vdd = in.vdd;
  Dual ugs = p.u0 + p.x2u0 * vbs;
  if (ugs.v <= 0.0) ugs = Dual(0.0);
  t[kUgs] = ugs;
  const Dual vpb = vbs.v < 0.0 ? p.phi - vbs : Dual(p.phi);
  const Dual sqrtVpb = sqrt(vpb);
  t[kVthBulk] = p.vfb + p.phi + p.k1 * sqrtVpb - p.k2 * vpb;
  const Dual g = 1.0 - 1.0 / (1.744 + 0.8364 * vpb);
  t[kA] = AtLeast(1.0 + 0.5 * g * p.k1 / sqrtVpb, 1.0);
  const Dual beta0 = p.beta0 + p.beta0B * vbs;
  const Dual betaVdd = p.betaVdd + p.betaVddB * vbs;
  t[kBeta0] = beta0;
  t[kBetaVdd] = betaVdd;
  t[kC1] = (-betaVdd + beta0 + p.betaVddD * vdd) / (vdd * vdd);
  t[kC2] = 2.0 * (betaVdd - beta0) / vdd - p.betaVddD;
  // The charge model's own forms (its PHI floored at 0.1).
  const double phiCharge = std::max(0.1, p.phi);
  const Dual vpbCharge = sqrtVpb * sqrtVpb;
  const Dual gCharge = 1.0 - 1.0 / (1.744 + 0.8364 * vpbCharge);
  t[kChargeA] = AtLeast(1.0 + 0.5 * p.k1 * gCharge / sqrtVpb, 1.0);
  t[kChargeVth0] = p.vfb + phiCharge + p.k1 * sqrtVpb;
}

// The bulk terms at vbs as rows of value and slopes: the kept ones when they belong to vbs,
// else computed into the kept rows (or into `scratch` when none are kept). Each term is
// read where it is used, so reused terms are not copied first.
using BulkRows = double[kBulkTermCount][4];
const BulkRows& BulkTermsAt(const Dual& vbs, const Bsim1SizeParams& p, const Bsim1Inputs& in, Bsim1BulkTerms* kept,
                            BulkRows& scratch) {
  if (kept && kept->valid && kept->vbs == vbs.v) return kept->terms;
  Dual t[kBulkTermCount];
  ComputeBulkTerms(vbs, p, in, t);
  BulkRows& rows = kept ? kept->terms : scratch;
  for (int k = 0; k < kBulkTermCount; ++k) {
    rows[k][0] = t[k].v;
    rows[k][1] = t[k].dg;
    rows[k][2] = t[k].dd;
    rows[k][3] = t[k].db;
  }
  if (kept) {
    kept->vbs = vbs.v;
    kept->valid = true;
  }
  return rows;
}

}  // namespace

Bsim12Output ComputeBsim1(double vdsIn, double vbsIn, double vgsIn, const Bsim1SizeParams& p, const Bsim1Inputs& in,
                          bool chargesNeeded, Bsim1BulkTerms* bulk) {
  const Dual vgs(vgsIn, 1.0, 0.0, 0.0), vds(vdsIn, 0.0, 1.0, 0.0), vbs(vbsIn, 0.0, 0.0, 1.0);
  const double vdd = in.vdd;
  Bsim12Output out;
  BulkRows scratch;
  const BulkRows& rows = BulkTermsAt(vbs, p, in, bulk, scratch);
  auto b = [&rows](int k) { return Dual(rows[k][0], rows[k][1], rows[k][2], rows[k][3]); };

  const Dual ugs = b(kUgs);
  Dual uds = p.u1 + p.x2u1 * vbs + p.x3u1 * (vds - vdd);
  uds = uds.v <= 0.0 ? Dual(0.0) : uds / in.leffMicron;
  Dual eta = p.eta + p.x2e * vbs + p.x3e * (vds - vdd);
  if (eta.v <= 0.0) eta = Dual(0.0);
  if (eta.v > 1.0) eta = Dual(1.0);
  const Dual vth = b(kVthBulk) - eta * vds;
  const Dual vgsVth = vgs - vth;
  const Dual a = b(kA);
  const Dual arg = AtLeast(1.0 + ugs * vgsVth, 1.0);

  Dual current(0.0);
  Dual vdsat(0.0);
  if (vgsVth.v < 0.0) {
    out.region = 3;
  } else {
    // Low-field beta: quadratic in vds from beta0 at 0 to betaVdd at VDD (slope betaVddD
    // there), linear beyond.
    const Dual beta0 = b(kBeta0);
    const Dual betaVdd = b(kBetaVdd);
    Dual betaVds;
    if (vds.v <= vdd) {
      const Dual c1 = b(kC1);
      const Dual c2 = b(kC2);
      betaVds = beta0 + c2 * vds + c1 * vds * vds;
    } else {
      betaVds = betaVdd + p.betaVddD * (vds - vdd);
    }
    const Dual beta = betaVds / arg;
    Dual vc = uds * vgsVth / a;
    if (vc.v < 0.0) vc = Dual(0.0);
    const Dual term1 = sqrt(1.0 + 2.0 * vc);
    const Dual k = 0.5 * (1.0 + vc + term1);
    vdsat = vgsVth / (a * sqrt(k));
    if (vds.v < vdsat.v) {
      const Dual argl1 = AtLeast(1.0 + uds * vds, 1.0);
      current = beta * (vgsVth - 0.5 * a * vds) * vds / argl1;
      out.region = 6;
    } else {
      current = 0.5 * beta * vgsVth * vgsVth / (a * k);
      out.region = 1;
    }
  }

  // Subthreshold current, within -40 N0 Vt .. 20 N0 Vt of the threshold.
  const double n0 = p.n0, vtm = in.vtm;
  const double cut = -40.0 * n0 * vtm;
  if (n0 < 200.0 && vgsVth.v >= cut && vgsVth.v <= -0.5 * cut) {
    Dual n = p.n0 + p.nb * vbs + p.nd * vds;
    if (n.v < 0.5) n = Dual(0.5);
    const Dual wds = 1.0 - exp(-vds / vtm);
    const Dual wgs = exp(vgsVth / (n * vtm));
    const double vt2 = vtm * vtm;
    const double limit = 4.5 * vt2 * p.beta0;
    const Dual iexp = 6.04965 * vt2 * p.beta0 * wgs * wds;
    current = current + limit * iexp / (limit + iexp);
  }

  if (current.v < 0.0) current = Dual(0.0);
  out.cdrain = current.v;
  out.gm = current.dg;
  out.gds = current.dd;
  out.gmbs = current.db;
  out.von = vth.v;
  out.vdsat = vdsat.v;

  if (chargesNeeded) {
    const Charges c = Bsim1Charges(vgs, vds, vbs, b(kChargeA), b(kChargeVth0), p, in);
    out.qgate = c.qg.v;
    out.qbulk = c.qb.v;
    out.qdrain = c.qd.v;
    Derivatives(c.qg, &out.caps.cggb, &out.caps.cgdb, &out.caps.cgsb);
    Derivatives(c.qb, &out.caps.cbgb, &out.caps.cbdb, &out.caps.cbsb);
    Derivatives(c.qd, &out.caps.cdgb, &out.caps.cddb, &out.caps.cdsb);
    out.region = c.region;
  } else {
    out.qgate = out.qbulk = out.qdrain = 0.0;
    out.caps = Bsim12Capacitances{};
  }
  return out;
}

}  // namespace qv
