/*
 * Turns opamp parameters such as gain, bandwidth, slew rates and bias currents into the element
 * values of a macro model. SetUpOpampInstances walks the opamps and SetUpOpampInstance picks the
 * work by level: levels 1 and 2 use the simple stage formulas of OpampStages, level 3 a
 * transistor-input circuit. For level 3, SetUpOpampModel computes into a plain array, and
 * SetUpBoyleOpamp copies that array into devices and input models only if no message came back.
 * Failures travel up as message ids, with their text left in the shared last-error state.
 */
#include "models/opamp_model.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/last_error.h"
#include "devices/controlled_source_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "models/temperature_update.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFixedResistance = 100000.0;
constexpr double kSmallestEmitterCap = 1e-19;
constexpr double kDefaultInputIs = 1e-16;  // IS of a default transistor model
constexpr double kTailResistanceVolts = 200.0;
constexpr double kLimitCurrentGain = 1000.0;
constexpr double kStageExponent = 0.3333333333333;

// The model of an input device of a TYPE 1 or 2 macro model (a transistor), null when
// the instance has none yet.
ModelInstance* InputModel(const Opamp& o, int which) {
  const DeviceInstance* d = o.boyle.inputDevices[which];
  return d ? d->model : nullptr;
}

void SetWorking(ModelInstance* m, int slot, double value) {
  if (m) SetModelWorkingValue(*m, slot, value);
}

// The opamp model's four temperature values into another model, from its slot first.
void CopyTemperatureValues(const Opamp& o, ModelInstance* m, int first) {
  for (int i = 0; i < 4; ++i) SetWorking(m, first + i, OpampParameter(o, kOpaTMeasured + i));
}

// Writes all three copies, so neither the working nor the nominal value keeps an older figure.
void SetResistance(Resistor* r, double value) {
  if (r) r->v.value = r->v.workingValue = r->v.nominalValue = value;
}
void SetCapacitance(Capacitor* c, double value) {
  if (c) c->v.value = c->v.workingValue = c->v.nominalValue = value;
}
void SetCoefficient(PolySource* s, int index, double value) {
  if (s && s->coefficients && index <= s->coefficientCount) s->coefficients[index] = value;
}

// The nominal value of a model slot (the table default for a default instance).
double NominalValue(const ModelInstance* m, int slot) {
  if (!m) return 0.0;
  if (m->nominal && static_cast<std::size_t>(slot) < m->nominal->values.size()) return m->nominal->values[slot];
  return static_cast<std::size_t>(slot) < m->working.values.size() ? m->working.values[slot] : 0.0;
}

}  // namespace

// Gives 0 when the opamp has no model or the slot lies beyond its values, so callers never index
// past the end.
double OpampParameter(const Opamp& o, int slot) {
  const ModelInstance* m = o.header.model;
  return m && static_cast<std::size_t>(slot) < m->working.values.size() ? m->working.values[slot] : 0.0;
}

MessageId SetUpOpampModel(const Opamp& o, double* v, double temperature) {
  const double vt = ThermalVoltageAt(temperature);
  const int type = static_cast<int>(OpampParameter(o, kOpaType));
  const bool bipolar = type == kOpampNpnInputs || type == kOpampPnpInputs;
  const double c = OpampParameter(o, kOpaC), gbw = OpampParameter(o, kOpaGbw), pm = OpampParameter(o, kOpaPm);
  const double ibias = std::fabs(OpampParameter(o, kOpaIbias)), ioff = std::fabs(OpampParameter(o, kOpaIoff));
  const double srp = std::fabs(OpampParameter(o, kOpaSrp)), srn = std::fabs(OpampParameter(o, kOpaSrn));
  const double vee = OpampParameter(o, kOpaVee), vcc = OpampParameter(o, kOpaVcc);
  MessageId result = kMsgOk;

  v[kBoyleRFixed] = kFixedResistance;
  v[kBoyleC2] = c;
  // With gbw 1e6 and c 30e-12 this is about 5305 ohms; Ga below is its reciprocal.
  v[kBoyleRc1] = v[kBoyleRc2] = 1.0 / (2.0 * kPi * gbw * c);
  // A phase margin of 60 gives tan(30 degrees) / 2, about 0.29 of c; 90 gives no capacitance.
  v[kBoyleExcessPhaseCap] = c * std::tan((90.0 - pm) * kPi / 180.0) / 2.0;
  v[kBoyleGa] = 1.0 / v[kBoyleRc1];
  // Keeps the smaller base current, ibias - ioff / 2, above zero before beta2 divides by it.
  if (ibias <= ioff / 2.0) return kMsgOpampIbias;
  if (type == kOpampNpnInputs) {
    // Extra tail capacitance makes the two slew rates differ: c 30e-12, srp 0.6e6 and srn 0.5e6
    // give 6e-12. NPN inputs therefore need srp at least as large as srn, PNP inputs the reverse.
    v[kBoyleEmitterCap] = c * srp / srn - c;
    if (v[kBoyleEmitterCap] < 0.0) return kMsgOpampNpnSlew;
  } else if (type == kOpampPnpInputs) {
    v[kBoyleEmitterCap] = c * srn / srp - c;
    if (v[kBoyleEmitterCap] < 0.0) return kMsgOpampPnpSlew;
  }
  if (bipolar) {
    // Each side carries half the slewing current. Here ic is 9e-6 for c 30e-12 and srp 0.6e6; with
    // ibias 80e-9 and ioff 20e-9 the base currents are 90e-9 and 70e-9, so the betas are 100 and
    // about 128.6.
    const double ic = c * (type == kOpampNpnInputs ? srp : srn) / 2.0;
    const double beta1 = ic / (ibias + ioff / 2.0), beta2 = ic / (ibias - ioff / 2.0);
    v[kBoyleBeta1] = beta1;
    v[kBoyleBeta2] = beta2;
    // Sums both emitter currents, each being ic plus its own base current.
    v[kBoyleIee] = ic * ((beta2 + 1.0) / beta2 + (beta1 + 1.0) / beta1);
    // The transistor's own emitter resistance vt / ic uses up part of Rc1, and only the rest can
    // become emitter resistors. A slew rate too small for the bandwidth leaves nothing.
    const double degeneration = v[kBoyleRc1] - vt / ic;
    if (degeneration <= 0.0) return type == kOpampNpnInputs ? kMsgOpampSrpTooSmall : kMsgOpampSrnTooSmall;
    v[kBoyleRe1] = v[kBoyleRe2] = degeneration * (beta2 + beta1) / (beta2 + beta1 + 2.0);
    v[kBoyleRee] = kTailResistanceVolts / v[kBoyleIee];
  } else {
    v[kBoyleIee] = c * srn;
    v[kBoyleEmitterCap] = v[kBoyleIee] / srp - c;
    if (v[kBoyleEmitterCap] < 0.0) return kMsgOpampPnpSlew;
    v[kBoyleRee] = kTailResistanceVolts / v[kBoyleIee];
    v[kBoyleRe1] = v[kBoyleRe2] = 1.0;
    const double gm = 2.0 * kPi * gbw * c;
    // Square-law devices each carrying half of Iee reach transconductance gm with this beta, so
    // both sides match.
    v[kBoyleBeta1] = v[kBoyleBeta2] = gm * gm / (2.0 * v[kBoyleIee]);
  }
  // Equal slew rates give exactly zero. This comes after the negative checks, so it cannot hide a
  // rejected value.
  if (v[kBoyleEmitterCap] == 0.0) v[kBoyleEmitterCap] = kSmallestEmitterCap;

  const double supplyPower = (std::fabs(vee) + std::fabs(vcc)) * std::fabs(v[kBoyleIee]);
  const double pd = OpampParameter(o, kOpaPd);
  if (pd > supplyPower) {
    // The resistor across the supplies burns the dissipation the tail current does not account
    // for: 30 V and 20e-3 W left over give 45000 ohms.
    v[kBoyleRp] = (vcc - vee) * (vcc - vee) / (pd - supplyPower);
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%g", supplyPower);
    SetLastErrorText2(text);
    v[kBoyleRp] = 1.0 / Options().GMIN;
    result = kMsgOpampPowerDissipation;
  }

  const double routAc = OpampParameter(o, kOpaRoutAc), routDc = OpampParameter(o, kOpaRoutDc);
  if (routDc <= routAc) return kMsgOpampZoDc;
  v[kBoyleRo2] = routDc - routAc;
  v[kBoyleRo1] = routAc;
  v[kBoyleGcm] = 1.0 / (OpampParameter(o, kOpaCmrr) * v[kBoyleRc1]);
  v[kBoyleGb] = v[kBoyleGbAgain] = OpampParameter(o, kOpaA) * v[kBoyleRc1] / v[kBoyleRo2];
  v[kBoyleMinusGb] = -v[kBoyleGb];
  v[kBoyleLimitCurrent1] = v[kBoyleLimitCurrent2] = kLimitCurrentGain * OpampParameter(o, kOpaIosc);
  // Clamp sources hold the distance from supply to output swing limit: vcc 15 and vps 13 give 2.
  // The two checks below reject a swing beyond a supply, while a distance of zero passes.
  v[kBoyleVc] = vcc - OpampParameter(o, kOpaVps);
  v[kBoyleVe] = OpampParameter(o, kOpaVns) - vee;
  if (vee > OpampParameter(o, kOpaVns)) return kMsgOpampVee;
  if (vcc < OpampParameter(o, kOpaVps)) return kMsgOpampVcc;

  if (bipolar) {
    const ModelInstance* first = InputModel(o, 0);
    // First-order form of exp(voff / vt): an offset of 1 mV at vt 25.85 mV raises the second
    // saturation current by about 3.9 percent.
    v[kBoyleIs2] = first ? (OpampParameter(o, kOpaVoff) / vt + 1.0) * first->working.values[kQIs] : kDefaultInputIs;
  }
  // The sign flips last because the formulas above, such as those for Ree and the betas, need a
  // positive current.
  if (type != kOpampNpnInputs) v[kBoyleIee] = -v[kBoyleIee];
  return result;
}

OpampStageValues OpampStages(const Opamp& o) {
  OpampStageValues s;
  s.resistance = OpampParameter(o, kOpaRoutDc) + OpampParameter(o, kOpaRoutAc);
  const double a = OpampParameter(o, kOpaA), gbw = OpampParameter(o, kOpaGbw), pm = OpampParameter(o, kOpaPm);
  // Level 2 spreads the gain over stages, each taking about the cube root: a gain of 1e6 becomes
  // roughly 100 per stage.
  s.transconductance = (o.level == 2 ? std::pow(a, kStageExponent) : a) / s.resistance;
  // Places the first pole at gbw / a, for example 10 Hz for gbw 1e6 and a 1e5.
  s.c1 = 1.0 / (2.0 * kPi * s.resistance * gbw / a);
  // Places the second pole so that the phase margin is left at gbw. For large a the angle is close
  // to 90 degrees - pm, so pm 60 puts the pole near 1.73 times gbw; a margin much above 90 turns
  // the tangent, and so c2, negative.
  s.c2 = 1.0 / (2.0 * kPi * s.resistance * gbw / std::tan(kPi - std::atan(a) - pm * kPi / 180.0));
  return s;
}

MessageId SetUpOpampInstance(double temperature, Opamp& o) {
  switch (o.level) {
    case 1:
      o.stageTransconductance = OpampStages(o).transconductance;
      return kMsgOk;
    case 2: {
      const OpampStageValues s = OpampStages(o);
      SetCapacitance(o.compensation[0], s.c1);
      SetCapacitance(o.compensation[1], s.c2);
      for (Resistor* resistor : o.stageResistors) SetResistance(resistor, s.resistance);
      o.stageTransconductance = s.transconductance;
      // The devices already hold the new values when this message is returned.
      return s.c2 <= 0.0 ? kMsgOpampNegativeC2 : kMsgOk;
    }
    case 3:
      return SetUpBoyleOpamp(temperature, o);
    default:
      return kMsgOk;
  }
}

MessageId SetUpBoyleOpamp(double temperature, Opamp& o) {
  // Zeroed because some slots, such as kBoyleIs2 for non-bipolar inputs, are not filled on every
  // path.
  double v[kBoyleValueCount] = {};
  // Any id other than zero leaves here before a device or model is touched.
  if (MessageId r = SetUpOpampModel(o, v, temperature)) return r;
  BoyleDevices& b = o.boyle;
  SetSourceValue(b.emitterSource, v[kBoyleIee]);
  SetSourceValue(b.clampSources[0], v[kBoyleVc]);
  SetSourceValue(b.clampSources[1], v[kBoyleVe]);
  SetSourceValue(b.clampSources[2], std::fabs(v[kBoyleLimitCurrent1]));
  SetSourceValue(b.clampSources[3], std::fabs(v[kBoyleLimitCurrent2]));
  const double gainTerms[5] = {v[kBoyleGb], v[kBoyleMinusGb], v[kBoyleGbAgain], v[kBoyleGb], -v[kBoyleGb]};
  for (int i = 0; i < 5; ++i) SetCoefficient(b.gainStage, 2 + i, gainTerms[i]);
  SetCoefficient(b.commonModeStage, 2, v[kBoyleGcm]);
  SetCoefficient(b.firstStage, 2, v[kBoyleGa]);
  SetCapacitance(b.excessPhaseCapacitor, v[kBoyleExcessPhaseCap]);
  SetCapacitance(b.emitterCapacitor, v[kBoyleEmitterCap]);
  SetCapacitance(b.compensationCapacitor, v[kBoyleC2]);
  // Relies on seven consecutive slots starting at kBoyleRc1, in the same order as the resistors
  // array; reordering either one mismatches the values.
  for (int i = 0; i < 7; ++i) SetResistance(b.resistors[i], v[kBoyleRc1 + i]);
  SetResistance(b.ro2, v[kBoyleRo2]);
  SetResistance(b.ro1, v[kBoyleRo1]);

  ModelInstance* model = o.header.model;
  // Must come before the copies below, which would otherwise pass on the not-given marker as a
  // temperature.
  if (model && IsNotGiven(model->working.values[kOpaTMeasured]))
    model->working.values[kOpaTMeasured] = Temperatures().nominalTemperature;
  if (b.outputDiodes[0]) CopyTemperatureValues(o, b.outputDiodes[0]->header.model, kDioTMeasured);
  ModelInstance* first = InputModel(o, 0);
  ModelInstance* second = InputModel(o, 1);
  const int type = static_cast<int>(OpampParameter(o, kOpaType));
  if (type == kOpampNpnInputs || type == kOpampPnpInputs) {
    // The sides differ in beta, so one model shared by both would keep only the second value. The
    // first model's kQIs stays as it is, being the base from which kBoyleIs2 was computed.
    SetWorking(first, kQBf, v[kBoyleBeta1]);
    SetWorking(second, kQBf, v[kBoyleBeta2]);
    SetWorking(second, kQIs, v[kBoyleIs2]);
    CopyTemperatureValues(o, first, kQTMeasured);
    CopyTemperatureValues(o, second, kQTMeasured);
  } else {
    const double ibias = std::fabs(OpampParameter(o, kOpaIbias)), ioff = std::fabs(OpampParameter(o, kOpaIoff));
    SetWorking(first, kJBeta, v[kBoyleBeta1]);
    SetWorking(second, kJBeta, v[kBoyleBeta2]);
    // Starts from the nominal threshold, where a nominal record exists, so repeated setups do not
    // add the offset again.
    SetWorking(second, kJVto, NominalValue(second, kJVto) + OpampParameter(o, kOpaVoff));
    // Each model gets half its side's gate current: ibias 80e-9 and ioff 20e-9 give 45e-9 here and
    // 35e-9 for the second.
    SetWorking(first, kJIs, (ioff / 2.0 + ibias) / 2.0);
    SetWorking(second, kJIs, (ibias - ioff / 2.0) / 2.0);
    CopyTemperatureValues(o, first, kJTMeasured);
    CopyTemperatureValues(o, second, kJTMeasured);
  }
  return kMsgOk;
}

MessageId SetUpOpampInstances(double temperature) {
  // Stops at the first opamp with a message; those before it stay set up and those after it are
  // not reached.
  for (Opamp* o : Devices<Opamp>(DeviceKind::Opamp)) {
    const MessageId r = SetUpOpampInstance(temperature, *o);
    if (r == kMsgOk) continue;
    // The messages name the opamp by its part (its scoped name inside a subcircuit).
    SetLastErrorText(Hooks().partName ? Hooks().partName(&o->header) : std::string_view());
    return r;
  }
  return kMsgOk;
}

}  // namespace qv
