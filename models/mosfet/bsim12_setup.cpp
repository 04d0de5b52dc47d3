// The BSIM1 and BSIM2 instances before each run: the model defaults the load assumes
// (TOX, IS, JS), the series conductances of the resistance parameters, the effective
// sizes, the junctions at the device temperature (saturation currents, critical voltages,
// zero-bias capacitances), the overlap and oxide capacitances and the size-dependent
// parameters P = P0 + PL / Leff + PW / Weff (lengths in um). The model's working values are
// read, never changed in place (only the derived slots are written), so repeated updates
// of one model give the same values for all its instances.
#include <algorithm>
#include <cmath>

#include "devices/bsim12_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim12.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_junction_temperature.h"
#include "models/temperature_update.h"

namespace qv {

namespace {

// Prepares BSIM1 (level 4) and BSIM2 (level 5) transistors for evaluation at one run temperature.
// SetUpBsim12Instances walks the devices and hands each to SetUpInstance, which fills the device
// and its record in a fixed order: temperature, junctions, size check, then SizeBsim1 or
// SizeBsim2, whose results ComputeBsim1 and ComputeBsim2 take as their size parameters. The size
// check must pass before anything is divided by the effective length or width. Instances of one
// model share its value array, including the derived slots written here, so each instance computes
// those from the base values again.
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr double kReference = 300.15;

// A slot past the end of the given flags counts as not given.
bool Given(const ModelInstance& m, int slot) {
  return static_cast<std::size_t>(slot) < m.given.size() && m.given[static_cast<std::size_t>(slot)] != 0;
}

// A model resistance as a conductance 1 / max(R, RMIN) (0 for 0).
double SeriesConductance(double r) {
  // Zero means there is no such resistor; the series lambda below relies on this 0 to fall back to
  // the sheet resistance.
  if (r == 0.0 || IsNotGiven(r)) return 0.0;
  return std::min(1.0 / r, Temperatures().g_maxConductance);
}

// P0 + PL / L + PW / W of the three model rows from slot.
double SizeValue(const double* v, int slot, double invL, double invW) {
  // The three slots must stay adjacent: base, length term, width term. With -0.8, 0.1 and 0.2 at L
  // = 2 um and W = 10 um the result is -0.8 + 0.05 + 0.02 = -0.73.
  return v[slot] + v[slot + 1] * invL + v[slot + 2] * invW;
}

void SizeBsim1(const double* v, double invL, double invW, double coxWOverL, Bsim1SizeParams& p) {
  p.vfb = SizeValue(v, kB12Vfb, invL, invW);
  // The floor keeps the square roots of PHI real and nonzero; the bulk-charge factor divides by
  // such a root.
  p.phi = std::max(SizeValue(v, kB12Phi, invL, invW), 0.1);
  p.k1 = SizeValue(v, kB12K1, invL, invW);
  p.k2 = SizeValue(v, kB12K2, invL, invW);
  // A tiny positive value is used instead of 0 because the depletion charge divides by K1 squared.
  if (p.k1 < 0.0) p.k1 = 1e-50;
  if (p.k2 < 0.0) p.k2 = 1e-50;
  p.eta = SizeValue(v, kB1Eta, invL, invW);
  p.x2e = SizeValue(v, kB1X2e, invL, invW);
  p.x3e = SizeValue(v, kB1X3e, invL, invW);
  p.u0 = SizeValue(v, kB1U0, invL, invW);
  p.x2u0 = SizeValue(v, kB1X2u0, invL, invW);
  p.u1 = SizeValue(v, kB1U1, invL, invW);
  p.x2u1 = SizeValue(v, kB1X2u1, invL, invW);
  p.x3u1 = SizeValue(v, kB1X3u1, invL, invW);
  p.n0 = SizeValue(v, kB1N0, invL, invW);
  p.nb = SizeValue(v, kB1Nb, invL, invW);
  p.nd = SizeValue(v, kB1Nd, invL, invW);
  p.beta0 = v[kB1Muz] * coxWOverL;
  p.beta0B = SizeValue(v, kB1X2mz, invL, invW) * coxWOverL;
  p.betaVdd = SizeValue(v, kB1Mus, invL, invW) * coxWOverL;
  p.betaVddB = SizeValue(v, kB1X2ms, invL, invW) * coxWOverL;
  const double d = SizeValue(v, kB1X3ms, invL, invW) * coxWOverL;
  // A negative slope is cut to 0, so beta does not fall as vds rises beyond VDD.
  p.betaVddD = d > 0.0 ? d : 0.0;
}

void SizeBsim2(const double* v, double invL, double invW, double coxWOverL, double coxWL, Bsim2SizeParams& p) {
  p.vfb = SizeValue(v, kB12Vfb, invL, invW);
  p.phi = SizeValue(v, kB12Phi, invL, invW);
  p.k1 = SizeValue(v, kB12K1, invL, invW);
  p.k2 = SizeValue(v, kB12K2, invL, invW);
  p.eta0 = SizeValue(v, kB2Eta0, invL, invW);
  p.etab = SizeValue(v, kB2Etab, invL, invW);
  const double mu0 = v[kB2Mu0];
  const double mu0b = SizeValue(v, kB2Mu0b, invL, invW);
  // For a positive MU0 this keeps the saturation mobility at least 1 % above the low-field one at
  // zero bulk bias.
  const double mus0 = std::max(SizeValue(v, kB2Mus0, invL, invW), 1.01 * mu0);
  double musb = SizeValue(v, kB2Musb, invL, invW);
  const double vbb = v[kB2Vbb];
  const double z = mus0 - mu0 - vbb * mu0b;
  // Keeps MUS from dropping below MU0 at a bulk bias of VBB. With mu0 = 400, mus0 = 500, mu0b = 0
  // and vbb = -5, z is 100; a musb of 30 would take off 150, so it becomes 20 and both mobilities
  // meet at 400.
  if (-(musb * vbb) > z && vbb != 0.0) musb = -z / vbb;
  p.beta0 = mu0 * coxWOverL;
  p.beta0B = mu0b * coxWOverL;
  p.betaS0 = mus0 * coxWOverL;
  p.betaSB = musb * coxWOverL;
  // Not scaled by Cox W / L like its neighbours, because these terms multiply vds / vdsat inside
  // the hyperbolic tangent.
  p.mu20 = SizeValue(v, kB2Mu20, invL, invW);
  p.mu2B = SizeValue(v, kB2Mu2b, invL, invW);
  p.mu2G = SizeValue(v, kB2Mu2g, invL, invW);
  p.beta30 = SizeValue(v, kB2Mu30, invL, invW) * coxWOverL;
  p.beta3B = SizeValue(v, kB2Mu3b, invL, invW) * coxWOverL;
  p.beta3G = SizeValue(v, kB2Mu3g, invL, invW) * coxWOverL;
  p.beta40 = SizeValue(v, kB2Mu40, invL, invW) * coxWOverL;
  p.beta4B = SizeValue(v, kB2Mu4b, invL, invW) * coxWOverL;
  p.beta4G = SizeValue(v, kB2Mu4g, invL, invW) * coxWOverL;
  p.ua0 = SizeValue(v, kB2Ua0, invL, invW);
  p.uab = SizeValue(v, kB2Uab, invL, invW);
  p.ub0 = SizeValue(v, kB2Ub0, invL, invW);
  p.ubb = SizeValue(v, kB2Ubb, invL, invW);
  p.u10 = SizeValue(v, kB2U10, invL, invW);
  p.u1b = SizeValue(v, kB2U1b, invL, invW);
  p.u1d = SizeValue(v, kB2U1d, invL, invW);
  // ComputeBsim2 treats exactly 0 as having no subthreshold slope, so negative values fall into
  // that case.
  p.n0 = std::max(SizeValue(v, kB2N0, invL, invW), 0.0);
  p.nb = SizeValue(v, kB2Nb, invL, invW);
  p.nd = SizeValue(v, kB2Nd, invL, invW);
  p.vof0 = SizeValue(v, kB2Vof0, invL, invW);
  p.vofb = SizeValue(v, kB2Vofb, invL, invW);
  p.vofd = SizeValue(v, kB2Vofd, invL, invW);
  p.ai0 = SizeValue(v, kB2Ai0, invL, invW);
  p.aib = SizeValue(v, kB2Aib, invL, invW);
  p.bi0 = SizeValue(v, kB2Bi0, invL, invW);
  p.bib = SizeValue(v, kB2Bib, invL, invW);
  p.vghigh = SizeValue(v, kB2Vghigh, invL, invW);
  p.vglow = SizeValue(v, kB2Vglow, invL, invW);
  p.coxWL = coxWL;
  p.coxWLThird = coxWL / 3.0;
  p.coxWLTwoThirds = 2.0 * coxWL / 3.0;
  // The slope by vbs of the drain-dependent mobility amplitude, matching kBeta1 in the BSIM2 bulk
  // terms.
  p.betaSlopeTerm = p.betaSB - p.beta0B - v[kB2Vdd] * (p.beta3B - v[kB2Vdd] * p.beta4B);
}

// One instance; 15055 after a reported size error.
MessageId SetUpInstance(Mosfet& d, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  Bsim12Record& r = *d.bsim12;
  const bool bsim1 = d.level == 4;
  const bool pmos = model.type == kModelBsim1P || model.type == kModelBsim2P;
  v[Bsim12PolaritySlot(d.level)] = pmos ? -1.0 : 1.0;

  // Model defaults of the load (the table's own defaults stand otherwise).
  const double tox = Given(model, kB12Tox) && v[kB12Tox] != 0.0 ? v[kB12Tox] : 0.03;
  // The negated comparison also catches NaN. The fallback stays in a local, so the model keeps its
  // own value.
  const double is = IsNotGiven(v[kB12Is]) || !(v[kB12Is] > 0.0) ? 1e-15 : v[kB12Is];
  const double js = IsNotGiven(v[kB12Js]) || !(v[kB12Js] > 0.0) ? 1e-4 : v[kB12Js];

  const double m = d.m;
  const double w = d.w * m, ad = d.ad * m, as = d.as * m, pd = d.pd * m, ps = d.ps * m;
  // The multiplier is already in w, so the width correction carries it too: 10 um with DW = 0.5
  // and M = 2 gives 20 - 2 = 18 um.
  d.effectiveWidth = w - 2e-6 * v[kB12Dw] * m;
  d.effectiveLength = d.l - 2e-6 * v[kB12Dl];

  double deviceTemperature = runTemperature;
  DeviceTemperatureDelta(model, kB12TMeasured, runTemperature, &deviceTemperature);
  v[Bsim12TemperatureSlot(d.level)] = deviceTemperature;
  const double tnom = v[kB12TMeasured] + 273.15, t = deviceTemperature + 273.15;
  const double vtnom = kBoltzmannOverCharge * tnom, vt = kBoltzmannOverCharge * t;
  r.vt = vt;
  d.junctionNVt = v[kB12N] * vt;
  // Ratio of the saturation currents at device and nominal temperature, 1 when they are equal; the
  // clamp keeps the exponential finite and above zero.
  const double f = std::exp(std::clamp(SiliconBandGap(tnom) / vtnom - SiliconBandGap(t) / vt, -350.0, 350.0));
  const double ist = is * f, jst = js * f;
  const double pb = std::max(v[kB12Pb], 0.1), pbsw = std::max(v[kB12Pbsw], 0.1);
  const double pbfact1 = MosfetPbFactor(tnom), pbfact = MosfetPbFactor(t);
  const double fact1 = tnom / kReference, fact2 = t / kReference;
  const CapAdjust bottom = JunctionCapAdjust(pb, v[kB12Mj], tnom, t, pbfact1, pbfact, fact1, fact2);
  const CapAdjust side = JunctionCapAdjust(pbsw, v[kB12Mjsw], tnom, t, pbfact1, pbfact, fact1, fact2);
  r.tPb = bottom.potential;
  r.tPbsw = side.potential;
  const double bottomFactor = bottom.before * bottom.after;
  const double cbd = v[kB12Cbd] * bottomFactor, cbs = v[kB12Cbs] * bottomFactor;
  const double cj = v[kB12Cj] * bottomFactor, cjsw = v[kB12Cjsw] * side.before * side.after;

  // One zero area is enough to put both junctions on IS instead of JS times area.
  if (jst == 0.0 || ad == 0.0 || as == 0.0) {
    // With vt = 0.02585 V and ist = 1e-15 A this gives about 0.79 V.
    d.vcritSource = d.vcritDrain = vt * std::log(vt / (std::sqrt(2.0) * ist));
    d.drainSatCurrent = d.sourceSatCurrent = ist;
  } else {
    d.vcritDrain = vt * std::log(vt / (std::sqrt(2.0) * jst * ad));
    d.vcritSource = vt * std::log(vt / (std::sqrt(2.0) * jst * as));
    const double jssw = v[kB12Jssw];
    d.drainSatCurrent = ad * jst + (jssw != 0.0 ? jssw * pd : 0.0);
    d.sourceSatCurrent = as * jst + (jssw != 0.0 ? jssw * ps : 0.0);
  }
  // Slope of the diode law at zero bias, Isat / (N Vt).
  r.sourceReverseConductance = d.sourceSatCurrent / d.junctionNVt;
  r.drainReverseConductance = d.drainSatCurrent / d.junctionNVt;
  // A nonzero total capacitance takes precedence over the per-area one; the sidewall part is kept
  // separately either way.
  d.czbd = cbd != 0.0 ? cbd : cj * ad;
  d.czbdsw = cjsw * pd;
  d.czbs = cbs != 0.0 ? cbs : cj * as;
  d.czbssw = cjsw * ps;
  // Derivative at zero bias of Cz (1 - V / PB)^-MJ, bottom and sidewall added.
  auto capSlope = [&](double cz, double czsw) { return v[kB12Mj] * cz / r.tPb + v[kB12Mjsw] * czsw / r.tPbsw; };
  r.sourceCapSlope = capSlope(d.czbs, d.czbssw);
  r.drainCapSlope = capSlope(d.czbd, d.czbdsw);
  d.gateSourceOverlapCap = v[kB12Cgso] * d.effectiveWidth;
  d.gateDrainOverlapCap = v[kB12Cgdo] * d.effectiveWidth;
  d.gateBulkOverlapCap = v[kB12Cgbo] * d.effectiveLength;
  // TOX is in um and 1e-4 turns it into cm; the default 0.03 gives about 1.15e-7 F/cm^2.
  r.cox = 3.453e-13 / (tox * 1e-4);  // F/cm^2

  // A failure returns here, before the divisions below. The inner r hides the record only within
  // this statement.
  if (MessageId r = CheckMosfetSizes(d.header, d.effectiveWidth, d.effectiveLength)) return r;

  // Dividing by the multiplier gives the size formulas the width of a single device, 9 um in the
  // example above.
  const double leffMicron = d.effectiveLength * 1e6, weffMicron = d.effectiveWidth / m * 1e6;
  r.leffMicron = leffMicron;
  r.wlCox = r.cox * d.effectiveLength * d.effectiveWidth * 1e4;
  r.subthresholdVt = v[kB12N] > 0.0 ? d.junctionNVt / v[kB12N] : d.junctionNVt;
  // The kept bulk terms are matched by bulk bias, not by size or temperature, so without this
  // reset an equal vbs would bring back terms of the previous setup.
  r.bulk1.valid = false;
  r.bulk2.valid = false;
  const double invL = 1.0 / leffMicron, invW = 1.0 / weffMicron;
  const double coxWOverL = r.cox * d.effectiveWidth / d.effectiveLength;
  double vth0 = 0.0;
  if (bsim1) {
    SizeBsim1(v, invL, invW, coxWOverL, r.b1);
    const Bsim1SizeParams& p = r.b1;
    vth0 = p.vfb + p.phi + p.k1 * std::sqrt(p.phi) - p.k2 * p.phi;
  } else {
    SizeBsim2(v, invL, invW, coxWOverL, r.cox * d.effectiveLength * d.effectiveWidth * 1e4, r.b2);
    Bsim2SizeParams& p = r.b2;
    // PHI has no floor in BSIM2, so a small positive root stands in when it is not positive.
    const double s = p.phi > 0.0 ? std::sqrt(p.phi) : 0.001;
    p.sqrtPhi = s;
    p.phiPow15 = s * p.phi;
    vth0 = p.phi + p.k1 * s + p.vfb - p.k2 * p.phi;
    // Doubled from the base slots, not from the earlier result, so repeated setups do not let the
    // limits grow.
    v[kB2Vdd2] = 2.0 * v[kB2Vdd];
    v[kB2Vgg2] = 2.0 * v[kB2Vgg];
    v[kB2Vbb2] = 2.0 * v[kB2Vbb];
    v[kB2Vt] = 8.625e-5 * t;
  }
  d.tVto = vth0;
  d.von = vth0;
  d.vgs1 = d.vbs1 = d.vds1 = d.vbs2 = d.vgs2 = d.vds2 = 0.0;

  // Series conductances (RSH per square), with the multiplier.
  auto series = [&](int slot, double squares) {
    // The explicit resistance wins; otherwise RSH times the squares is used. RSH = 50, 2 squares
    // and M = 3 give 3 / 100 = 0.03 S.
    const double g = SeriesConductance(v[slot]);
    if (g > 0.0) return g * m;
    const double sheet = SeriesConductance(v[kB12Rsh]);
    return squares > 0.0 && sheet > 0.0 ? sheet / squares * m : 0.0;
  };
  d.drainConductance = series(kB12Rd, d.nrd);
  d.sourceConductance = series(kB12Rs, d.nrs);
  d.gateConductance = series(kB12Rg, d.nrg);
  d.bulkConductance = series(kB12Rb, d.nrb);
  return kMsgOk;
}

}  // namespace

double Bsim12ShuntConductance(const double* v) { return SeriesConductance(v[kB12Rds]); }

// Level 4 devices are all set up before level 5, and those without a record are skipped. The first
// error ends the walk, leaving later devices as they were.
MessageId SetUpBsim12Instances(double runTemperature) {
  for (int level : {4, 5})
    for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet))
      if (d->level == level && d->bsim12)
        if (MessageId r = SetUpInstance(*d, runTemperature)) return r;
  return kMsgOk;
}

}  // namespace qv
