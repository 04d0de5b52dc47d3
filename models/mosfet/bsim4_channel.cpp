// The BSIM4 drain current at one bias (n-channel sense, source and drain already in their
// direction): effective bulk voltage, threshold with short-channel, narrow-width, DIBL
// and pocket terms, poly depletion, effective gate overdrive, mobility, bulk charge
// factor, saturation voltage, effective drain voltage, channel-length modulation, DIBL,
// drain-induced threshold shift, substrate-current-induced body effect, source-end
// velocity limit, and the substrate current. Written over Dual: gm, gds and gmbs are the
// exact derivatives of the current.
#include <algorithm>
#include <cmath>

#include "devices/model_records.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/bsim4_channel.h"

namespace qv {

namespace {

constexpr double kExpThreshold = 34.0, kMinExp = 1.713908431e-15, kMaxExp = 5.834617425e14;
constexpr double kEpsSi = 1.03594e-10;
constexpr double kNoiseCharge = 1.60219e-19;  // the charge of N*, as the noise equations take it

// e^x / ((e^x - 1)^2 + 2 e^x MIN_EXP), bounded above the exponent limit.
Dual ShortChannelFactor(const Dual& x) {
  if (x.v >= kExpThreshold) return Dual(1.0 / (kMaxExp - 2.0));
  const Dual e = exp(x), t = e - 1.0;
  return e / (t * t + 2.0 * kMinExp * e);
}

// The smooth floor of the depletion-width terms: 1 + x above -0.5, else (1 + 3x) / (3 + 8x).
Dual SmoothOnePlus(const Dual& x) {
  if (x.v >= -0.5) return 1.0 + x;
  return (1.0 + 3.0 * x) / (3.0 + 8.0 * x);
}

// The smooth floor of the bulk charge factor at 0.1.
Dual AbulkFloor(const Dual& a) { return a.v < 0.1 ? (0.2 - a) / (3.0 - 20.0 * a) : a; }

}  // namespace

Dual Bsim4PolyDepletion(double phi, double ngate, double coxe, const Dual& vgs) {
  if (ngate > 1.0e18 && ngate < 1.0e35 && vgs.v > phi) {
    const double t1 = 1.659774573292e-23 * ngate / (coxe * coxe);
    const Dual t8 = vgs - phi;
    const Dual t4 = sqrt(1.0 + 2.0 * t8 / t1);
    const Dual t2 = 2.0 * t8 / (t4 + 1.0);
    const Dual t3 = 0.5 * t2 * t2 / t1;
    const Dual t7 = 1.12 - t3 - 0.05;
    const Dual t6 = sqrt(t7 * t7 + 0.224);
    const Dual t5 = 1.12 - 0.5 * (t7 + t6);
    return vgs - t5;
  }
  return vgs;
}

Dual Bsim4GateInducedLeakage(const Bsim4Mosfet& d, const Dual& vds, const Dual& vgEff, const Dual& vbj) {
  const double* v = d.header.model->working.values.data();
  const double* p = d.size.binned;
  const double agidl = p[kB4Agidl], bgidl = p[kB4Bgidl], cgidl = p[kB4Cgidl];
  const Dual t1 = (vds - vgEff - p[kB4Egidl]) / (3.0 * v[kB4Toxe]);
  if (agidl <= 0.0 || bgidl <= 0.0 || t1.v <= 0.0 || cgidl <= 0.0 || vbj.v > 0.0) return Dual(0.0);
  const double width = agidl * d.size.weffCJ * d.nf;
  const Dual t2 = bgidl / t1;
  const Dual leakage = t2.v < 100.0 ? width * t1 * exp(-t2) : width * 3.720075976e-44 * t1;
  const Dual cube = -vbj * vbj * vbj;
  return leakage * cube / (cgidl + cube);
}

// The terms of the channel that depend on the bulk voltage alone.
struct BulkDuals {
  Dual vbseff, sqrtPhis, theta0, vthBulk, eta, tmp1, cdscBulk, abulk0Raw, dAbulkdVg, abulk0, ketaFactor;
};
static_assert(sizeof(BulkDuals) == kBsim4BulkTermCount * sizeof(Dual));

BulkDuals ComputeBulkTerms(const Bsim4Mosfet& d, const Dual& vbs) {
  const double* v = d.header.model->working.values.data();
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  const double type = v[kB4Polarity];
  const double toxe = v[kB4Toxe];
  const double leff = s.leff;
  BulkDuals out;

  // Effective bulk voltage, bounded below by vbsc and above near phi.
  Dual vbseff;
  {
    const Dual t0 = vbs - s.vbsc - 0.001;
    const Dual t1 = sqrt(t0 * t0 - 0.004 * s.vbsc);
    vbseff = t0.v >= 0.0 ? s.vbsc + 0.5 * (t0 + t1) : s.vbsc * (1.0 + (-0.002) / (t1 - t0));
    const double t9 = 0.95 * s.phi;
    const Dual u0 = t9 - vbseff - 0.001;
    const Dual u1 = sqrt(u0 * u0 + 0.004 * t9);
    vbseff = t9 - 0.5 * (u0 + u1);
  }
  const Dual phis = s.phi - vbseff;
  const Dual sqrtPhis = sqrt(phis);
  const Dual xdep = s.xdep0 * sqrtPhis / s.sqrtPhi;

  // Threshold voltage less the drain-induced barrier lowering.
  const Dual sqrtXdep = sqrt(xdep);
  const double v0 = s.vbi - s.phi;
  const Dual lt1 = v[kB4Factor1] * sqrtXdep * SmoothOnePlus(p[kB4Dvt2] * vbseff);
  const Dual ltw = v[kB4Factor1] * sqrtXdep * SmoothOnePlus(p[kB4Dvt2w] * vbseff);
  const Dual theta0 = ShortChannelFactor(p[kB4Dvt1] * leff / lt1);
  const Dual deltVth = p[kB4Dvt0] * theta0 * v0;
  const Dual deltVthw = p[kB4Dvt0w] * ShortChannelFactor(p[kB4Dvt1w] * s.weff * leff / ltw) * v0;
  const double tempRatio = (v[kB4DeviceTemperature] + 273.15) / (v[kB4TMeasured] + 273.15) - 1.0;
  const double lpe = std::sqrt(1.0 + p[kB4Lpe0] / leff);
  const Dual tempTerm = s.k1ox * (lpe - 1.0) * s.sqrtPhi +
                        (p[kB4Kt1] + p[kB4Kt1l] / leff + p[kB4Kt2] * vbseff) * tempRatio;
  const double vthNarrowW = toxe * s.phi / (s.weff + p[kB4W0]);
  Dual eta = p[kB4Eta0] + p[kB4Etab] * vbseff;
  if (eta.v < 1.0e-4) eta = (2.0e-4 - eta) / (3.0 - 2.0e4 * eta);
  const double lpeVb = std::sqrt(1.0 + p[kB4Lpeb] / leff);
  out.vthBulk = type * s.vth0 + (s.k1ox * sqrtPhis - s.k1 * s.sqrtPhi) * lpeVb - s.k2ox * vbseff - deltVth -
                deltVthw + (p[kB4K3] + p[kB4K3b] * vbseff) * vthNarrowW + tempTerm;
  out.tmp1 = kEpsSi / xdep;
  out.cdscBulk = p[kB4Cdsc] + p[kB4Cdscb] * vbseff;

  // The bulk charge factor's terms.
  {
    const Dual t1 = 0.5 * s.k1ox * lpeVb / sqrtPhis + s.k2ox - p[kB4K3b] * vthNarrowW;
    const Dual t9 = sqrt(p[kB4Xj] * xdep);
    const Dual t5 = leff / (leff + 2.0 * t9);
    const Dual t2 = p[kB4A0] * t5 + p[kB4B0] / (s.weff + p[kB4B1]);
    out.abulk0Raw = 1.0 + t1 * t2;
    out.dAbulkdVg = -t1 * (p[kB4Ags] * p[kB4A0] * t5 * t5 * t5);
    const Dual k = p[kB4Keta] * vbseff;
    out.ketaFactor = k.v >= -0.9 ? 1.0 / (1.0 + k) : (17.0 + 20.0 * k) / (0.8 + k);
    out.abulk0 = AbulkFloor(out.abulk0Raw) * out.ketaFactor;
  }
  out.vbseff = vbseff;
  out.sqrtPhis = sqrtPhis;
  out.theta0 = theta0;
  out.eta = eta;
  return out;
}

// The bulk terms at vbs: from the kept ones when they belong to its voltage.
BulkDuals BulkTermsAt(const Bsim4Mosfet& d, const Dual& vbs, Bsim4BulkTerms* kept) {
  if (!kept) return ComputeBulkTerms(d, vbs);
  if (!kept->valid || kept->vbs != vbs.v) {
    const BulkDuals fresh = ComputeBulkTerms(d, Dual(vbs.v, 0.0, 0.0, 1.0));
    const Dual* terms = reinterpret_cast<const Dual*>(&fresh);
    for (int k = 0; k < kBsim4BulkTermCount; ++k) {
      kept->value[k] = terms[k].v;
      kept->slope[k] = terms[k].db;
    }
    kept->vbs = vbs.v;
    kept->valid = 1;
  }
  // Built in place, member by member (no cleared copy first).
  const auto at = [&](int k) { return Dual::Chain(kept->value[k], kept->slope[k], vbs); };
  static_assert(kBsim4BulkTermCount == 11);
  return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10)};
}

bool Bsim4HasSubstrateCurrent(const Bsim4Mosfet& d) {
  const double* p = d.size.binned;
  return p[kB4Alpha0] + p[kB4Alpha1] * d.size.leff > 0.0 && p[kB4Beta0] > 0.0;
}

void ComputeBsim4Channel(const Bsim4Mosfet& d, const Dual& vgs, const Dual& vds, const Dual& vbs,
                         Bsim4Channel& out, Bsim4BulkTerms* bulk) {
  const double* v = d.header.model->working.values.data();
  const std::uint8_t* given = d.header.model->given.data();
  const Bsim4Size& s = d.size;
  const double* p = s.binned;
  const double vtm = v[kB4Vtm], toxe = v[kB4Toxe], coxe = v[kB4Coxe];
  const double leff = s.leff;
  const BulkDuals b = BulkTermsAt(d, vbs, bulk);
  const Dual& vbseff = b.vbseff;
  const Dual& sqrtPhis = b.sqrtPhis;
  const Dual& theta0 = b.theta0;
  const Dual diblSft = b.eta * s.theta0vb0 * vds;
  Dual vth = b.vthBulk - diblSft;

  // Subthreshold swing factor n.
  const Dual& tmp1 = b.tmp1;
  const Dual tmp3 = b.cdscBulk + p[kB4Cdscd] * vds;
  const Dual tmp4 = (p[kB4Nfactor] * tmp1 + tmp3 * theta0 + p[kB4Cit]) / coxe;
  const Dual n = SmoothOnePlus(tmp4);
  out.nstar = vtm / kNoiseCharge * (coxe + tmp1.v + p[kB4Cit]);

  // Drain-induced threshold shift of the pocket implant (in units of n Vt).
  if (p[kB4Dvtp0] > 0.0) {
    const Dual t0 = -p[kB4Dvtp1] * vds;
    const Dual t2 = t0.v < -kExpThreshold ? Dual(kMinExp) : exp(t0);
    const Dual t3 = leff + p[kB4Dvtp0] * (1.0 + t2);
    vth = vth - n * vtm * log(leff / t3);
  }
  out.von = vth.v;
  out.vth = vth;
  out.n = n;

  // Poly depletion and the effective gate overdrive.
  const Dual vgsEff = Bsim4PolyDepletion(s.vfb + s.phi, p[kB4Ngate], coxe, vgs);
  out.vgsEff = vgsEff;
  const Dual vgst = vgsEff - vth;
  Dual vgsteff;
  {
    const Dual nvt = n * vtm;
    const Dual a = s.mstar * vgst / nvt;
    Dual numerator;
    if (a.v > kExpThreshold) numerator = s.mstar * vgst;
    else if (a.v < -kExpThreshold) numerator = Dual(vtm * std::log(1.0 + kMinExp)) * n;
    else numerator = n * vtm * log(1.0 + exp(a));
    const Dual b = (s.voffcbn - (1.0 - s.mstar) * vgst) / nvt;
    Dual denominator;
    if (b.v < -kExpThreshold) denominator = s.mstar + coxe * kMinExp / s.cdep0 * n;
    else if (b.v > kExpThreshold) denominator = s.mstar + coxe * kMaxExp / s.cdep0 * n;
    else denominator = s.mstar + n * (coxe / s.cdep0) * exp(b);
    vgsteff = numerator / denominator;
  }
  out.vgsteff = vgsteff;

  // Effective width and the internal source-drain resistance.
  const Dual dsqrtPhis = sqrtPhis - s.sqrtPhi;
  Dual weff = s.weff - 2.0 * (p[kB4Dwg] * vgsteff + p[kB4Dwb] * dsqrtPhis);
  if (weff.v < 2.0e-8) weff = 2.0e-8 * (4.0e-8 - weff) / (6.0e-8 - 2.0 * weff);
  Dual rds = 0.0;
  if (v[kB4Rdsmod] == 0.0) {
    const Dual t2 = 1.0 / (1.0 + p[kB4Prwg] * vgsteff) + p[kB4Prwb] * dsqrtPhis;
    const Dual t3 = t2 + sqrt(t2 * t2 + 0.01);
    rds = s.rdswmin + t3 * (s.rds0 * 0.5);
  }
  out.rds = rds;

  // Bulk charge factor.
  const Dual abulk = AbulkFloor(b.abulk0Raw + b.dAbulkdVg * vgsteff) * b.ketaFactor;
  const Dual abulk0 = b.abulk0;
  out.abulk = abulk;
  out.abulk0 = abulk0;

  // Mobility.
  Dual t5;
  const double mobmod = v[kB4Mobmod];
  if (mobmod == 0.0) {
    const Dual t3 = (vgsteff + vth + vth) / toxe;
    t5 = t3 * (p[kB4Ua] + p[kB4Uc] * vbseff + p[kB4Ub] * t3);
  } else if (mobmod == 1.0) {
    const Dual t3 = (vgsteff + vth + vth) / toxe;
    t5 = t3 * (p[kB4Ua] + p[kB4Ub] * t3) * (1.0 + p[kB4Uc] * vbseff);
  } else {
    const Dual t0 = (vgsteff + s.vtfbphi1) / toxe;
    t5 = exp(p[kB4Eu] * log(t0)) * (p[kB4Ua] + p[kB4Uc] * vbseff);
  }
  const Dual denomi = t5.v >= -0.8 ? 1.0 + t5 : (0.6 + t5) / (7.0 + 10.0 * t5);
  const Dual ueff = s.u0temp / denomi;
  out.ueff = ueff;

  // Saturation voltage.
  const Dual wvCox = weff * s.vsattemp * coxe;
  const Dual wvCoxRds = wvCox * rds;
  Dual esat = 2.0 * s.vsattemp / ueff;
  Dual esatL = esat * leff;
  Dual lambda;
  const double a1 = p[kB4A1], a2 = p[kB4A2];
  if (a1 == 0.0) {
    lambda = Dual(a2);
  } else if (a1 > 0.0) {
    const double t0 = 1.0 - a2;
    const Dual t1 = t0 - a1 * vgsteff - 0.0001;
    lambda = a2 + t0 - 0.5 * (t1 + sqrt(t1 * t1 + 0.0004 * t0));
  } else {
    const Dual t1 = a2 + a1 * vgsteff - 0.0001;
    lambda = 0.5 * (t1 + sqrt(t1 * t1 + 0.0004 * a2));
  }
  const Dual vgst2Vtm = vgsteff + 2.0 * vtm;
  Dual vdsat;
  if (rds.v == 0.0 && lambda.v == 1.0) {
    vdsat = esatL * vgst2Vtm / (abulk * esatL + vgst2Vtm);
  } else {
    const Dual t9 = abulk * wvCoxRds;
    const Dual t7 = vgst2Vtm * t9;
    const Dual t6 = vgst2Vtm * wvCoxRds;
    const Dual t0 = 2.0 * abulk * (t9 - 1.0 + 1.0 / lambda);
    const Dual t1 = vgst2Vtm * (2.0 / lambda - 1.0) + abulk * esatL + 3.0 * t7;
    const Dual t2 = vgst2Vtm * (esatL + 2.0 * t6);
    const Dual t3 = sqrt(t1 * t1 - 2.0 * t0 * t2);
    vdsat = (t1 - t3) / t0;
  }
  out.vdsat = vdsat.v;

  // Effective drain voltage.
  const double delta = p[kB4Delta];
  Dual vdseff;
  {
    const Dual t1 = vdsat - vds - delta;
    const Dual t2 = sqrt(t1 * t1 + 4.0 * delta * vdsat);
    vdseff = vdsat - 0.5 * (t1 + t2);
    if (vds.v == 0.0) vdseff = Dual(0.0, 0.0, vdseff.dd, 0.0);
    if (vdseff.v > vds.v) vdseff = vds;
  }
  const Dual diffVds = vds - vdseff;
  out.vdseff = vdseff;

  // Velocity overshoot.
  if (given[kB4Lambda] && p[kB4Lambda] > 0.0) {
    const Dual t2 = p[kB4Lambda] / (leff * ueff);
    const Dual t5b = 1.0 / (esat * s.litl);
    const Dual t6 = 1.0 + diffVds * t5b;
    const Dual t7 = 2.0 / (t6 * t6 + 1.0);
    esatL = esatL * (1.0 + t2 * (1.0 - t7));
    esat = esatL / leff;
  }

  // Vasat.
  const Dual vasat =
      (esatL + vdsat + 2.0 * wvCoxRds * vgsteff * (1.0 - 0.5 * abulk * vdsat / vgst2Vtm)) /
      (2.0 / lambda - 1.0 + wvCoxRds * abulk);

  // Linear current with the effective oxide capacitance of the inversion-layer centroid.
  const Dual tcenArg = (vgsteff + s.vtfbphi2) / (2.0e8 * v[kB4Toxp]);
  const Dual tcen = 1.9e-9 / (1.0 + exp(0.7 * log(tcenArg)));
  const double coxp = v[kB4Coxp];
  const Dual coxeff = kEpsSi * coxp / (kEpsSi + coxp * tcen);
  const Dual coxeffWovL = coxeff * weff / leff;
  const Dual beta = ueff * coxeffWovL;
  const Dual fgche1 = vgsteff * (1.0 - 0.5 * vdseff * abulk / vgst2Vtm);
  const Dual fgche2 = 1.0 + vdseff / esatL;
  const Dual gche = beta * fgche1 / fgche2;
  out.esatL = esatL.v;
  out.coxeff = coxeff.v;
  out.vgst2Vtm = vgst2Vtm.v;
  const Dual idl = gche / (1.0 + gche * rds);

  // Pocket-implant degradation.
  const Dual fp = p[kB4Fprout] <= 0.0 ? Dual(1.0) : 1.0 / (1.0 + p[kB4Fprout] * std::sqrt(leff) / vgst2Vtm);

  // Channel-length modulation.
  const Dual t9p = p[kB4Pvag] / esatL * vgsteff;
  const Dual pvagTerm = t9p.v > -0.9 ? 1.0 + t9p : (0.8 + t9p) / (17.0 + 20.0 * t9p);
  Dual cclm, vaclm;
  if (p[kB4Pclm] > kMinExp && diffVds.v > 1.0e-10) {
    cclm = fp * pvagTerm * (1.0 + rds * idl) * (leff + vdsat / esat) / (p[kB4Pclm] * s.litl);
    vaclm = cclm * diffVds;
  } else {
    cclm = vaclm = Dual(kMaxExp);
  }

  // DIBL.
  Dual vadibl;
  if (s.thetaRout > kMinExp) {
    const Dual t8 = abulk * vdsat;
    vadibl = (vgst2Vtm - vgst2Vtm * t8 / (vgst2Vtm + t8)) / s.thetaRout;
    const Dual t7 = p[kB4Pdiblcb] * vbseff;
    vadibl = t7.v >= -0.9 ? vadibl / (1.0 + t7) : vadibl * (17.0 + 20.0 * t7) / (0.8 + t7);
    vadibl = vadibl * pvagTerm;
  } else {
    vadibl = Dual(kMaxExp);
  }
  const Dual va = vasat + vaclm;

  // Drain-induced threshold shift (DITS).
  Dual vadits;
  {
    const Dual t0 = p[kB4Pditsd] * vds;
    const Dual t1 = t0.v > kExpThreshold ? Dual(kMaxExp) : exp(t0);
    if (p[kB4Pdits] > kMinExp) {
      const double t2 = 1.0 + v[kB4Pditsl] * leff;
      vadits = (1.0 + t2 * t1) / p[kB4Pdits] * fp;
    } else {
      vadits = Dual(kMaxExp);
    }
  }

  // Substrate-current-induced body effect.
  Dual vascbe;
  if (p[kB4Pscbe2] > 0.0) {
    if (diffVds.v > p[kB4Pscbe1] * s.litl / kExpThreshold)
      vascbe = leff * exp(p[kB4Pscbe1] * s.litl / diffVds) / p[kB4Pscbe2];
    else
      vascbe = Dual(kMaxExp * leff / p[kB4Pscbe2]);
  } else {
    vascbe = Dual(kMaxExp);
  }

  Dual idsa = idl * (1.0 + diffVds / vadibl);
  idsa = idsa * (1.0 + diffVds / vadits);
  idsa = idsa * (1.0 + log(va / vasat) / cclm);

  // Substrate current.
  Dual isub = 0.0;
  if (Bsim4HasSubstrateCurrent(d)) {
    const double t2 = (p[kB4Alpha0] + p[kB4Alpha1] * leff) / leff;
    const Dual t1 = diffVds.v > p[kB4Beta0] / kExpThreshold ? t2 * diffVds * exp(-p[kB4Beta0] / diffVds)
                                                            : t2 * kMinExp * diffVds;
    isub = t1 * idsa * vdseff;
  }

  const Dual ids = idsa * (1.0 + diffVds / vascbe);
  Dual cdrain = ids * vdseff;
  out.beta = beta;
  out.idsPerVolt = ids;

  // Source-end velocity limit. Without a carrier velocity (no current: vds = 0) there is
  // nothing to limit, and the power law has no slope there: the current is left as it is.
  if (given[kB4Vtl] && v[kB4Vtl] > 0.0) {
    const Dual vs = cdrain / (leff * coxeffWovL * vgsteff);
    const Dual ratio = vs / (p[kB4Vtl] * s.tfactor);
    if (ratio.v > 0.0) {
      const Dual t2 = 1.0 + exp(6.0 * log(ratio));
      cdrain = cdrain * exp(-1.0 / 6.0 * log(t2));
    }
  }
  // The equations give one finger's current (the widths are per finger); NF fingers are
  // in parallel.
  out.cdrain = cdrain * d.nf;
  out.isub = isub * d.nf;
  out.vbseff = vbseff;
}

}  // namespace qv
