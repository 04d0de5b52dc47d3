// The BSIM2 intrinsic device: the threshold with its square-root body effect (a rational
// form for a forward-biased bulk), drain-induced barrier lowering ETA0 + ETAB vbs, the
// effective gate drive that joins the subthreshold exponential to the strong-inversion
// drive by a cubic spline between VGLOW and VGHIGH, the vertical-field mobility
// UA and UB, velocity saturation U1 with its drain dependence U1D, the drain-dependent
// mobility (a hyperbolic tangent in vds / vdsat from MU0 to MUS plus the MU3 and MU4
// terms), the hot-electron output resistance AI and BI, and the long-channel gate, bulk
// and drain charges with the 40/60 partition in saturation. Written once over Dual
// numbers: the conductances and the nine capacitances are the exact derivatives of the
// current and charges computed (the hand derivatives of the classic form drop the
// bulk-charge term of K2 for a forward-biased bulk and keep slopes through its clamps).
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

// The terms of the bulk voltage alone, in the order of Bsim2BulkTerms.
enum BulkTerm {
  kPhisb,      // surface potential minus the bulk bias (a rational form for a forward bias)
  kSqrtPhisb,  // its square root
  kVthBulk,    // the threshold without the drain's lowering
  kA,          // bulk-charge factor
  kEta,        // drain-induced barrier lowering
  kUa, kUb, kU1s,
  kBeta0, kBeta1, kBeta2, kBeta3, kBeta4,  // the mobility terms (without their gate terms)
  kNBulk, kVofBulk,                        // subthreshold slope and offset (without the drain terms)
  kAi, kBi,                                // hot-electron factor
  kVbsEff,                                 // the bulk bias of the charges
  kBulkTermCount
};
static_assert(kBulkTermCount == Bsim2BulkTerms::kCount);

void ComputeBulkTerms(const Dual& vbs, const Bsim2SizeParams& p, double vdd, Dual (&t)[kBulkTermCount]) {
  Dual phisb, sqrtPhisb;
  if (vbs.v <= 0.0) {
    phisb = p.phi - vbs;
    sqrtPhisb = sqrt(phisb);
  } else {
    phisb = p.phi * (p.phi / (p.phi + vbs));
    sqrtPhisb = p.phiPow15 / (p.phi + 0.5 * vbs);
  }
  t[kPhisb] = phisb;
  t[kSqrtPhisb] = sqrtPhisb;
  t[kVthBulk] = p.vfb + p.phi + p.k1 * sqrtPhisb - p.k2 * phisb;
  const Dual g = 1.0 - 1.0 / (1.744 + 0.8364 * phisb);
  t[kA] = 1.0 + 0.5 * p.k1 * g / sqrtPhisb;
  t[kEta] = p.eta0 + p.etab * vbs;
  t[kUa] = p.ua0 + p.uab * vbs;
  t[kUb] = p.ub0 + p.ubb * vbs;
  t[kU1s] = p.u10 + p.u1b * vbs;
  t[kBeta0] = p.beta0 + p.beta0B * vbs;
  t[kBeta2] = p.mu20 + p.mu2B * vbs;
  t[kBeta3] = p.beta30 + p.beta3B * vbs;
  t[kBeta4] = p.beta40 + p.beta4B * vbs;
  // The amplitude of the drain-dependent mobility: MUS at VDD less the other terms there.
  t[kBeta1] = (p.betaS0 + p.betaSB * vbs) - (t[kBeta0] + vdd * (t[kBeta3] - vdd * t[kBeta4]));
  t[kNBulk] = p.n0 + p.nb / sqrtPhisb;
  t[kVofBulk] = p.vof0 + p.vofb * vbs;
  t[kAi] = p.ai0 + p.aib * vbs;
  t[kBi] = p.bi0 + p.bib * vbs;
  t[kVbsEff] = vbs.v < 0.0 ? vbs : p.phi - phisb;
}

// The bulk terms at vbs as rows of value and slope by vbs: the kept ones when they belong
// to vbs (and to its being held at 2 VBB or not), else computed into the kept rows (or
// into `scratch` when none are kept).
using BulkRows = double[kBulkTermCount][2];
const BulkRows& BulkTermsAt(const Dual& vbs, const Bsim2SizeParams& p, double vdd, Bsim2BulkTerms* kept,
                            BulkRows& scratch) {
  const bool held = vbs.db == 0.0;
  if (kept && kept->valid && kept->vbs == vbs.v && kept->held == held) return kept->terms;
  Dual t[kBulkTermCount];
  ComputeBulkTerms(vbs, p, vdd, t);
  BulkRows& rows = kept ? kept->terms : scratch;
  for (int k = 0; k < kBulkTermCount; ++k) {
    rows[k][0] = t[k].v;
    rows[k][1] = t[k].db;
  }
  if (kept) {
    kept->vbs = vbs.v;
    kept->held = held;
    kept->valid = true;
  }
  return rows;
}

// sqrt(2 A (1 - exp(-vds / Vt))) Vt exp0: the effective gate drive of the exponential
// region, 0 at vds = 0 (its slope there is left at 0).
Dual ExponentialDrive(const Dual& drainFactor, const Dual& exp0, const Dual& a, double vtm, double floor) {
  const Dual factor = floor > 0.0 ? AtLeast(drainFactor, floor) : drainFactor;
  if (!(factor.v > 0.0)) return Dual(0.0);
  return sqrt(2.0 * a * factor) * vtm * exp0;
}

// The cubic between VGLOW and VGHIGH that meets the exponential drive there with value
// and slope and reaches vgst itself at VGHIGH with slope 1, evaluated at vgst (the Hermite
// form over s = (vgst - VGLOW) / (VGHIGH - VGLOW)).
Dual Spline(const Dual& vgst, const Dual& lowValue, const Dual& lowSlope, double vghigh, double vglow) {
  const double span = vghigh - vglow;
  const Dual s = (vgst - vglow) * (1.0 / span);
  const Dual rest = 1.0 - s;
  const Dual restSquared = rest * rest, sSquared = s * s;
  return (1.0 + 2.0 * s) * restSquared * lowValue + s * restSquared * (span * lowSlope) +
         sSquared * (3.0 - 2.0 * s) * vghigh - sSquared * rest * span;
}

// Velocity saturation: the vertical-field mobility factor, K and the saturation voltage of
// a gate drive.
struct Saturation {
  Dual uvert, k, vdsat;
};

Saturation SaturationOf(const Dual& drive, const Dual& a, const Dual& ua, const Dual& ub, const Dual& u1s) {
  Saturation s;
  s.uvert = AtLeast(1.0 + drive * (ua + drive * ub), 0.2);
  const Dual vc = u1s * drive / (a * s.uvert);
  s.k = 0.5 * (1.0 + vc + sqrt(1.0 + 2.0 * vc));
  s.vdsat = drive / (a * sqrt(s.k));
  return s;
}

const double kExpMinus30 = std::exp(-30.0);
// tanh(30) as the published form computes it from exp(30).
const double kTanh30 = [] {
  const double e = std::exp(30.0), e2 = e * e;
  return (e2 - 1.0) / (e2 + 1.0);
}();

// The hot-electron factor 1 + AI exp(-BI / (vds - vdsat)) beyond saturation.
Dual HotElectronFactor(const Dual& vds, const Dual& vdsat, const Dual& ai, const Dual& bi) {
  if (bi.v / (vds.v - vdsat.v) > 30.0) return 1.0 + ai * kExpMinus30;
  return 1.0 + ai * exp(-(bi / (vds - vdsat)));
}

struct Charges {
  Dual qg, qb, qd;
};

// Gate, bulk and drain charges: accumulation, depletion, then the linear and saturated
// channel with the drain taking 40 % of the channel charge in saturation.
Charges Bsim2Charges(const Dual& vgs, const Dual& vds, const Dual& vgst, const Dual& vbsEff, const Dual& vdsatCurrent,
                     const Dual& a, const Dual& ua, const Dual& ub, const Dual& u1s, const Bsim2SizeParams& p) {
  Charges c;
  const double coxWL = p.coxWL, third = p.coxWLThird, twoThirds = p.coxWLTwoThirds;
  const Dual arg1 = vgs - vbsEff - p.vfb;
  if (arg1.v <= 0.0) {  // accumulation
    c.qg = coxWL * arg1;
    c.qb = -c.qg;
    c.qd = Dual(0.0);
    return c;
  }
  const Dual arg2 = arg1 - vgst;
  if (vgst.v <= 0.0) {  // depletion
    const Dual r = arg1 / arg2;
    c.qg = coxWL * arg1 * (1.0 - r * (1.0 - r / 3.0));
    c.qb = -c.qg;
    c.qd = Dual(0.0);
    return c;
  }
  const Dual qbulk = third * arg2;
  const Dual vdsat = vgst.v < p.vghigh ? SaturationOf(vgst, a, ua, ub, u1s).vdsat : vdsatCurrent;
  if (vds.v >= vdsat.v) {  // saturation
    c.qg = twoThirds * vgst + qbulk;
    c.qb = -qbulk;
    c.qd = -0.4 * twoThirds * vgst;
  } else {  // linear
    const Dual vgdt = vgst * (1.0 - vds / vdsat);
    const Dual sum = vgst + vgdt;
    const Dual t0 = vgst / sum, t1 = 1.0 - t0;
    const Dual t5 = t0 * t1;
    c.qg = twoThirds * (vgst + vgdt - vgdt * t0) + qbulk;
    c.qb = -qbulk;
    c.qd = -third * (0.2 * vgdt + 0.8 * vgst + vgdt * t1 + 0.2 * t5 * (vgdt - vgst));
  }
  return c;
}

}  // namespace

Bsim12Output ComputeBsim2(double vdsIn, double vbsIn, double vgsIn, const Bsim2SizeParams& p, const Bsim2Inputs& in,
                          bool chargesNeeded, Bsim2BulkTerms* bulk) {
  // The bias is held inside the model's range (2 VDD, 2 VGG, 2 VBB); beyond it the
  // current and charges are those of the bound and do not change.
  const Dual vgs = vgsIn > in.vgsMax ? Dual(in.vgsMax) : Dual(vgsIn, 1.0, 0.0, 0.0);
  const Dual vds = vdsIn > in.vdsMax ? Dual(in.vdsMax) : Dual(vdsIn, 0.0, 1.0, 0.0);
  const Dual vbs = vbsIn < in.vbsMin ? Dual(in.vbsMin) : Dual(vbsIn, 0.0, 0.0, 1.0);
  const double vtm = in.vtm, vdd = in.vdd;
  const double vghigh = p.vghigh, vglow = p.vglow;
  BulkRows scratch;
  const BulkRows& rows = BulkTermsAt(vbs, p, vdd, bulk, scratch);
  auto b = [&rows](int k) { return Dual(rows[k][0], 0.0, 0.0, rows[k][1]); };

  const Dual vth = b(kVthBulk) - b(kEta) * vds;
  const Dual vgst = vgs - vth;
  const Dual a = b(kA);

  // The effective gate drive: vgst above VGHIGH (or without subthreshold slope), the
  // exponential below VGLOW, the spline between. Without a subthreshold slope (N0 = 0)
  // the exponential current below VGLOW is computed only when vgst is positive.
  Dual vgeff = vgst;
  Dual exp0, drainFactor;
  const bool exponential = vgst.v <= vglow;
  const bool spline = !exponential && vgst.v < vghigh && p.n0 != 0.0;
  if (spline || (exponential && (p.n0 != 0.0 || vgst.v > 0.0))) {
    const Dual vof = b(kVofBulk) + p.vofd * vds;
    const Dual n = b(kNBulk) + p.nd * vds;
    const Dual halfOverNVt = 0.5 / (n * vtm);
    const Dual drainArg = -vds / vtm;
    drainFactor = 1.0 - (drainArg.v < -30.0 ? Dual(kExpMinus30) : exp(drainArg));
    exp0 = exp(0.5 * vof + AtLeast((exponential ? vgst : Dual(vglow)) * halfOverNVt, -30.0));
    if (spline) {
      const Dual low = ExponentialDrive(drainFactor, exp0, a, vtm, 0.0);
      vgeff = Spline(vgst, low, low * halfOverNVt, vghigh, vglow);
    } else if (p.n0 != 0.0) {
      vgeff = ExponentialDrive(drainFactor, exp0, a, vtm, 1e-18);
    }
  }

  Bsim12Output out;
  Dual current(0.0);
  Dual vdsat(0.0);
  if (vgeff.v > 0.0) {
    const Saturation sat = SaturationOf(vgeff, a, b(kUa), b(kUb), b(kU1s));
    vdsat = AtLeast(sat.vdsat, 1e-18);
    const Dual beta2 = b(kBeta2) + p.mu2G * vgs;
    const Dual beta3 = b(kBeta3) + p.beta3G * vgs;
    const Dual beta4 = b(kBeta4) + p.beta4G * vgs;
    const Dual beta1 = b(kBeta1) - (vdd * (p.beta3G - vdd * p.beta4G)) * vgs;
    // tanh(vds beta2 / vdsat), its argument held at 30 (a device below the threshold has
    // a small vdsat and is held there).
    const Dual ratio = vds / vdsat;
    Dual tanh;
    if (ratio.v * beta2.v > 30.0) {
      tanh = Dual(kTanh30);
    } else {
      const Dual e = exp(ratio * beta2);
      tanh = 1.0 - 2.0 / (e * e + 1.0);
    }
    const Dual beta = b(kBeta0) + beta1 * tanh + vds * (beta3 - beta4 * vds);
    const bool hotElectron = p.ai0 != 0.0;
    if (vgst.v > vglow) {
      if (vds.v <= vdsat.v) {  // triode
        const Dual r = ratio - 1.0;
        const Dual u1 = b(kU1s) * (1.0 - p.u1d * r * r);
        const Dual utot = AtLeast(sat.uvert + u1 * vds, 0.5);
        current = beta * ((vgeff - 0.5 * a * vds) * vds) / utot;
      } else {  // saturation
        current = beta * (0.5 * vgeff * vgeff) / (sat.uvert * a * sat.k);
        if (hotElectron) current = current * HotElectronFactor(vds, vdsat, b(kAi), b(kBi));
      }
    } else {  // exponential region
      current = beta * (vtm * vtm) * (exp0 * exp0) * drainFactor;
      if (vds.v > vdsat.v && hotElectron) current = current * HotElectronFactor(vds, vdsat, b(kAi), b(kBi));
    }
  }
  out.gm = current.dg;
  out.gds = std::max(current.dd, 1e-20);
  out.gmbs = current.db;
  out.von = vth.v;
  out.vdsat = vdsat.v;
  out.region = vds.v <= vdsat.v ? 6 : 1;

  // The partition flag: 2 or more computes no charges; below -4 asks for them whatever
  // the analysis (the values it returns in place of the current are charges).
  const int flag = static_cast<int>(in.xpart);
  if (flag < 2 && (chargesNeeded || flag < -4)) {
    const Charges c = Bsim2Charges(vgs, vds, vgst, b(kVbsEff), vdsat, a, b(kUa), b(kUb), b(kU1s), p);
    out.qgate = c.qg.v;
    out.qbulk = c.qb.v;
    out.qdrain = c.qd.v;
    Derivatives(c.qg, &out.caps.cggb, &out.caps.cgdb, &out.caps.cgsb);
    Derivatives(c.qb, &out.caps.cbgb, &out.caps.cbdb, &out.caps.cbsb);
    Derivatives(c.qd, &out.caps.cdgb, &out.caps.cddb, &out.caps.cdsb);
  } else {
    out.qgate = out.qbulk = out.qdrain = 0.0;
    out.caps = Bsim12Capacitances{};
  }
  out.cdrain = Bsim2ReturnedValue(flag, std::max(current.v, 1e-50), out);
  return out;
}

double Bsim2ReturnedValue(int flag, double current, const Bsim12Output& o) {
  const Bsim12Capacitances& c = o.caps;
  constexpr double pico = 1e-12;
  switch (flag) {
    case -2: return o.gm;
    case -3: return o.gds;
    case -4: return 1.0 / o.gds;
    case -5: return o.gmbs;
    case -6: return o.qgate / pico;
    case -7: return o.qbulk / pico;
    case -8: return o.qdrain / pico;
    case -9: return -(o.qgate + o.qbulk + o.qdrain) / pico;
    case -10: return c.cggb / pico;
    case -11: return c.cgdb / pico;
    case -12: return c.cgsb / pico;
    case -13: return -(c.cggb + c.cgdb + c.cgsb) / pico;
    case -14: return c.cbgb / pico;
    case -15: return c.cbdb / pico;
    case -16: return c.cbsb / pico;
    case -17: return -(c.cbgb + c.cbdb + c.cbsb) / pico;
    case -18: return c.cdgb / pico;
    case -19: return c.cddb / pico;
    case -20: return c.cdsb / pico;
    case -21: return -(c.cdgb + c.cddb + c.cdsb) / pico;
    case -22: return -(c.cggb + c.cdgb + c.cbgb) / pico;
    case -23: return -(c.cgdb + c.cddb + c.cbdb) / pico;
    case -24: return -(c.cgsb + c.cdsb + c.cbsb) / pico;
    default: return current;
  }
}

}  // namespace qv
