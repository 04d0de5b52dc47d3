// Temperature update of the linear device kinds and the shared device-temperature rule.
#include "models/temperature_update.h"

#include <cmath>
#include <string>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "models/independent_sources.h"
#include "models/inductors.h"
#include "models/opamp_model.h"
#include "models/passive_devices.h"
#include "devices/model_type_table.h"
#include "models/pulse_edges.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"

namespace qv {

namespace {

// Computes what depends on temperature in two stages that share g_temperatures.
// UpdateModelTemperatures sets the thermal voltage and prepares opamps, hooked models and pulse
// times; UpdateDeviceTemperatures then derives the factors of capacitors, inductors and resistors
// and runs the registered steps and the device hook. DeviceTemperatureDelta supplies the
// temperature difference for devices with a model. The nominal temperature and the model table
// must be in place before either stage, and a nonzero MessageId from a step ends the stage at
// once.
constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kInverseCharge = 6.241449993689894e18;
constexpr double kKelvinOffset = 273.15;
constexpr MessageId kMsgPulseOrder = 11851;

TemperatureGlobals g_temperatures;
TemperatureStepHooks g_temperatureHooks;
// Restores the temperature values only; hooks and registered device steps stay as they are.
void ResetTemperatures() { g_temperatures = TemperatureGlobals{}; }
const bool g_registered = RegisterStateReset(ResetTemperatures);

// Tests the stored value and accepts any index, including a negative one, so callers may ask for a
// parameter the model has no slot for. Flagged reads the separate given list instead, which
// filling in a default does not change.
bool Given(const ModelInstance& m, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < m.working.values.size() &&
         !IsNotGiven(m.working.values[static_cast<std::size_t>(index)]);
}

bool Flagged(const ModelInstance& m, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < m.given.size() && m.given[static_cast<std::size_t>(index)];
}

double Value(const ModelInstance& m, int index) { return Given(m, index) ? m.working.values[index] : 0.0; }

// Polynomial factor of a capacitor, inductor or resistor with a model; returns dT.
double PassiveFactor(PassiveValue& v, ModelInstance& model, int tc1Index, int tc2Index, double runTemperature) {
  // Coefficients given on the device win over the model's, and missing ones count as 0. With tc1 =
  // 0.001, tc2 = 1e-5 and dT = 50 the factor is 1 + 0.05 + 0.025 = 1.075.
  const double dT = DeviceTemperatureDelta(model, ModelTypeTable[model.type].temperatureIndex, runTemperature);
  if (!v.tc1Given) v.tc1 = Value(model, tc1Index);
  if (!v.tc2Given) v.tc2 = Value(model, tc2Index);
  v.temperatureFactor = 1.0 + v.tc1 * dT + v.tc2 * dT * dT;
  return dT;
}

void NoModelFactor(PassiveValue& v) {
  v.temperatureFactor = 1.0;
  v.tc1 = v.tc2 = 0.0;
}

void SetCoreConstants(MagneticCore* core) {
  const ModelInstance* m = core->header.model;
  const double c = ModelValue(m, kCoreC, 0.001), k = ModelValue(m, kCoreK, 25.0);
  core->reversibleFraction = c / (c + 1.0);
  core->pinning = k * (c + 1.0);
  // The model holds the path in centimetres and the area in square centimetres; the factors 0.01
  // and 1e-4 convert them to metres. The path must not be 0, as it divides below.
  core->pathMetres = ModelValue(m, kCorePath, 1.0) * 0.01;
  core->areaSquareMetres = ModelValue(m, kCoreArea, 1.0) * 1e-4;
  core->mu0Area = kMu0 * core->areaSquareMetres;
  core->mu0AreaPerPath = core->mu0Area / core->pathMetres;
}

}  // namespace

TemperatureGlobals& Temperatures() {
  (void)g_registered;
  return g_temperatures;
}

TemperatureStepHooks& TemperatureHookTable() { return g_temperatureHooks; }

namespace {
constexpr int kMaxDeviceSteps = 16;
DeviceTemperatureStep g_deviceSteps[kMaxDeviceSteps] = {};
int g_deviceStepCount = 0;
}  // namespace

void RegisterDeviceTemperatureStep(DeviceTemperatureStep step) {
  for (int i = 0; i < g_deviceStepCount; ++i)
    if (g_deviceSteps[i] == step) return;
  // The table holds kMaxDeviceSteps distinct steps; one beyond that is not added, so raise the
  // constant before registering more.
  if (g_deviceStepCount < kMaxDeviceSteps) g_deviceSteps[g_deviceStepCount++] = step;
}

// Writes the temperature only when the model has a flagged local offset and its base has an
// absolute temperature; otherwise the caller's value stands. A base at 50 with an offset of -10
// gives 40.
void AkoRelativeTemperature(const ModelInstance& model, int tAbsIndex, double* temperature, int tRelLocalIndex) {
  const std::vector<ModelEntry>* table = g_temperatures.modelTable;
  if (!table || model.row < 0 || static_cast<std::size_t>(model.row) >= table->size()) return;
  if (model.given.empty() || !Flagged(model, tRelLocalIndex)) return;
  const ModelInstance* base = (*table)[static_cast<std::size_t>(model.row)].akoInstance;
  if (!base || !Flagged(*base, tAbsIndex) || !Given(*base, tAbsIndex)) return;
  *temperature = base->working.values[static_cast<std::size_t>(tAbsIndex)] + Value(model, tRelLocalIndex);
}

double DeviceTemperatureDelta(ModelInstance& model, int t, double runTemperature, double* deviceTemperature) {
  // The rule reads four neighbouring slots, t to t + 3. A model too short for them runs at the run
  // temperature, measured against the nominal one.
  if (static_cast<std::size_t>(t + 3) >= model.working.values.size()) {
    if (deviceTemperature) *deviceTemperature = runTemperature;
    return runTemperature - g_temperatures.nominalTemperature;
  }
  // The default is stored in the model, so later calls see it as given.
  if (!Given(model, t)) model.working.values[t] = g_temperatures.nominalTemperature;
  double temperature = runTemperature;
  // An absolute temperature wins over an offset from the run temperature, which wins over the base
  // model's. At a run temperature of 77 with offset 10 and measured temperature 27, the device is
  // at 87 and dT is 60.
  if (Given(model, t + 1)) temperature = model.working.values[t + 1];
  else if (Given(model, t + 2)) temperature = runTemperature + model.working.values[t + 2];
  else AkoRelativeTemperature(model, t + 1, &temperature, t + 3);
  if (deviceTemperature) *deviceTemperature = temperature;
  return temperature - model.working.values[t];
}

MessageId CheckPulseModelTimes(ModelInstance& model) {
  if (model.working.values.size() < 7) return 0;
  double* p = &model.working.values[2];  // P1 .. P5
  // Neighbouring times that differ only by rounding are made equal, so the exact comparisons below
  // do not reject them. Going upwards lets an adjusted time serve as reference for the next.
  for (int i = 1; i < 5; ++i) {
    double scale = std::max(std::fabs(p[i]), std::fabs(p[i - 1]));
    if (std::fabs(p[i] - p[i - 1]) <= 1e-14 * scale) p[i] = p[i - 1];
  }
  // A negative P2 or P4 takes both out of the check, leaving P1 <= P3 <= P5.
  bool ordered = p[1] < 0.0 || p[3] < 0.0 ? p[0] <= p[2] && p[2] <= p[4]
                                          : p[0] <= p[1] && p[1] <= p[2] && p[2] <= p[3] && p[3] <= p[4];
  if (ordered) return 0;
  std::string statement = ".model " + model.scopedName.value_or("") + " PUL(...)";
  ReportMessage("Et", kMsgPulseOrder, statement.c_str());
  return kMsgAlreadyReported;
}

// At 27 degrees C this gives about 0.02586 V.
double ThermalVoltageAt(double temperature) { return (temperature + kKelvinOffset) * kBoltzmann * kInverseCharge; }

MessageId UpdateModelTemperatures(double temperature) {
  g_temperatures.g_thermalVoltage = ThermalVoltageAt(temperature);
  // Opamp instances first: a level-3 opamp writes its transistor and diode models, which
  // the model steps then prepare.
  if (MessageId r = SetUpOpampInstances(temperature)) return r;
  if (g_temperatureHooks.modelSteps)
    if (MessageId r = g_temperatureHooks.modelSteps(temperature)) return r;
  for (PulseSource* s : Devices<PulseSource>(DeviceKind::PulseSource)) {
    if (!s->header.model || s->header.model->working.values.size() < 7) continue;
    // Must precede the order check, which has to see the adjusted times.
    AdjustPulseEdges(s->header.model->working.values.data());
    if (MessageId r = CheckPulseModelTimes(*s->header.model)) return r;
  }
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (s->form != kFormPulse) continue;
    PulseSourceValues values;
    values.functionKind = 1;
    // These sources keep their seven pulse values in their own parameters, not in a model, so they
    // pass through a temporary record and back.
    std::copy(s->parameters, s->parameters + 7, values.values);
    DefaultSourcePulseEdges(std::span<PulseSourceValues>(&values, 1));
    std::copy(values.values, values.values + 7, s->parameters);
  }
  return 0;
}

MessageId UpdateDeviceTemperatures(double& temperature) {
  g_temperatures.g_temperatureKelvin = temperature + kKelvinOffset;
  const double rmin = Options().RMIN;
  // RMIN = 0.001 gives 1000; without a positive RMIN a huge limit avoids dividing by zero.
  g_temperatures.g_maxConductance = rmin > 0.0 ? 1.0 / rmin : 1e50;
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) {
    if (ModelInstance* m = c->header.model) {
      PassiveFactor(c->v, *m, kCapTc1, kCapTc2, temperature);
      // Missing voltage coefficients read as 0, so such a capacitor counts as linear.
      c->linear = Value(*m, kCapVc1) == 0.0 && Value(*m, kCapVc2) == 0.0;
    } else {
      NoModelFactor(c->v);
      c->linear = 1;
    }
  }
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) {
    // The core takes its constants from its own model, so this runs even for an inductor without
    // one.
    if (l->core) SetCoreConstants(l->core);
    if (ModelInstance* m = l->header.model) {
      PassiveFactor(l->v, *m, kIndTc1, kIndTc2, temperature);
      l->linear = Value(*m, kIndIl1) == 0.0 && Value(*m, kIndIl2) == 0.0;
    } else {
      NoModelFactor(l->v);
      l->linear = 1;
    }
  }
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) {
    PassiveValue& v = r->v;
    if (ModelInstance* m = r->header.model) {
      double dT = PassiveFactor(v, *m, kResTc1, kResTc2, temperature);
      double tce = Value(*m, kResTce);
      // The exponential form replaces the polynomial, even one from model coefficients, unless the
      // device gives tc1 or tc2 itself. TCE = 2 and dT = 50 give 1.01^100, about 2.70.
      if (!v.tc1Given && !v.tc2Given && tce != 0.0) v.temperatureFactor = std::pow(1.01, tce * dT);
    } else {
      // Without a model there is no measured temperature, so dT counts from the nominal one.
      // Unlike capacitors and inductors, such a resistor still applies its own coefficients.
      double dT = temperature - g_temperatures.nominalTemperature;
      v.temperatureFactor = 1.0;
      if (v.tc1Given) v.temperatureFactor += v.tc1 * dT;
      if (v.tc2Given) v.temperatureFactor += v.tc2 * dT * dT;
    }
  }
  for (int i = 0; i < g_deviceStepCount; ++i)
    if (MessageId r = g_deviceSteps[i](temperature)) return r;
  if (g_temperatureHooks.deviceSteps)
    if (MessageId r = g_temperatureHooks.deviceSteps(temperature)) return r;
  return SolverReportMathError();
}

}  // namespace qv
