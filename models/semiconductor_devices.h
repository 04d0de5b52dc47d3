#pragma once
// The junction semiconductor kinds (diodes, bipolar transistors, JFETs, GaAsFETs): their
// model steps of
// the temperature update, set-up, load and AC load routines, and their installation.
#include <algorithm>
#include <vector>

#include "core/message_id.h"
#include "devices/device_list.h"
#include "devices/model_records.h"

namespace qv {

// Calls fn once for every distinct model that the kind's instances use, in list order of
// their first user (a model no instance uses needs no preparation).
template <class Function>
void ForEachDeviceModel(DeviceKind kind, Function fn) {
  std::vector<ModelInstance*> seen;
  for (DeviceInstance* d : Devices(kind)) {
    ModelInstance* m = d->model;
    if (!m || std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
    seen.push_back(m);
    fn(*m);
  }
}

// Model-level steps of the temperature update (bounds, depletion coefficients, diode
// breakdown matching) and device-level ones (temperature scaling, instance constants).
MessageId UpdateDiodeModels();
MessageId UpdateDiodeTemperatures(double runTemperature);

MessageId SetUpDiodes();
MessageId LoadDiodes();
MessageId LoadAcDiodes(int powerPass);

MessageId UpdateBjtTemperatures(double runTemperature);
MessageId SetUpBjtDevices();
MessageId LoadBjtDevices();
MessageId LoadAcBjts(int powerPass);

MessageId UpdateGaasFetModels(bool keepResistances);
MessageId UpdateJunctionFetTemperatures(double runTemperature);
MessageId SetUpJfetDevices();
MessageId SetUpGaasFetDevices();
MessageId LoadJfetDevices();
MessageId LoadGaasFetDevices();
MessageId LoadAcJfets(int powerPass);
MessageId LoadAcGaasFets(int powerPass);

// The instance values a non-convergence report line of these kinds prints after the
// checked one (the MOSFET frame adds its own codes in front of it).
void JunctionNonConvergenceValues(const void* device, int code, double values[4]);

// Registers the kinds, their charge states and routines, their temperature steps and the
// values of their non-convergence report lines.
void InstallSemiconductorDevices();

}  // namespace qv
