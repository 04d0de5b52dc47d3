// The instance temperature set-up of the MOSFETs of levels 1 to 3: threshold, surface
// potential, transconductance and mobility at the device temperature, the bulk junctions'
// saturation currents, critical voltages and depletion coefficients, the effective sizes,
// the overlap and oxide capacitances and the series conductances.
#include <algorithm>
#include <cmath>

#include "core/analysis_kind.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/mosfet_junction_temperature.h"
#include "models/mosfet/mosfet_level123.h"
#include "models/temperature_update.h"

namespace qv {

namespace {

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr double kReference = 300.15;
// Band gap in electronvolts at t kelvin. It shrinks as the device warms: at 300.15 K it is 1.16 -
// 63.24 / 1408.15, about 1.115.
double BandGap(double t) { return 1.16 - 0.000702 * t * t / (t + 1108.0); }

// A square root of a temperature-adjusted potential: 0.001 for a value that is not
// positive (the model preparation records the warning for the model).
double PotentialSqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.001; }

// The bottom and sidewall junction coefficients f2, f3, f4 of one junction.
void JunctionCoefficients(double cz, double czsw, double mj, double mjsw, double fc, double pb, double depCap,
                          double* f2, double* f3, double* f4) {
  // The logarithms below need arg above 0, so FC has to stay under 1, and the divisions by 1 - mj
  // and 1 - mjsw need gradings other than 1.
  const double arg = 1.0 - fc;
  const double sarg = std::exp(std::clamp(-mj * std::log(arg), -350.0, 350.0));
  const double sargsw = std::exp(std::clamp(-mjsw * std::log(arg), -350.0, 350.0));
  *f2 = (cz * sarg * (1.0 - fc * (1.0 + mj)) + czsw * sargsw * (1.0 - fc * (1.0 + mjsw))) / arg;
  *f3 = (cz * mj * sarg + czsw * mjsw * sargsw) / (arg * pb);
  *f4 = cz * pb * (1.0 - arg * sarg) / (1.0 - mj) + czsw * pb * (1.0 - arg * sargsw) / (1.0 - mjsw) -
        *f3 * depCap * depCap / 2.0 - depCap * *f2;
}

void SetUpInstanceTemperature(Mosfet& d, double runTemperature) {
  ModelInstance& model = *d.header.model;
  double* v = model.working.values.data();
  double deviceTemperature = runTemperature;
  // The run temperature is the starting value; the call gets its address and can replace it with
  // the device's own. Both are in Celsius until 273.15 is added below.
  DeviceTemperatureDelta(model, kMTMeasured, runTemperature, &deviceTemperature);
  const double pol = v[kMPolarity];
  const double tnom = v[kMTMeasured] + 273.15, t = deviceTemperature + 273.15;
  const double fact1 = tnom / kReference, fact2 = t / kReference;
  const double vtnom = tnom * kBoltzmannOverCharge, vt = t * kBoltzmannOverCharge;
  const double egfet1 = BandGap(tnom), egfet = BandGap(t);
  const double pbfact1 = MosfetPbFactor(tnom), pbfact = MosfetPbFactor(t);
  const double ratio = t / tnom;
  Level123Params& p = d.p;
  // Mobility falls with the power 1.5 of the temperature ratio: a ratio of 1.21 divides KP and UO
  // by 1.21 * 1.1 = 1.331.
  p.tKp = v[kMKp] / (ratio * std::sqrt(ratio));
  p.tUo = v[kMUo] / (ratio * std::sqrt(ratio));
  const double phi = v[kMPhi], gamma = v[kMGamma];
  // The potential is first taken back from Tnom to 300.15 K and then forward to t, so t equal to
  // Tnom gives PHI back unchanged.
  p.tPhi = fact2 * (phi - pbfact1) / fact1 + pbfact;
  // The threshold without its body term. At Tnom, with VTO 0.7, GAMMA 0.5 and PHI 0.64 for an
  // n-channel device, it is 0.7 - 0.4 = 0.3, and adding the body term again makes tVto 0.7.
  p.tVbi = v[kMVto] - pol * gamma * PotentialSqrt(phi) + 0.5 * (pol * (p.tPhi - phi) + egfet1 - egfet);
  d.tVto = p.tVbi + pol * gamma * PotentialSqrt(p.tPhi);
  p.vt = vt;
  d.junctionNVt = v[kMN] * vt;
  const double f = std::exp(std::clamp(egfet1 / vtnom - egfet / vt, -350.0, 350.0));
  const double ist = v[kMIs] * f, jst = v[kMJs] * f;

  // The instance's sizes with its multiplier.
  const double m = d.m;
  // Widths, areas and perimeters grow with the multiplier but the length does not, so m parallel
  // devices act as one wide device.
  const double w = d.w * m, ad = d.ad * m, as = d.as * m, pd = d.pd * m, ps = d.ps * m;
  const double pb = v[kMPb];
  const double pbsw = IsNotGiven(v[kMPbsw]) || v[kMPbsw] == 0.0 ? pb : v[kMPbsw];
  const CapAdjust bottom = JunctionCapAdjust(pb, v[kMMj], tnom, t, pbfact1, pbfact, fact1, fact2);
  const CapAdjust side = JunctionCapAdjust(pbsw, v[kMMjsw], tnom, t, pbfact1, pbfact, fact1, fact2);
  p.tPb = bottom.potential;
  const double cbdT = v[kMCbd] * bottom.before * bottom.after, cbsT = v[kMCbs] * bottom.before * bottom.after;
  const double cjT = v[kMCj] * bottom.before * bottom.after, cjswT = v[kMCjsw] * side.before * side.after;
  const double fcPrepared = v[kMFc];
  p.tDepCap = p.tPb * fcPrepared;
  // Area-scaled currents need JS and both areas. If one of the three is 0, both junctions fall
  // back to IS, so a device never mixes the two forms.
  if (jst != 0.0 && ad != 0.0 && as != 0.0) {
    d.vcritDrain = vt * std::log(vt / (std::sqrt(2.0) * jst * ad));
    d.vcritSource = vt * std::log(vt / (std::sqrt(2.0) * jst * as));
    d.drainSatCurrent = jst * ad + (v[kMJssw] != 0.0 ? v[kMJssw] * pd : 0.0);
    d.sourceSatCurrent = jst * as + (v[kMJssw] != 0.0 ? v[kMJssw] * ps : 0.0);
  } else {
    d.vcritDrain = d.vcritSource = vt * std::log(vt / (std::sqrt(2.0) * ist));
    d.drainSatCurrent = d.sourceSatCurrent = ist;
  }
  // A nonzero CBD or CBS replaces the bottom capacitance CJ times area; the sidewall part is added
  // in either case.
  d.czbd = cbdT != 0.0 ? cbdT : cjT * ad;
  d.czbdsw = cjswT * pd;
  d.czbs = cbsT != 0.0 ? cbsT : cjT * as;
  d.czbssw = cjswT * ps;
  JunctionCoefficients(d.czbd, d.czbdsw, v[kMMj], v[kMMjsw], fcPrepared, p.tPb, p.tDepCap, &p.f2d, &p.f3d, &p.f4d);
  JunctionCoefficients(d.czbs, d.czbssw, v[kMMj], v[kMMjsw], fcPrepared, p.tPb, p.tDepCap, &p.f2s, &p.f3s, &p.f4s);

  // WD is taken off once per parallel device: W 10, WD 0.5 and m 2 give 20 - 2 = 18, twice the 9
  // of a single device.
  d.effectiveWidth = w - 2.0 * v[kMWd] * m;
  d.effectiveLength = d.l - 2.0 * v[kMLd];
  d.gateSourceOverlapCap = d.effectiveWidth * v[kMCgso];
  d.gateDrainOverlapCap = d.effectiveWidth * v[kMCgdo];
  d.gateBulkOverlapCap = v[kMCgbo] * d.effectiveLength;
  p.oxideCap = v[kMCox] * d.effectiveLength * d.effectiveWidth;
  p.beta = d.effectiveWidth / d.effectiveLength * p.tKp;

  // Series conductances (the model's are conductances already; RSH a sheet conductance).
  const double gmax = Temperatures().g_maxConductance;
  // The cap is applied before the multiplier. Without a conductance of its own a terminal uses the
  // sheet value: 0.02 S over 2 squares with m 3 gives 0.03 S. A result of 0 means no series
  // resistance.
  auto series = [&](int slot, double squares) {
    double g = v[slot];
    if (g != 0.0) g = std::min(g, gmax);
    if (g > 0.0) return g * m;
    if (squares > 0.0 && v[kMRsh] > 0.0) return v[kMRsh] / squares * m;
    return 0.0;
  };
  d.drainConductance = series(kMRd, d.nrd);
  d.sourceConductance = series(kMRs, d.nrs);
  d.gateConductance = series(kMRg, d.nrg);
  d.bulkConductance = series(kMRb, d.nrb);
  // This changes the model's value, which its instances share; taking the minimum again for the
  // next instance leaves it as it is.
  if (v[kMRds] != 0.0) v[kMRds] = std::min(v[kMRds], gmax);

  d.vgs1 = d.vbs1 = d.vds1 = d.vbs2 = d.vgs2 = d.vds2 = 0.0;
  if (CurrentAnalysis().g_analysisKind != 1)
    p.capgsHalf = p.capgsHalfPrevious = p.capgdHalf = p.capgdHalfPrevious = p.capgbHalf = p.capgbHalfPrevious = 1e-12;
}

}  // namespace

CapAdjust JunctionCapAdjust(double pb, double m, double tnom, double t, double pbfact1, double pbfact, double fact1,
                            double fact2) {
  CapAdjust a;
  // pbo is the potential at 300.15 K. The factor before refers the capacitance to that temperature
  // and after takes it on to t, so their product is 1 when t equals Tnom.
  const double pbo = (pb - pbfact1) / fact1;
  a.before = 1.0 / (1.0 + m * (4e-4 * (tnom - kReference) - (pb - pbo) / pbo));
  a.potential = pbo * fact2 + pbfact;
  a.after = 1.0 + m * (4e-4 * (t - kReference) - (a.potential - pbo) / pbo);
  return a;
}

double MosfetPbFactor(double kelvin) {
  // The large constant cancels the band gap term at 300.15 K, where the logarithm is 0 too, so the
  // shift there is 0 apart from rounding.
  return -2.0 * kBoltzmannOverCharge * kelvin *
         (1.5 * std::log(kelvin / kReference) +
          kCharge * (1.345444239894147e20 - BandGap(kelvin) / (2.0 * kBoltzmann * kelvin)));
}

MessageId SetUpMosfetInstanceTemperatures(double runTemperature) {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet))
    if (IsLevel123(d->level)) SetUpInstanceTemperature(*d, runTemperature);
  return 0;
}

}  // namespace qv
