// Noise of the BSIM4 instances at their operating point. A model that gives NLEV takes the
// NLEV laws of the other MOSFET levels (Cox from TOXE); otherwise the model's own: the
// thermal noise of the source and drain resistances (RDSMOD 0: the diffusion resistances,
// 1: the totals with the bias-dependent parts), of the gate electrode (RGATEMOD 1-3) and of
// the five body resistances (RBODYMOD not 0); the channel's thermal noise from the
// inversion charge (TNOIMOD 0) or from the conductances with the RNOIA/RNOIB partition
// (TNOIMOD 1, which also lowers the source-side or drain-side resistance noise the channel
// noise correlates with); the flicker noise KF |id|^AF / f^EF (FNOIMOD 0) or the unified
// oxide-trap model (FNOIMOD 1); the shot noise of the gate tunnelling currents (IGCMOD,
// IGBMOD). The temperature is the model's device temperature. The
// currents and conductances are all NF fingers' (the unified model's width is W/NF times
// NF); there is no further multiplier.
#include <algorithm>
#include <cmath>

#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "models/mosfet/mosfet_noise.h"
#include "solver/noise_sources.h"

namespace qv {

namespace {

constexpr double kLogFloor = 1e-38;
constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kChargeSquaredBoltzmann = 3.5440838440603305e-61;  // q^2 k of the flicker terms
constexpr double kInverseCharge = 6.241449993689894e18;            // 1/q of the trap densities

// The channel's inversion charge (all fingers') with its bulk-charge correction along the
// channel, up to the drain voltage smoothly bounded by Vgsteff / AbulkCV (so the charge
// stays positive). The bulk-charge factor is the charge model's, Abulk0 x (1 + (CLC /
// Leff)^CLE), whatever the CAPMOD: the current's Abulk would halve the charge's fall with
// vds near the saturation knee.
double InversionCharge(const Bsim4Mosfet& d) {
  const Bsim4NoiseInputs& n = d.noise;
  constexpr double kDelta = 0.02;
  const double vg = n.vgsteff, vds = n.channelVds, vdsat = vg / n.abulkCV;
  const double t0 = vdsat - vds - kDelta, t1 = std::sqrt(t0 * t0 + 4.0 * kDelta * vdsat);
  const double vdseff = vds == 0.0  ? 0.0
                        : t0 >= 0.0 ? vdsat - 0.5 * (t0 + t1)
                                    : vdsat * (1.0 - 2.0 * kDelta / (t1 - t0));
  const double a = n.abulkCV * vdseff, half = vg - 0.5 * a;
  return n.coxeff * d.size.weffCV * d.nf * d.size.leffCV * (half > 0.0 ? half + a * a / (12.0 * half) : 0.0);
}

// The shot noise of a current: sqrt(2 q |i|).
double ShotNoise(double current) { return std::sqrt(kTwoCharge * std::fabs(current)); }

// The oxide-trap flicker power of the conducting channel: the number fluctuation along
// the channel and the part of the velocity-saturated region near the drain.
double OxideTrapNoise(const Bsim4Mosfet& d, const double* v, double vds, double f, double kelvin) {
  const Bsim4NoiseInputs& n = d.noise;
  const Bsim4Size& s = d.size;
  const double leffNoise = s.leff - 2.0 * v[kB4Lintnoi];
  const double leffSq = leffNoise * leffNoise;
  const double esat = 2.0 * s.vsattemp / n.ueff;
  const double em = v[kB4Em];
  const double delClm =
      em <= 0.0 ? 0.0 : s.litl * std::log(std::max(((vds - n.vdseff) / s.litl + em) / esat, kLogFloor));
  const double coxe = v[kB4Coxe];
  const double a = v[kB4Noia], b = v[kB4Noib], c = v[kB4Noic];
  const double n0 = coxe * n.vgsteff * kInverseCharge;
  const double nl = coxe * n.vgsteff * (1.0 - n.abulk / n.vgst2Vtm * n.vdseff) * kInverseCharge;
  const double fEf = std::pow(f, v[kB4Ef]);
  const double cd = std::fabs(d.cd);
  const double number = a * std::log(std::max((n0 + n.nstar) / (nl + n.nstar), kLogFloor)) + b * (n0 - nl) +
                        c * 0.5 * (n0 * n0 - nl * nl);
  const double channel =
      kChargeSquaredBoltzmann * kelvin * cd * n.ueff / (1e10 * fEf * n.abulk * coxe * leffSq) * number;
  const double nlt = nl + n.nstar;
  const double saturated = kBoltzmann * kelvin * cd * cd * delClm * (a + b * nl + c * nl * nl) /
                           (1e10 * fEf * leffSq * s.weff * d.nf * nlt * nlt);
  return channel + saturated;
}

// The channel's flicker power by FNOIMOD (0 the current law; 1, and any other value, the
// unified model).
double Flicker(const Bsim4Mosfet& d, const double* v, double f, double kelvin) {
  const Bsim4NoiseInputs& n = d.noise;
  const double fEf = std::pow(f, v[kB4Ef]);
  if (static_cast<int>(v[kB4Fnoimod]) == 0) {
    const double leff = d.size.leff;
    return v[kB4Kf] * std::pow(std::max(std::fabs(d.cd), kLogFloor), v[kB4Af]) / (fEf * v[kB4Coxe] * leff * leff);
  }
  const double ssi = OxideTrapNoise(d, v, std::fabs(d.present.vds), f, kelvin);
  const double swi = v[kB4Noia] * kBoltzmann * kelvin * d.cd * d.cd /
                     (d.size.weff * d.nf * d.size.leff * fEf * 1e10 * n.nstar * n.nstar);
  const double sum = ssi + swi;
  return sum > 0.0 ? ssi * swi / sum : 0.0;
}

// The sources of the NLEV laws: the source and drain resistances, the gate electrode's,
// then the channel's thermal and flicker noise together.
void AddNlevSources(const Bsim4Mosfet& d, const double* v, double f, double kelvin) {
  AddNoiseSource(ThermalNoise(d.drainConductance, kelvin), d.drainNode, d.drainNodePrime);
  if (d.rgateMod == 1 || d.rgateMod == 2)
    AddNoiseSource(ThermalNoise(d.size.grgeltd, kelvin), d.gateNode, d.gateNodePrime);
  AddNoiseSource(ThermalNoise(d.sourceConductance, kelvin), d.sourceNode, d.sourceNodePrime);
  NlevInputs in{};
  in.nlev = v[kB4Nlev];
  in.gdsnoi = v[kB4Gdsnoi];
  in.kf = v[kB4Kf];
  in.af = v[kB4Af];
  in.cox = kOxidePermittivity / v[kB4Toxe];
  in.kelvin = kelvin;
  in.gm = d.gm;
  in.id = d.cd;
  in.vds = d.present.vds;
  in.vdsat = d.vdsat;
  in.vgs = d.present.vgs;
  in.von = d.von;
  in.beta = d.noise.beta;
  in.leff = d.size.leff;
  in.weff = d.size.weff;
  in.drainVoltageForm = true;
  const int nlev = NlevNoiseLevel(in.nlev);
  const double power = NlevFlickerNoise(nlev, in.kf, in.af, in.cox, in.weff, in.leff, in.id, in.gm, f) +
                       NlevChannelThermal(in, nlev);
  AddNoiseSource(std::sqrt(power), d.drainNodePrime, d.sourceNodePrime);
}

}  // namespace

void AddBsim4NoiseSources(const Bsim4Mosfet& d, double f) {
  const double* v = d.header.model->working.values.data();
  const double kelvin = v[kB4DeviceTemperature] + kKelvinOffset;
  if (!IsNotGiven(v[kB4Nlev])) {
    AddNlevSources(d, v, f, kelvin);
    return;
  }
  const Bsim4NoiseInputs& n = d.noise;
  const int tnoimod = static_cast<int>(v[kB4Tnoimod]);
  const bool rdsMod = v[kB4Rdsmod] != 0.0;
  double gdpr = rdsMod ? n.gdtot : d.drainConductance;
  double gspr = rdsMod ? n.gstot : d.sourceConductance;
  const double rds = !rdsMod && n.rds > 0.0 ? n.rds : 0.0;
  double npartBeta = 0.0, npartTheta = 0.0;
  if (tnoimod == 1) {
    // The channel noise's partition between the channel and the induced gate noise; the
    // resistance on the side it correlates with is seen through it.
    const double ratio = n.vgsteff / n.esatL;
    const double t5 = ratio * ratio;
    npartBeta = v[kB4Rnoia] * (1.0 + t5 * v[kB4Tnoia] * d.size.leff);
    npartTheta = v[kB4Rnoib] * (1.0 + t5 * v[kB4Tnoib] * d.size.leff);
    const double theta2 = npartTheta * npartTheta;
    if (d.mode >= 0)
      gspr = gspr / (1.0 + theta2 * gspr / n.idovVds);
    else
      gdpr = gdpr / (1.0 + theta2 * gdpr / n.idovVds);
  }
  AddNoiseSource(ThermalNoise(gdpr, kelvin), d.drainNode, d.drainNodePrime);
  AddNoiseSource(ThermalNoise(gspr, kelvin), d.sourceNode, d.sourceNodePrime);
  if (d.rgateMod == 1 || d.rgateMod == 2)
    AddNoiseSource(ThermalNoise(d.size.grgeltd, kelvin), d.gateNode, d.gateNodePrime);
  else if (d.rgateMod == 3)
    AddNoiseSource(ThermalNoise(d.size.grgeltd, kelvin), d.gateNodeMid, d.gateNode);
  if (d.rbodyMod != 0) {
    const Bsim4Size& s = d.size;
    AddNoiseSource(ThermalNoise(s.grbps, kelvin), d.bulkNodePrime, d.sourceBulkNode);
    AddNoiseSource(ThermalNoise(s.grbpd, kelvin), d.bulkNodePrime, d.drainBulkNode);
    AddNoiseSource(ThermalNoise(s.grbpb, kelvin), d.bulkNodePrime, d.bulkNode);
    AddNoiseSource(ThermalNoise(s.grbsb, kelvin), d.bulkNode, d.sourceBulkNode);
    AddNoiseSource(ThermalNoise(s.grbdb, kelvin), d.bulkNode, d.drainBulkNode);
  }
  if (tnoimod == 0) {
    const double charge = n.ueff * std::fabs(InversionCharge(d));
    const double leff = d.size.leff;
    AddNoiseSource(ThermalNoise(v[kB4Ntnoi] * charge / (leff * leff + charge * rds), kelvin), d.drainNodePrime,
                   d.sourceNodePrime);
  } else if (tnoimod == 1) {
    const double gSum = d.gm + d.gmbs + d.gds;
    const double partitioned = npartBeta * (d.gm + d.gmbs) + d.gds;
    const double power = (partitioned * partitioned - npartTheta * npartTheta * gSum * gSum) / n.idovVds;
    AddNoiseSource(ThermalNoise(power, kelvin), d.drainNodePrime, d.sourceNodePrime);
  }
  const double flicker = Flicker(d, v, f, kelvin);
  AddNoiseSource(flicker > 0.0 ? std::sqrt(flicker) : 0.0, d.drainNodePrime, d.sourceNodePrime);
  // The gate tunnelling currents' shot noise, each branch where it flows: into the source
  // (overlap plus the channel part at the instance's source, whichever way the channel
  // runs), into the drain, and into the bulk.
  if (v[kB4Igcmod] != 0.0 || v[kB4Igbmod] != 0.0) {
    AddNoiseSource(ShotNoise(d.tunnelSource[0]), d.gateNodePrime, d.sourceNodePrime);
    AddNoiseSource(ShotNoise(d.tunnelDrain[0]), d.gateNodePrime, d.drainNodePrime);
    AddNoiseSource(ShotNoise(d.tunnelBulk[0]), d.bulkNodePrime, d.gateNodePrime);
  }
}

}  // namespace qv
