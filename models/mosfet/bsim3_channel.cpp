// The BSIM3 version 3.2 channel: effective bulk voltage, threshold voltage with short-
// channel, narrow-width and DIBL terms, subthreshold swing, poly-gate depletion, the
// effective gate overdrive Vgsteff, width, source-drain resistance, bulk charge factor,
// mobility, saturation voltage, effective drain voltage, the Early voltages of channel-
// length modulation, DIBL and substrate current induced body effect, the drain current
// and the substrate current. Every smoothing constant and floor is the published one.
#include <cmath>

#include "core/guarded_math.h"
#include "models/mosfet/bsim3_constants.h"
#include "models/mosfet/bsim3_equations.h"

namespace qv {

namespace {

Dual SafeExpD(const Dual& x) {
  const double e = SafeExp(x.v);
  return Dual::Chain(e, e, x);
}

// 1 + dvt2 Vbseff, kept positive below -0.5.
Dual DvtFactor(double dvt2, const Dual& vbseff) {
  const Dual t = dvt2 * vbseff;
  if (t.v >= -0.5) return 1.0 + t;
  return (1.0 + 3.0 * t) / (3.0 + 8.0 * t);
}

// e + 2 e^2 of the short-channel exponential, its floor at the exponent threshold.
Dual ShortChannel(const Dual& exponent) {
  if (exponent.v > -kExpThreshold) {
    const Dual e = SafeExpD(exponent);
    return e * (1.0 + 2.0 * e);
  }
  return Dual(kMinExp * (1.0 + 2.0 * kMinExp));
}

Dual FromBulk(const Bsim3BulkValue& x) { return Dual(x.v, 0.0, 0.0, x.db); }
Bsim3BulkValue ToBulk(const Dual& x) { return {x.v, x.db}; }

// The terms that depend on the bulk voltage alone: effective bulk voltage, surface
// potential, the threshold voltage's short-channel, narrow-width, body and temperature
// terms, the DIBL coefficient, the swing without its drain term and the bulk charge
// factor before its floors.
void ComputeBulkTerms(const Bsim3Record& r, double vbsIn, Bsim3BulkTerms& b) {
  const Dual vbs(vbsIn, 0.0, 0.0, 1.0);
  const double phi = r.phi, leff = r.leff;
  // Effective bulk voltage (its value never below Vbs, its slope kept).
  const Dual t0b = vbs - r.vbsc - 0.001;
  Dual vbseff = r.vbsc + 0.5 * (t0b + sqrt(t0b * t0b - 0.004 * r.vbsc));
  if (vbseff.v < vbs.v) vbseff.v = vbs.v;
  Dual phis, sqrtPhis;
  if (vbseff.v > 0.0) {
    phis = phi * (phi / (phi + vbseff));
    sqrtPhis = r.phis3 / (phi + 0.5 * vbseff);
  } else {
    phis = phi - vbseff;
    sqrtPhis = sqrt(phis);
  }
  const Dual xdep = r.xdep0 * sqrtPhis / r.sqrtPhi;
  const Dual sqrtXdep = sqrt(xdep);
  const double v0 = r.vbi - phi;
  const Dual lt1 = r.factor1 * sqrtXdep * DvtFactor(r.dvt2, vbseff);
  const Dual ltw = r.factor1 * sqrtXdep * DvtFactor(r.dvt2w, vbseff);
  const Dual theta0 = ShortChannel(-0.5 * r.dvt1 * leff / lt1);
  const Dual deltVth = r.dvt0 * theta0 * v0;
  const Dual deltVthW = r.dvt0w * ShortChannel(-0.5 * r.dvt1w * r.weff * leff / ltw) * v0;
  Dual eta = r.eta0 + r.etab * vbseff;
  if (eta.v < 1e-4) eta = (2e-4 - eta) / (3.0 - 2e4 * eta);
  const Dual vth = r.vthConstant + r.k1ox * sqrtPhis - r.k2ox * vbseff - deltVth - deltVthW +
                   (r.k3 + r.k3b * vbseff) * r.narrow + r.kt2 * vbseff * r.tempRatio;
  const Dual swing =
      (r.nfactor * kSiliconPermittivity3 / xdep + (r.cdsc + r.cdscb * vbseff) * theta0 + r.cit) / r.cox;
  const Dual t1a = 0.5 * r.k1ox / sqrtPhis;
  const Dual t5 = leff / (leff + 2.0 * sqrt(r.xj * xdep));
  const Dual ketaArg = r.keta * vbseff;
  b.vbs = vbsIn;
  b.valid = true;
  b.vbseff = ToBulk(vbseff);
  b.phis = ToBulk(phis);
  b.sqrtPhis = ToBulk(sqrtPhis);
  b.theta0 = ToBulk(theta0);
  b.vth = ToBulk(vth);
  b.dibl = ToBulk(eta * r.theta0vb0);
  b.swing = ToBulk(swing);
  b.abulk0 = ToBulk(1.0 + t1a * (r.a0 * t5 + r.abulkWidth));
  b.abulkSlope = ToBulk(t1a * (r.ags * r.a0 * t5 * t5 * t5));
  b.keta = ToBulk(ketaArg.v >= -0.9 ? 1.0 / (1.0 + ketaArg) : (17.0 + 20.0 * ketaArg) / (0.8 + ketaArg));
}

}  // namespace

void PrepareBsim3Constants(Bsim3Record& r) {
  r.vthConstant = r.vth0 - r.k1 * r.sqrtPhi + r.k1ox * (std::sqrt(1.0 + r.nlx / r.leff) - 1.0) * r.sqrtPhi +
                  (r.kt1 + r.kt1l / r.leff) * r.tempRatio;
  r.narrow = r.tox * r.phi / (r.weff + r.w0);
  r.polyT1 = 1e6 * kBsim3Charge * kSiliconPermittivity3 * r.ngate / (r.cox * r.cox);
  r.flatBand = r.vfb + r.phi;
  r.subthresholdScale = r.vtm * r.cdep0 / r.cox;
  r.abulkWidth = r.b0 / (r.weff + r.b1);
  r.bulk.valid = false;
  r.kept.valid = false;
}

Bsim3Channel ComputeBsim3Channel(Bsim3Record& r, double vgsIn, double vdsIn, double vbsIn) {
  const Dual vgs(vgsIn, 1.0, 0.0, 0.0), vds(vdsIn, 0.0, 1.0, 0.0);
  const double vtm = r.vtm, leff = r.leff;
  Bsim3BulkTerms& b = r.bulk;
  if (!b.valid || b.vbs != vbsIn) ComputeBulkTerms(r, vbsIn, b);
  const Dual vbseff = FromBulk(b.vbseff), sqrtPhis = FromBulk(b.sqrtPhis), theta0 = FromBulk(b.theta0);
  r.thetavth = r.dvt0 * b.theta0.v;

  // Threshold voltage and subthreshold swing with their drain terms.
  const Dual vth = FromBulk(b.vth) - FromBulk(b.dibl) * vds;
  const Dual swing = FromBulk(b.swing) + r.cdscd / r.cox * theta0 * vds;
  const Dual n = swing.v >= -0.5 ? 1.0 + swing : (1.0 + 3.0 * swing) / (3.0 + 8.0 * swing);

  // Poly-gate depletion.
  Dual vgsEff = vgs;
  const double flatBand = r.flatBand;
  if (r.ngate > 1e18 && r.ngate < 1e35 && vgs.v > flatBand) {
    const double t1 = r.polyT1;
    const Dual t4 = sqrt(1.0 + 2.0 * (vgs - flatBand) / t1);
    const Dual t2 = t1 * (t4 - 1.0);
    const Dual t7 = 1.12 - 0.5 * t2 * t2 / t1 - 0.05;
    vgsEff = vgs - (1.12 - 0.5 * (t7 + sqrt(t7 * t7 + 0.224)));
  }
  const Dual vgst = vgsEff - vth;

  // Effective gate overdrive.
  const Dual t10 = 2.0 * n * vtm;
  const Dual vgstNvt = vgst / t10;
  const Dual expArg = (2.0 * r.voff - vgst) / t10;
  Dual vgsteff;
  if (vgstNvt.v > kExpThreshold) {
    vgsteff = vgst;
  } else if (expArg.v > kExpThreshold) {
    vgsteff = r.subthresholdScale * SafeExpD((vgst - r.voff) / (n * vtm));
    if (std::fabs(vgsteff.v) < 1e-50) vgsteff.v = vgsteff.v < 0.0 ? -1e-50 : 1e-50;
  } else {
    const Dual t1 = t10 * log(1.0 + SafeExpD(vgstNvt));
    const Dual t2 = 1.0 + t10 / r.subthresholdScale * SafeExpD(expArg);
    vgsteff = t1 / t2;
  }
  r.vgsteff = vgsteff.v;

  // Effective width and source-drain resistance.
  const Dual sqrtPhisShift = sqrtPhis - r.sqrtPhi;
  Dual weff = r.weff - 2.0 * (r.dwg * vgsteff + r.dwb * sqrtPhisShift);
  if (weff.v < 2e-8) weff = 2e-8 * (4e-8 - weff) / (6e-8 - 2.0 * weff);
  const Dual rdsArg = r.prwg * vgsteff + r.prwb * sqrtPhisShift;
  const Dual rds = rdsArg.v >= -0.9 ? r.rds0 * (1.0 + rdsArg) : r.rds0 * (0.8 + rdsArg) / (17.0 + 20.0 * rdsArg);
  r.rds = rds.v;

  // Bulk charge factor.
  Dual abulk0 = FromBulk(b.abulk0);
  Dual abulk = abulk0 - FromBulk(b.abulkSlope) * vgsteff;
  if (abulk0.v < 0.1) abulk0 = (0.2 - abulk0) / (3.0 - 20.0 * abulk0);
  if (abulk.v < 0.1) abulk = (0.2 - abulk) / (3.0 - 20.0 * abulk);
  const Dual ketaFactor = FromBulk(b.keta);
  abulk = abulk * ketaFactor;
  abulk0 = abulk0 * ketaFactor;

  // Mobility.
  Dual degradation;
  if (r.mobMod == 1) {
    const Dual t3 = (vgsteff + vth + vth) / r.tox;
    degradation = t3 * (r.ua + r.uc * vbseff + r.ub * t3);
  } else if (r.mobMod == 2) {
    degradation = vgsteff / r.tox * (r.ua + r.uc * vbseff + r.ub * vgsteff / r.tox);
  } else {
    const Dual t3 = (vgsteff + vth + vth) / r.tox;
    degradation = t3 * (r.ua + r.ub * t3) * (1.0 + r.uc * vbseff);
  }
  const Dual denominator = degradation.v >= -0.8 ? 1.0 + degradation : (0.6 + degradation) / (7.0 + 10.0 * degradation);
  const Dual ueff = r.u0temp / denominator;
  r.ueff = ueff.v;

  // Saturation voltage.
  const Dual wvcoxRds = weff * r.vsattemp * r.cox * rds;
  const Dual esatL = 2.0 * r.vsattemp / ueff * leff;
  Dual lambda(r.a2);
  if (r.a1 > 0.0) {
    const double t0 = 1.0 - r.a2;
    const Dual t1 = t0 - r.a1 * vgsteff - 0.0001;
    lambda = r.a2 + t0 - 0.5 * (t1 + sqrt(t1 * t1 + 0.0004 * t0));
  } else if (r.a1 < 0.0) {
    const Dual t1 = r.a2 + r.a1 * vgsteff - 0.0001;
    lambda = 0.5 * (t1 + sqrt(t1 * t1 + 0.0004 * r.a2));
  }
  const Dual vgst2Vtm = vgsteff + 2.0 * vtm;
  Dual vdsat;
  if (rds.v == 0.0 && lambda.v == 1.0) {
    vdsat = esatL * vgst2Vtm / (abulk * esatL + vgst2Vtm);
  } else {
    const Dual t9 = abulk * wvcoxRds;
    const Dual a = 2.0 * abulk * (t9 - 1.0 + 1.0 / lambda);
    const Dual b = vgst2Vtm * (2.0 / lambda - 1.0) + abulk * esatL + 3.0 * vgst2Vtm * t9;
    const Dual cc = vgst2Vtm * (esatL + 2.0 * vgst2Vtm * wvcoxRds);
    vdsat = (b - sqrt(b * b - 2.0 * a * cc)) / a;
  }

  // Effective drain voltage. At Vds = 0 it is 0 with only its slope by the drain voltage
  // at fixed Vgsteff (the published choice), which is its drain slope less the part
  // through Vgsteff.
  const Dual t1d = vdsat - vds - r.delta;
  Dual vdseff = vdsat - 0.5 * (t1d + sqrt(t1d * t1d + 4.0 * r.delta * vdsat));
  if (vds.v == 0.0) {
    const double byVgsteff = vgsteff.dg != 0.0 ? vdseff.dg / vgsteff.dg : 0.0;
    vdseff = Dual(0.0, 0.0, vdseff.dd - byVgsteff * vgsteff.dd, 0.0);
  }

  // Early voltage at saturation.
  const Dual vasatNum = esatL + vdsat + 2.0 * wvcoxRds * vgsteff * (1.0 - 0.5 * abulk * vdsat / vgst2Vtm);
  const Dual vasat = vasatNum / (2.0 / lambda - 1.0 + wvcoxRds * abulk);
  if (vdseff.v > vds.v) vdseff.v = vds.v;
  const Dual diffVds = vds - vdseff;

  // Channel-length modulation.
  Dual vaclm(kMaxExp);
  if (r.pclm > 0.0 && diffVds.v > 1e-10)
    vaclm = leff * (abulk + vgsteff / esatL) / (r.pclm * abulk * r.litl) * diffVds;
  // DIBL.
  Dual vadibl(kMaxExp);
  if (r.thetaRout > 0.0) {
    const Dual t8 = abulk * vdsat;
    vadibl = (vgst2Vtm - vgst2Vtm * t8 / (vgst2Vtm + t8)) / r.thetaRout;
    const Dual t7 = r.pdiblb * vbseff;
    vadibl = t7.v >= -0.9 ? vadibl / (1.0 + t7) : vadibl * (17.0 + 20.0 * t7) / (0.8 + t7);
  }
  const Dual t9v = r.pvag / esatL * vgsteff;
  const Dual pvag = t9v.v > -0.9 ? 1.0 + t9v : (0.8 + t9v) / (17.0 + 20.0 * t9v);
  const Dual va = vasat + pvag * (vaclm * vadibl / (vaclm + vadibl));
  // Substrate current induced body effect.
  Dual vascbe(kMaxExp);
  if (r.pscbe2 > 0.0) {
    if (diffVds.v > r.pscbe1 * r.litl / kExpThreshold)
      vascbe = leff * SafeExpD(r.pscbe1 * r.litl / diffVds) / r.pscbe2;
    else
      vascbe = Dual(kMaxExp * leff / r.pscbe2);
  }

  // Drain current.
  const Dual beta = ueff * r.cox * weff / leff;
  const Dual fgche1 = vgsteff * (1.0 - 0.5 * abulk * vdseff / vgst2Vtm);
  const Dual fgche2 = 1.0 + vdseff / esatL;
  const Dual gche = beta * fgche1 / fgche2;
  const Dual idl = gche * vdseff / (1.0 + gche * rds);
  const Dual idsa = idl * (1.0 + diffVds / va);
  const Dual ids = idsa * (1.0 + diffVds / vascbe);

  // Substrate current.
  Dual isub(0.0);
  const double alpha = r.alpha0 + r.alpha1 * leff;
  if (alpha > 0.0 && r.beta0 > 0.0) {
    const double t2 = alpha / leff;
    const Dual t1 = diffVds.v > r.beta0 / kExpThreshold ? t2 * diffVds * SafeExpD(-r.beta0 / diffVds)
                                                       : t2 * kMinExp * diffVds;
    isub = t1 * idsa;
  }

  r.vdseff = vdseff.v;
  r.abulk = abulk.v;
  r.abovVgst2Vtm = abulk.v / vgst2Vtm.v;
  return {ids, isub, vgsEff, vbseff, FromBulk(b.phis), sqrtPhis, vth, n, vgsteff, abulk0, abulk, vdsat, vdseff};
}

}  // namespace qv
