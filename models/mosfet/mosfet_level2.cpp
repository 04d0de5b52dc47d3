// The level-2 drain current: the Grove-Frohman model with the narrow- and short-channel
// corrections of the threshold, subthreshold conduction (NFS), mobility degradation,
// Baum's scattering-limited saturation voltage (VMAX), channel-length modulation and the
// punch-through approximation, in the form of the classic SPICE level 2. Written over
// Dual values, so gm, gds and gmbs are the exact derivatives of the current computed.
//
// Every path sets the current and all three conductances: where the classic form leaves
// them from an earlier load (lvds above 1e-10, lvgs between the threshold and von, no
// positive saturation voltage) the channel carries no current and the device is taken as
// cut off.
#include <algorithm>
#include <cmath>

#include "models/mosfet/mosfet_channel.h"
#include "models/mosfet/mosfet_level123.h"

namespace qv {

namespace {

// The square root of the surface potential at a body voltage vb (vb = lvbs for sarg,
// lvbs - lvds for barg), and its derivative by vb as a Dual of its own.
struct BodyRoot {
  Dual root, slope;
};
BodyRoot BodySqrt(const Dual& vb, double phi, double sphi) {
  if (vb.v <= 0.0) {
    const Dual r = SqrtMagnitude(phi - vb);
    return {r, -0.5 / r};
  }
  const Dual r = sphi / (1.0 + vb / (2.0 * phi));
  return {r, -r * r / (2.0 * phi * sphi)};
}

// Baum's saturation voltage: the smallest positive root x of the quartic whose residual
// is at most 1e-6 gives x^2 - phiMinVbs; false when no root qualifies.
bool BaumSaturationVoltage(const Dual& gammad, const Dual& sarg, const Dual& xv, const Dual& u1, const Dual& u2,
                           Dual* vdsat) {
  const Dual a1 = 4.0 / 3.0 * gammad;
  const Dual b1 = -2.0 * (u1 + xv);
  const Dual c1 = -2.0 * gammad * xv;
  const Dual d1 = 2.0 * u1 * (u2 + xv) - u2 * u2 - 4.0 / 3.0 * gammad * sarg * sarg * sarg;
  const Dual a = -b1;
  const Dual b = a1 * c1 - 4.0 * d1;
  const Dual c = -d1 * (a1 * a1 - 4.0 * b1) - c1 * c1;
  const Dual r = b - a * a / 3.0;
  const Dual s = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
  const Dual p = s * s / 4.0 + r * r * r / 27.0;
  const Dual p2 = SqrtMagnitude(p);
  Dual y3;
  if (p.v < 0.0) {
    const Dual ro = pow(s * s / 4.0 - p, 1.0 / 6.0);
    const Dual fi = atan(-2.0 * p2 / s);
    y3 = 2.0 * ro * cos(fi / 3.0) - a / 3.0;
  } else {
    auto cubeRoot = [](const Dual& x) { return x.v == 0.0 ? Dual(0.0) : pow(fabs(x), 1.0 / 3.0); };
    y3 = cubeRoot(p2 - s / 2.0) + cubeRoot(s / 2.0 + p2) - a / 3.0;
  }
  const Dual a3 = SqrtMagnitude(a1 * a1 / 4.0 - b1 + y3);
  const Dual b3 = SqrtMagnitude(y3 * y3 / 4.0 - d1);
  constexpr double kSign1[4] = {1.0, -1.0, 1.0, -1.0};
  constexpr double kSign2[4] = {1.0, 1.0, -1.0, -1.0};
  bool found = false;
  Dual best;
  for (int i = 0; i < 4; ++i) {
    const Dual a4 = a1 / 2.0 + kSign1[i] * a3;
    const Dual b4 = y3 / 2.0 + kSign2[i] * b3;
    const Dual delta4 = a4 * a4 / 4.0 - b4;
    if (delta4.v < 0.0) continue;
    const Dual root = SqrtMagnitude(delta4);
    for (const Dual& x : {-a4 / 2.0 + root, -a4 / 2.0 - root}) {
      if (x.v <= 0.0) continue;
      const double poly = (((x.v + a1.v) * x.v + b1.v) * x.v + c1.v) * x.v + d1.v;
      if (std::fabs(poly) > 1e-6) continue;
      if (!found || x.v < best.v) best = x;
      found = true;
    }
  }
  if (found) *vdsat = best * best - u2;
  return found;
}

}  // namespace

double Level2DrainCurrent(Mosfet& d, const double* v, double vgs, double vgd, double vds, double vbs, double vbd) {
  const Level123Params& p = d.p;
  const ChannelInputs in = ReadChannelInputs(d, v, vgs, vgd, vds, vbs, vbd);
  const Dual &lvgs = in.vgs, &lvds = in.vds, &lvbs = in.vbs;
  const double pol = in.pol, nsub = in.nsub, xj = in.xj, nfs = in.nfs, vmax = in.vmax, xd = in.xd;
  const double leff = in.leff, weff = in.weff;
  const double gamma = v[kMGamma];
  const double unitOxideCap = p.oxideCap / d.m;  // one unit of the multiplier
  const double phi = p.tPhi, sphi = SqrtMagnitude(phi);

  // Body terms at the source (sarg) and the drain (barg).
  const Dual phiMinVbs = phi - lvbs;
  const BodyRoot s = BodySqrt(lvbs, phi, sphi);
  const BodyRoot bd = BodySqrt(lvbs - lvds, phi, sphi);
  const Dual &sarg = s.root, &barg = bd.root;

  // Narrow-channel factor (0.125 x 2 pi x epsSi): the threshold rises with the body.
  const double factor = unitOxideCap != 0.0 ? 8.136278394671435e-11 * v[kMDelta] * leff / unitOxideCap : 0.0;
  const double eta = 1.0 + factor;
  const Dual vbin = pol * v[kMFlatBand] + factor * phiMinVbs;

  // Short-channel correction of gamma by the junction depth.
  Dual gamasd = gamma, dgamasd = 0.0;  // dgamasd: d gamasd / d vbs
  if ((gamma > 0.0 || nsub > 0.0) && xj > 0.0) {
    const Dual args = SqrtMagnitude(1.0 + 2.0 * xd * sarg / xj);
    const Dual argd = SqrtMagnitude(1.0 + 2.0 * xd * barg / xj);
    const double half = 0.5 * xj / leff;
    gamasd = gamma * (1.0 - half * (args - 1.0) - half * (argd - 1.0));
    dgamasd = -gamma * (xd * s.slope / (2.0 * leff * args) + xd * bd.slope / (2.0 * leff * argd));
  }
  const Dual vth = vbin + gamasd * sarg;
  Dual von = vth;

  // Subthreshold slope: von lies vt xn above the threshold.
  const bool subthreshold = nfs != 0.0 && unitOxideCap != 0.0;
  Dual xn = 1.0, argg = 0.0;
  auto cutOff = [&](double gds) {
    d.gm = d.gmbs = 0.0;
    d.gds = gds;
    d.header.region = 3;
    return 0.0;
  };
  auto store = [&](const Dual& vdsat) {
    d.von = pol * von.v;
    d.vdsat = pol * vdsat.v;
  };
  if (subthreshold) {
    const Dual cdonco = -(gamasd * s.slope + dgamasd * sarg) + factor;
    xn = 1.0 + kElectronCharge * nfs / p.oxideCap * weff * leff + cdonco;
    von = vth + p.vt * xn;
    argg = 1.0 / (p.vt * xn);
  } else if (lvgs.v <= von.v) {
    store(Dual(0.0));
    return cutOff(0.0);
  }

  // Mobility degradation by the gate field.
  const Dual vgst = lvgs - von;
  Dual ufact = 1.0;
  if (unitOxideCap > 0.0 && vgst.v > v[kMUcrit]) ufact = LimitedExp(v[kMUexp] * log(v[kMUcrit] / vgst));
  const Dual ueff = p.tUo * ufact;

  // Grove-Frohman saturation voltage, then Baum's with velocity saturation.
  const Dual vgsx = subthreshold ? Larger(lvgs, von) : lvgs;
  const Dual gammad = gamasd / eta;
  const Dual u1 = (vgsx - vbin) / eta + phiMinVbs;
  Dual vdsat = 0.0;
  if (gammad.v > 0.0) {
    if (u1.v > 0.0) {
      const Dual g2 = gammad * gammad;
      vdsat = (vgsx - vbin) / eta + g2 * (1.0 - SqrtMagnitude(1.0 + 4.0 * u1 / g2)) / 2.0;
      if (vdsat.v < 0.0) vdsat = 0.0;
    }
  } else {
    vdsat = (vgsx - vbin) / eta;
    if (vdsat.v < 0.0) vdsat = 0.0;
  }
  if (vmax > 0.0) BaumSaturationVoltage(gammad, sarg, vmax * leff / ueff, u1, phiMinVbs, &vdsat);

  // Body charge at the saturation voltage, and channel-length modulation.
  const Dual bsarg = BodySqrt(lvbs - vdsat, phi, sphi).root;
  const Dual bodys = bsarg * bsarg * bsarg - sarg * sarg * sarg;
  const double lambda = v[kMLambda];
  Dual xlamda = lambda;
  if (lvds.v != 0.0 && nsub != 0.0 && lambda <= 0.0) {
    if (vmax <= 0.0) {
      const Dual argv = (lvds - vdsat) / 4.0;
      xlamda = xd / (leff * lvds) * SqrtMagnitude(argv + SqrtMagnitude(1.0 + argv * argv));
    } else {
      const double xdv = xd / std::sqrt(v[kMNeff]);
      const Dual xlv = vmax * xdv / (2.0 * ueff);
      const Dual argv = Larger(lvds - vdsat, Dual(0.0));
      xlamda = xdv / (leff * lvds) * (SqrtMagnitude(xlv * xlv + argv) - xlv);
    }
  }

  // Punch-through: the channel length never falls below the depletion width.
  Dual clfact = 1.0 - xlamda * lvds;
  const double xwbDepletion = xd * SqrtMagnitude(p.tPb);
  const double xld = leff - xwbDepletion;
  const double xwb = nsub == 0.0 ? 0.25e-6 : xwbDepletion;
  if (clfact.v * leff < xwb) {
    const Dual xleff = xwb / (1.0 + (xlamda * lvds * leff - xld) / xwb);
    clfact = xleff / leff;
  }
  const Dual beta1 = p.beta * ufact / clfact;

  if (lvds.v > 1e-10) {
    if (lvgs.v > von.v) {
      const bool saturated = lvds.v > vdsat.v;
      const Dual vx = saturated ? vdsat : lvds;
      const Dual bx = saturated ? bodys : barg * barg * barg - sarg * sarg * sarg;
      d.header.region = saturated ? 1 : 6;
      store(vdsat);
      return StoreChannelCurrent(d, beta1 * ((lvgs - vbin - eta * vx / 2.0) * vx - gamasd * bx / 1.5));
    }
    store(vdsat);
    if (vdsat.v <= 0.0) return cutOff(0.0);
    // Below von: the current at von times the subthreshold exponential.
    const bool saturated = lvds.v > vdsat.v;
    const Dual vdson = saturated ? vdsat : lvds;
    const Dual body = saturated ? bodys : barg * barg * barg - sarg * sarg * sarg;
    const Dual cdson = beta1 * ((von - vbin - eta * vdson * 0.5) * vdson - gamasd * body / 1.5);
    d.header.region = 7;
    return StoreChannelCurrent(d, cdson * LimitedExp(argg * (lvgs - von)));
  }
  // At vds = 0 the channel carries no current; its conductance is the linear region's.
  store(vdsat);
  if (lvgs.v > von.v) return cutOff(beta1.v * (lvgs.v - vbin.v - gamasd.v * sarg.v));
  if (subthreshold)
    return cutOff(beta1.v * (von.v - vbin.v - gamasd.v * sarg.v) * LimitedExp(argg.v * (lvgs.v - von.v)).v);
  return cutOff(0.0);
}

}  // namespace qv
