#pragma once
// The temperature update before every run (and every temperature of a sweep or list):
// model-level values first, then the devices' temperature factors. The kinds of other
// model modules take part through the step hooks below, called in their places.
#include <vector>

#include "core/message_id.h"
#include "devices/model_records.h"

namespace qv {

struct TemperatureGlobals {
  double g_thermalVoltage = 0.0;
  double g_temperatureKelvin = 300.15;
  double g_maxConductance = 1e6;
  // What the run's caller hands over from the compiled circuit: its model table (AKO
  // bases; null when there is none) and TNOM, the nominal temperature in degrees C.
  const std::vector<ModelEntry>* modelTable = nullptr;
  double nominalTemperature = 27.0;
};
TemperatureGlobals& Temperatures();

// Steps of other device modules, each called at its place in the order (null: skipped).
// Model steps run after the thermal voltage and before the pulse checks (all of them: the
// steps that could come after the pulse checks cannot fail, so their place changes nothing
// a run shows); device steps after the passive devices.
struct TemperatureStepHooks {
  MessageId (*modelSteps)(double temperature) = nullptr;
  MessageId (*deviceSteps)(double& temperature) = nullptr;
};
TemperatureStepHooks& TemperatureHookTable();

// Device-level steps of the model modules of this layer (the semiconductor kinds), run
// in registration order before the deviceSteps hook; registering one twice keeps one.
using DeviceTemperatureStep = MessageId (*)(double runTemperature);
void RegisterDeviceTemperatureStep(DeviceTemperatureStep step);

// kT/q at a temperature in degrees C.
double ThermalVoltageAt(double temperature);

MessageId UpdateModelTemperatures(double temperature);
MessageId UpdateDeviceTemperatures(double& temperature);

// The device temperature of a model (degrees C) by the T_MEASURED / T_ABS /
// T_REL_GLOBAL / T_REL_LOCAL rule; fills a missing T_MEASURED with TNOM. Returns dT =
// device temperature - T_MEASURED.
double DeviceTemperatureDelta(ModelInstance& model, int temperatureIndex, double runTemperature,
                              double* deviceTemperature = nullptr);
void AkoRelativeTemperature(const ModelInstance& model, int tAbsIndex, double* temperature, int tRelLocalIndex);

// Corner times of a pulse model in order (P5 >= P4 >= P3 >= P2 >= P1); 15055 after 11851.
MessageId CheckPulseModelTimes(ModelInstance& model);

}  // namespace qv
