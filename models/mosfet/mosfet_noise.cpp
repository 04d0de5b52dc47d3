// Noise of the MOSFETs of levels 1 to 5 and of EKV. The NLEV noise (the selector NLEV, 2
// when not given): the thermal noise of the four series conductances, the channel's
// thermal noise (8/3) k T |gm| (NLEV 3, for levels 1-3 and EKV: the form that follows the
// drain voltage below saturation, with GDSNOI) and flicker noise K P / f^e, whose area,
// numerator and exponent NLEV chooses. An EKV model that gives NLEVEL has noise of its own:
// the channel noise of its forward and reverse normalized currents and its flicker form.
// BSIM3 and BSIM4 instances take their own sources, in their place in the list.
#include "models/mosfet/mosfet_noise.h"

#include <cmath>
#include <vector>

#include "devices/bsim12_records.h"
#include "devices/bsim4_records.h"
#include "devices/ekv_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/mosfet/bsim3.h"
#include "solver/noise_sources.h"

namespace qv {

// NLEV outside 0..3 (or not given) keeps the default law 2.
int NlevNoiseLevel(double value) {
  const int nlev = IsNotGiven(value) ? 2 : static_cast<int>(std::trunc(value));
  return nlev < 0 || nlev > 3 ? 2 : nlev;
}

// The channel's thermal noise power.
double NlevChannelThermal(const NlevInputs& in, int nlev) {
  if (nlev != 3 || !in.drainVoltageForm) return kEightThirdsBoltzmann * in.kelvin * std::fabs(in.gm);
  const double a =
      std::fabs(in.vds) <= std::fabs(in.vdsat) && in.vdsat != 0.0 ? 1.0 - std::fabs(in.vds / in.vdsat) : 0.0;
  return (1.0 + a + a * a) / (1.0 + a) * std::fabs((in.vgs - in.von) * in.beta) * kEightThirdsBoltzmann *
         in.kelvin * in.gdsnoi;
}

namespace {

constexpr int kMNlev = 52, kMGdsnoi = 53;
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
constexpr double kFourBoltzmann = 4.0 * 1.3806226e-23;

// Flicker power K P / f^e.
double ChannelFlicker(const NlevInputs& in, int nlev, double f) {
  return NlevFlickerNoise(nlev, in.kf, in.af, in.cox, in.weff, in.leff, in.id, in.gm, f);
}

void AddSeriesNoise(double kelvin, double gD, double gG, double gS, double gB, int d, int dp, int g, int gp, int s,
                    int sp, int b, int bp) {
  AddNoiseSource(ThermalNoise(gD, kelvin), d, dp);
  AddNoiseSource(ThermalNoise(gG, kelvin), g, gp);
  AddNoiseSource(ThermalNoise(gS, kelvin), s, sp);
  AddNoiseSource(ThermalNoise(gB, kelvin), b, bp);
}

NlevInputs MosfetInputs(const Mosfet& d) {
  const std::vector<double>& v = d.header.model->working.values;
  NlevInputs in{};
  if (d.level == 4 || d.level == 5) {
    const bool bsim1 = d.level == 4;
    in.nlev = v[bsim1 ? int{kB1Nlev} : int{kB2Nlev}];
    in.gdsnoi = v[bsim1 ? int{kB1Gdsnoi} : int{kB2Gdsnoi}];
    in.kf = v[kB12Kf];
    in.af = v[kB12Af];
    in.cox = d.bsim12->cox * 1e4;  // F/cm^2 to F/m^2
    in.kelvin = d.bsim12->vt / kBoltzmannOverCharge;
    in.drainVoltageForm = false;
  } else {
    in.nlev = v[kMNlev];
    in.gdsnoi = v[kMGdsnoi];
    in.kf = v[kMKf];
    in.af = v[kMAf];
    in.cox = v[kMCox];
    in.kelvin = d.p.vt / kBoltzmannOverCharge;
    in.beta = d.p.beta;
    in.drainVoltageForm = true;
  }
  in.gm = d.gm;
  in.id = d.cd;
  in.vds = d.vds;
  in.vdsat = d.vdsat;
  in.vgs = d.vgs;
  in.von = d.von;
  in.leff = d.effectiveLength;
  in.weff = d.effectiveWidth;
  return in;
}

MessageId MosfetNoise(double f) {
  for (Mosfet* d : Devices<Mosfet>(DeviceKind::Mosfet)) {
    if (d->level == kBsim3Level && d->bsim3) {
      AddBsim3NoiseSources(*d, f);
      continue;
    }
    if (d->level < 1 || d->level > 5 || (d->level >= 4 && !d->bsim12)) continue;
    const NlevInputs in = MosfetInputs(*d);
    const int nlev = NlevNoiseLevel(in.nlev);
    AddSeriesNoise(in.kelvin, d->drainConductance, d->gateConductance, d->sourceConductance, d->bulkConductance,
                   d->drainNode, d->drainPrimeNode, d->gateNode, d->gatePrimeNode, d->sourceNode, d->sourcePrimeNode,
                   d->bulkNode, d->bulkPrimeNode);
    AddNoiseSource(std::sqrt(ChannelFlicker(in, nlev, f) + NlevChannelThermal(in, nlev)), d->drainPrimeNode,
                   d->sourcePrimeNode);
  }
  return kMsgOk;
}

MessageId EkvNoise(double f) {
  for (EkvMosfet* d : Devices<EkvMosfet>(DeviceKind::EkvMosfet)) {
    const ModelInstance& model = *d->header.model;
    const std::vector<double>& v = model.working.values;
    const double kelvin = d->deviceTemperature;
    AddSeriesNoise(kelvin, d->drainConductance, d->gateConductance, d->sourceConductance, d->bulkConductance,
                   d->drainNode, d->drainNodePrime, d->gateNode, d->gateNodePrime, d->sourceNode, d->sourceNodePrime,
                   d->bulkNode, d->bulkNodePrime);
    const bool ownNoise = static_cast<std::size_t>(kEkvNlevel) < model.given.size() && model.given[kEkvNlevel];
    double power = 0.0;
    if (ownNoise) {
      // The channel noise of the forward and reverse normalized currents a = if, b = ir
      // and the source transconductance c = gms: 2/3 of 4kT gms in strong inversion, 2qI
      // in weak inversion, vanishing as the drain voltage goes to 0 equally on both sides.
      const double a = std::max(d->forwardCurrent, 0.0), b = std::max(d->reverseCurrent, 0.0);
      const double s = a > 0.0 ? std::sqrt(b / a) : 1.0;
      power = v[kEkvNlev] == 1.0 ? kEightThirdsBoltzmann * kelvin * std::fabs(d->gm)
                                 : kFourBoltzmann * kelvin * std::fabs(d->gms) *
                                       ((1.0 + s + s * s) * (2.0 / 3.0) * a + (1.0 + s * s) / 2.0) /
                                       ((1.0 + s) * (1.0 + a));
      const double cox = d->p.cox, kf = v[kEkvKf], af = v[kEkvAf], leff = d->effectiveLength;
      if (kf != 0.0 && cox > 0.0)
        power += v[kEkvNlevel] == 1.0
                     ? kf * std::pow(std::max(std::fabs(d->cd), 1e-38), af) / (f * cox * leff * leff)
                     : kf * d->gm * d->gm / (std::pow(f, af) * d->effectiveWidth * leff * cox);
    } else {
      NlevInputs in{};
      in.nlev = v[kEkvNlev];
      in.gdsnoi = v[kEkvGdsnoi];
      in.kf = v[kEkvKf];
      in.af = v[kEkvAf];
      const bool toxGiven = static_cast<std::size_t>(kEkvTox) < model.given.size() && model.given[kEkvTox];
      in.cox = 3.45314379969e-11 / (toxGiven && v[kEkvTox] > 0.0 ? v[kEkvTox] : 1e-7);
      in.kelvin = kelvin;
      in.gm = d->gm;
      in.id = d->cd;
      in.vds = d->vds;
      in.vdsat = d->vdsat;
      in.vgs = d->vgs;
      in.von = d->von;
      in.beta = d->beta;
      in.leff = d->effectiveLength;
      in.weff = d->effectiveWidth;
      in.drainVoltageForm = true;
      const int nlev = NlevNoiseLevel(in.nlev);
      power = ChannelFlicker(in, nlev, f) + NlevChannelThermal(in, nlev);
    }
    AddNoiseSource(std::sqrt(power), d->drainNodePrime, d->sourceNodePrime);
  }
  return kMsgOk;
}

MessageId Bsim4Noise(double f) {
  for (const Bsim4Mosfet* d : Devices<Bsim4Mosfet>(DeviceKind::Bsim4Mosfet)) AddBsim4NoiseSources(*d, f);
  return kMsgOk;
}

}  // namespace

double NlevFlickerNoise(int nlev, double kf, double af, double cox, double weff, double leff, double id, double gm,
                        double f) {
  const double area = nlev == 0 ? leff * leff : weff * leff;
  if (kf == 0.0 || cox <= 0.0 || area <= 0.0) return 0.0;
  const bool currentLaw = nlev <= 1;
  const double numerator = currentLaw ? std::pow(std::fabs(id), af) : gm * gm;
  const double exponent = currentLaw ? 1.0 : af;
  return kf / (cox * area) * numerator / std::pow(f, exponent);
}

void InstallMosfetNoise() {
  RegisterNoiseRoutine(NoiseStep::Mosfets, MosfetNoise);
  RegisterNoiseRoutine(NoiseStep::Bsim4, Bsim4Noise);
  RegisterNoiseRoutine(NoiseStep::Ekv, EkvNoise);
}

}  // namespace qv
