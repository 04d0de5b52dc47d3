// Noise of the BSIM3 instances at their operating point. A model that gives NLEV takes
// the NLEV laws of the other MOSFET levels (the channel's thermal noise (8/3) k T |gm| at
// every NLEV); otherwise NOIMOD chooses BSIM3's own: the channel's thermal noise from
// gm + gds + gmbs (1, 3) or from the inversion charge (2, 4), and the flicker noise
// KF |id|^AF / f^EF (1, 4) or the unified oxide-trap model (2, 3). Any other NOIMOD
// value takes the laws of NOIMOD 1. The record holds one device: an instance of M devices
// has M times each channel power and M times each series conductance.
#include <algorithm>
#include <cmath>

#include "devices/bsim3_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim3_constants.h"
#include "models/mosfet/mosfet_noise.h"
#include "solver/noise_sources.h"

namespace qv {

namespace {

constexpr double kLogFloor = 1e-38;   // the floor of logarithms' arguments and of |id|
constexpr double kTrapDensity = 2e14;  // N*, the trap density offset of the unified model
constexpr double kNoiseBoltzmann = 8.62e-5;

// The oxide-trap flicker power of the conducting channel (the unified model's strong
// inversion part): the number fluctuation along the channel and the part of the
// velocity-saturated region near the drain.
double OxideTrapNoise(const Bsim3Record& r, const double* v, double vds, double id, double kelvin, double f) {
  const double a = v[kB3Noia], b = v[kB3Noib], c = v[kB3Noic];
  const double esat = 2.0 * r.vsattemp / r.ueff;
  const double clm = ((vds - r.vdseff) / r.litl + v[kB3Em]) / esat;
  const double delClm = r.litl * std::log(std::max(clm, kLogFloor));
  const double fEf = std::pow(f, v[kB3Ef]);
  const double q = kBsim3NoiseCharge;
  const double n0 = r.cox * r.vgsteff / q;
  const double nl = r.cox * r.vgsteff * (1.0 - r.abovVgst2Vtm * r.vdseff) / q;
  const double number = a * std::log(std::max((n0 + kTrapDensity) / (nl + kTrapDensity), kLogFloor)) +
                        b * (n0 - nl) + c * 0.5 * (n0 * n0 - nl * nl);
  const double leff2 = r.leff * r.leff;
  const double channel =
      q * q * kNoiseBoltzmann * id * kelvin * r.ueff / (1e8 * fEf * r.abulk * r.cox * leff2) * number;
  const double nlt = nl + kTrapDensity;
  const double saturated = kNoiseBoltzmann * kelvin * id * id / (1e8 * fEf * leff2 * r.weff) * delClm *
                           (a + b * nl + c * nl * nl) / (nlt * nlt);
  return channel + saturated;
}

// The channel's flicker power of one device by NOIMOD.
double Flicker(const Mosfet& d, const Bsim3Record& r, const double* v, int noimod, double kelvin, double f) {
  const double id = std::fabs(d.cd);
  if (noimod == 2 || noimod == 3) {
    const double ssi = OxideTrapNoise(r, v, std::fabs(d.vds), id, kelvin, f);
    const double swi = v[kB3Noia] * kNoiseBoltzmann * kelvin /
                       (r.weff * r.leff * std::pow(f, v[kB3Ef]) * 4e36) * id * id;
    const double sum = ssi + swi;
    return sum > 0.0 ? ssi * swi / sum : 0.0;
  }
  return v[kB3Kf] * std::pow(std::max(id, kLogFloor), v[kB3Af]) / (std::pow(f, v[kB3Ef]) * r.cox * r.leff * r.leff);
}

// The channel's thermal power of one device by NOIMOD.
double Thermal(const Mosfet& d, const Bsim3Record& r, int noimod, double kelvin) {
  if (noimod == 2 || noimod == 4) {
    const double mobileCharge = std::fabs(r.ueff) * std::fabs(r.qinv);
    return kFourBoltzmann * kelvin * mobileCharge / (r.leff * r.leff + mobileCharge * r.rds);
  }
  return kFourBoltzmann * kelvin * (2.0 / 3.0) * std::fabs(d.gm + d.gds + d.gmbs);
}

}  // namespace

void AddBsim3NoiseSources(const Mosfet& d, double f) {
  const Bsim3Record& r = *d.bsim3;
  const double* v = d.header.model->working.values.data();
  const double m = r.m, kelvin = v[kB3DeviceTemperature] + kKelvinOffset;
  const bool nlevGiven = !IsNotGiven(v[kB3Nlev]);
  // The series resistances: drain, source, gate, bulk (the NLEV order is drain, gate,
  // source, bulk).
  AddNoiseSource(ThermalNoise(m * d.drainConductance, kelvin), d.drainNode, d.drainPrimeNode);
  if (nlevGiven) AddNoiseSource(ThermalNoise(m * d.gateConductance, kelvin), d.gateNode, d.gatePrimeNode);
  AddNoiseSource(ThermalNoise(m * d.sourceConductance, kelvin), d.sourceNode, d.sourcePrimeNode);
  if (!nlevGiven) AddNoiseSource(ThermalNoise(m * d.gateConductance, kelvin), d.gateNode, d.gatePrimeNode);
  AddNoiseSource(ThermalNoise(m * d.bulkConductance, kelvin), d.bulkNode, d.bulkPrimeNode);
  double power = 0.0;
  if (nlevGiven) {
    int nlev = static_cast<int>(std::trunc(v[kB3Nlev]));
    if (nlev < 0 || nlev > 3) nlev = 2;
    power = NlevFlickerNoise(nlev, v[kB3Kf], v[kB3Af], r.cox, r.weff, r.leff, d.cd, d.gm, f) +
            kEightThirdsBoltzmann * kelvin * std::fabs(d.gm);
  } else {
    const int noimod = static_cast<int>(std::trunc(v[kB3Noimod]));
    power = Flicker(d, r, v, noimod, kelvin, f) + Thermal(d, r, noimod, kelvin);
  }
  AddNoiseSource(std::sqrt(m * power), d.drainPrimeNode, d.sourcePrimeNode);
}

}  // namespace qv
