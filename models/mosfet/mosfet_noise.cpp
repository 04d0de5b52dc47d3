// Noise of the level 1-3 MOSFETs, by the noise equation selector NLEV (2 when not given):
// the thermal noise of the four series conductances, the channel's thermal noise
// (8/3) k T |gm| (NLEV 3: the form that follows the drain voltage below saturation, with
// GDSNOI) and flicker noise K P / f^e, whose area, numerator and exponent NLEV chooses.
#include "models/mosfet/mosfet_noise.h"

#include <cmath>
#include <vector>

#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "solver/noise_sources.h"

namespace qv {

namespace {

constexpr int kMNlev = 52, kMGdsnoi = 53;
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;

// The channel's thermal noise power.
double ChannelThermal(const Mosfet& d, int nlev, double gdsnoi, double kelvin) {
  if (nlev != 3) return kEightThirdsBoltzmann * kelvin * std::fabs(d.gm);
  const double a = std::fabs(d.vds) <= std::fabs(d.vdsat) && d.vdsat != 0.0 ? 1.0 - std::fabs(d.vds / d.vdsat) : 0.0;
  return (1.0 + a + a * a) / (1.0 + a) * std::fabs((d.vgs - d.von) * d.p.beta) * kEightThirdsBoltzmann * kelvin *
         gdsnoi;
}

// Flicker power K P / f^e.
double ChannelFlicker(const Mosfet& d, int nlev, double kf, double af, double cox, double f) {
  const double area = nlev == 0 ? d.effectiveLength * d.effectiveLength : d.effectiveWidth * d.effectiveLength;
  if (kf == 0.0 || cox <= 0.0 || area <= 0.0) return 0.0;
  const bool currentLaw = nlev <= 1;
  const double numerator = currentLaw ? std::pow(std::fabs(d.cd), af) : d.gm * d.gm;
  const double exponent = currentLaw ? 1.0 : af;
  return kf / (cox * area) * numerator / std::pow(f, exponent);
}

MessageId MosfetNoise(double f) {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level < 1 || d->level > 3) continue;  // the BSIM families bring their own noise
    const std::vector<double>& v = d->header.model->working.values;
    // NLEV outside 0..3 keeps the default law.
    int nlev = IsNotGiven(v[kMNlev]) ? 2 : static_cast<int>(std::trunc(v[kMNlev]));
    if (nlev < 0 || nlev > 3) nlev = 2;
    const double kelvin = d->p.vt / kBoltzmannOverCharge;
    AddNoiseSource(ThermalNoise(d->drainConductance, kelvin), d->drainNode, d->drainPrimeNode);
    AddNoiseSource(ThermalNoise(d->gateConductance, kelvin), d->gateNode, d->gatePrimeNode);
    AddNoiseSource(ThermalNoise(d->sourceConductance, kelvin), d->sourceNode, d->sourcePrimeNode);
    AddNoiseSource(ThermalNoise(d->bulkConductance, kelvin), d->bulkNode, d->bulkPrimeNode);
    const double power = ChannelFlicker(*d, nlev, v[kMKf], v[kMAf], v[kMCox], f) +
                         ChannelThermal(*d, nlev, v[kMGdsnoi], kelvin);
    AddNoiseSource(std::sqrt(power), d->drainPrimeNode, d->sourcePrimeNode);
  }
  return kMsgOk;
}

}  // namespace

void InstallMosfetNoise() { RegisterNoiseRoutine(NoiseStep::Mosfets, MosfetNoise); }

}  // namespace qv
