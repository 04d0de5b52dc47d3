// The level-3 drain current: the semi-empirical short-channel model with static feedback
// (ETA), the junction-depth and narrow-width corrections of the threshold, mobility
// modulation (THETA), velocity saturation (VMAX), channel-length modulation (KAPPA) with
// the punch-through form and subthreshold conduction (NFS), in the form of the classic
// SPICE level 3. Written over Dual values, so gm, gds and gmbs are the exact derivatives
// of the current computed. The model preparation leaves the level's own values in reused
// slots: THETA in UCRIT's, ETA x 8.15e-22 / Cox in UEXP's, KAPPA in UTRA's, the narrow
// factor in DELTA's and 2 epsSi / (q NSUB) in LAMBDA's.
#include <algorithm>
#include <cmath>

#include "models/mosfet/mosfet_channel.h"
#include "models/mosfet/mosfet_level123.h"

namespace qv {

double Level3DrainCurrent(Mosfet& d, const double* v, double vgs, double vgd, double vds, double vbs, double vbd) {
  const Level123Params& p = d.p;
  const ChannelInputs in = ReadChannelInputs(d, v, vgs, vgd, vds, vbs, vbd);
  const Dual &lvgs = in.vgs, &lvds = in.vds, &lvbs = in.vbs;
  const double pol = in.pol, xj = in.xj, nfs = in.nfs, vmax = in.vmax, xd = in.xd;
  const double leff = in.leff, weff = in.weff;
  const double ld = v[kMLd], theta = v[kMUcrit], kappa = v[kMUtra], alpha = v[kMLambda];
  const double phi = p.tPhi;

  // Static feedback and the narrow-width factor of one unit of the multiplier.
  const double sigma = v[kMUexp] / (leff * leff * leff);
  const double fn = v[kMDelta] / (weff / d.m);

  Dual phibs, sqphbs;
  if (lvbs.v <= 0.0) {
    phibs = phi - lvbs;
    sqphbs = SqrtMagnitude(phibs);
  } else {
    sqphbs = SqrtMagnitude(phi) / (1.0 + lvbs / (2.0 * phi));
    phibs = sqphbs * sqphbs;
  }

  // Short-channel factor of the body effect by the junction depth.
  Dual fshort = 1.0;
  if (xj != 0.0 && xd != 0.0) {
    const Dual wponxj = xd * sqphbs / xj;
    const Dual wconxj = 0.0631353 + 0.8013292 * wponxj - 0.01110777 * wponxj * wponxj;
    const Dual arga = wconxj + ld / xj;
    const Dual argc = wponxj / (1.0 + wponxj);
    const Dual argb = SqrtMagnitude(1.0 - argc * argc);
    fshort = 1.0 - xj / leff * (arga * argb - ld / xj);
  }
  const Dual gammas = v[kMGamma] * fshort;
  const Dual fbody = gammas / (4.0 * sqphbs) + fn;
  const Dual qbonco = gammas * sqphbs + fn * phibs;
  const Dual vth = pol * p.tVbi - sigma * lvds + qbonco;

  Dual xn = 1.0, von = vth;
  auto finish = [&](double cdrain, const Dual& vdsat) {
    d.von = pol * von.v;
    d.vdsat = pol * vdsat.v;
    return cdrain;
  };
  if (nfs != 0.0) {
    xn = 1.0 + kElectronCharge * nfs * leff * weff / p.oxideCap + qbonco / (2.0 * phibs);
    von = vth + p.vt * xn;
  } else if (lvgs.v <= von.v) {
    d.gm = d.gds = d.gmbs = 0.0;
    d.header.region = 3;
    return finish(0.0, Dual(0.0));
  }

  // Mobility modulation and the saturation voltage, with velocity saturation.
  const Dual vgsx = Larger(lvgs, von);
  const Dual fgate = 1.0 / (1.0 + theta * (vgsx - vth));
  const Dual us = p.tUo * fgate;
  const Dual arga = (vgsx - vth) / (1.0 + fbody);
  Dual vdsat = arga, vdsc = 0.0;
  if (vmax > 0.0) {
    vdsc = leff * vmax / us;
    vdsat = arga + vdsc - SqrtMagnitude(arga * arga + vdsc * vdsc);
  }
  const Dual vdsx = Smaller(lvds, vdsat);
  const bool belowVon = nfs != 0.0 && lvgs.v < von.v;
  if (vdsx.v == 0.0) {
    double gds = p.beta * fgate.v * (vgsx.v - vth.v);
    if (belowVon) gds *= LimitedExp((lvgs.v - von.v) / (xn.v * p.vt)).v;
    d.gm = d.gmbs = 0.0;
    d.gds = gds;
    d.header.region = 6;
    return finish(0.0, vdsat);
  }

  Dual cdrain = p.beta * fgate * ((vgsx - vth - (1.0 + fbody) * vdsx / 2.0) * vdsx);
  Dual fdrain = 1.0;
  if (vmax > 0.0) {
    fdrain = 1.0 / (1.0 + vdsx / vdsc);
    cdrain = cdrain * fdrain;
  }
  d.header.region = 6;
  if (lvds.v > vdsat.v) {
    // Channel-length modulation beyond saturation, with the punch-through form.
    bool modulated = true;
    Dual delxl = 0.0;
    if (vmax > 0.0) {
      if (alpha != 0.0) {
        const Dual gdsat = Larger(cdrain * (1.0 - fdrain) / vdsc, Dual(1e-12));
        const Dual emax = std::fabs(kappa) * cdrain / (leff * gdsat);
        const Dual half = emax * alpha / 2.0;
        delxl = SqrtMagnitude(half * half + kappa * alpha * (lvds - vdsat)) - half;
      } else {
        modulated = false;
      }
    } else {
      delxl = SqrtMagnitude(kappa * (lvds - vdsat) * alpha);
    }
    if (modulated) {
      if (delxl.v > leff / 2.0) delxl = leff - leff * leff / (4.0 * delxl);
      cdrain = cdrain / (1.0 - delxl / leff);
    }
    d.header.region = 1;
  }
  if (belowVon) {
    cdrain = cdrain * LimitedExp((lvgs - von) / (xn * p.vt));
    d.header.region = 7;
  }
  return finish(StoreChannelCurrent(d, cdrain), vdsat);
}

}  // namespace qv
