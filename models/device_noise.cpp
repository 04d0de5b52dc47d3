// Noise sources of the passive and junction devices: thermal noise of resistances, shot
// noise of junction currents, flicker noise KF |i|^AF / f and the thermal noise of a
// JFET's channel, each an RMS current density between two nodes.
#include "models/device_noise.h"

#include <cmath>
#include <vector>

#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/switch_records.h"
#include "models/temperature_update.h"
#include "solver/noise_sources.h"

namespace qv {

namespace {

// Slots of the model types that these routines read.
constexpr int kResNm = 4, kResTAbs = 6, kResTRelGlobal = 7;
constexpr int kJKf = 14, kJAf = 15;
constexpr int kGKf = 30;

double Shot(double current) { return kTwoCharge * std::fabs(current); }

// Flicker power KF |i|^AF / f.
double Flicker(double kf, double af, double current, double f) {
  return kf == 0.0 ? 0.0 : kf * std::pow(std::fabs(current), af) / f;
}

double RunTemperatureCelsius() { return Temperatures().g_temperatureKelvin - kKelvinOffset; }

MessageId ResistorNoise(double) {
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    if (!r->noise) continue;
    double t = RunTemperatureCelsius(), multiplier = 1.0;
    if (const ModelInstance* m = r->header.model) {
      const std::vector<double>& v = m->working.values;
      if (!IsNotGiven(v[kResTAbs])) t = v[kResTAbs];
      else if (!IsNotGiven(v[kResTRelGlobal])) t += v[kResTRelGlobal];
      multiplier = v[kResNm];
    }
    const double resistance = r->v.effectiveValue;
    // The multiplier scales the RMS value, not the power.
    if (t + kKelvinOffset > 0.0 && multiplier != 0.0 && resistance > 0.0)
      AddNoiseSource(ThermalNoise(1.0 / resistance, t + kKelvinOffset) * multiplier, r->p, r->m);
  }
  return kMsgOk;
}

// A switch is a resistor of its present resistance at the run temperature.
template <typename Record>
void SwitchKindNoise(DeviceKind kind) {
  const double kelvin = Temperatures().g_temperatureKelvin;
  if (!(kFourBoltzmann * kelvin > 0.0)) return;
  for (Record* s : Devices<Record>(kind))
    if (s->resistance > 0.0) AddNoiseSource(ThermalNoise(1.0 / s->resistance, kelvin), s->p, s->m);
}

MessageId SwitchNoise(double) {
  SwitchKindNoise<Switch>(DeviceKind::Switch);
  SwitchKindNoise<VoltageSwitch>(DeviceKind::VoltageSwitch);
  SwitchKindNoise<CurrentSwitch>(DeviceKind::CurrentSwitch);
  return kMsgOk;
}

MessageId DiodeNoise(double f) {
  for (Diode* d : Devices<Diode>(DeviceKind::Diode)) {
    const std::vector<double>& v = d->header.model->working.values;
    const double kelvin = v[kDioDeviceTemperature] + kKelvinOffset;
    const double id = d->id.real;
    AddNoiseSource(std::sqrt(Shot(id) + Flicker(v[kDioKf], v[kDioAf], id, f)), d->internalAnode, d->cathode);
    const double gs = v[kDioRs] != 0.0 ? d->area / v[kDioRs] : 0.0;
    AddNoiseSource(ThermalNoise(gs, kelvin), d->anode, d->internalAnode);
  }
  return kMsgOk;
}

// The base resistance noise is that of the base conductance the load stamps (gx), which
// follows RBM and IRB when they are given and is area / RB otherwise.
MessageId BjtNoise(double f) {
  for (Bjt* q : Devices<Bjt>(DeviceKind::Bjt)) {
    const std::vector<double>& v = q->header.model->working.values;
    const double kelvin = v[kQDeviceTemperature] + kKelvinOffset;
    AddNoiseSource(ThermalNoise(q->gx, kelvin), q->base, q->baseInternal);
    AddNoiseSource(ThermalNoise(q->gRC, kelvin), q->collector, q->collectorInternal);
    AddNoiseSource(ThermalNoise(q->gRE, kelvin), q->emitter, q->emitterInternal);
    AddNoiseSource(std::sqrt(Shot(q->cc)), q->collectorInternal, q->emitterInternal);
    AddNoiseSource(std::sqrt(Shot(q->cb) + Flicker(v[kQKf], v[kQAf], q->cb, f)), q->baseInternal,
                   q->emitterInternal);
  }
  return kMsgOk;
}

// Series resistances, then the channel: (8/3) k T |gm| and KF |id|^AF / f.
void FetNoise(DeviceKind kind, int rd, int rs, int kf, int af, int temperature, double f) {
  for (JunctionFet* j : Devices<JunctionFet>(kind)) {
    const std::vector<double>& v = j->header.model->working.values;
    const double kelvin = v[static_cast<std::size_t>(temperature)] + kKelvinOffset;
    AddNoiseSource(ThermalNoise(v[static_cast<std::size_t>(rd)] * j->area, kelvin), j->drain, j->drainInternal);
    AddNoiseSource(ThermalNoise(v[static_cast<std::size_t>(rs)] * j->area, kelvin), j->source, j->sourceInternal);
    const double channel = kEightThirdsBoltzmann * kelvin * std::fabs(j->gm) +
                           Flicker(v[static_cast<std::size_t>(kf)], v[static_cast<std::size_t>(af)], j->cd, f);
    AddNoiseSource(std::sqrt(channel), j->drainInternal, j->sourceInternal);
  }
}

MessageId JfetNoise(double f) {
  FetNoise(DeviceKind::Jfet, kJRd, kJRs, kJKf, kJAf, kJDeviceTemperature, f);
  return kMsgOk;
}

MessageId GaasFetNoise(double f) {
  FetNoise(DeviceKind::GaasFet, kGRd, kGRs, kGKf, kGAf, kGDeviceTemperature, f);
  return kMsgOk;
}

}  // namespace

void InstallDeviceNoise() {
  RegisterNoiseRoutine(NoiseStep::Resistors, ResistorNoise);
  RegisterNoiseRoutine(NoiseStep::Switches, SwitchNoise);
  RegisterNoiseRoutine(NoiseStep::Diodes, DiodeNoise);
  RegisterNoiseRoutine(NoiseStep::Bjts, BjtNoise);
  RegisterNoiseRoutine(NoiseStep::Jfets, JfetNoise);
  RegisterNoiseRoutine(NoiseStep::GaasFets, GaasFetNoise);
}

}  // namespace qv
