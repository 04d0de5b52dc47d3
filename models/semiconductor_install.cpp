#include "devices/semiconductor_records.h"
#include "models/semiconductor_devices.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/solver_hooks.h"
#include "solver/stamping.h"

namespace qv {

namespace {

// The instance value that a report line prints after the checked one.
void NonConvergenceValues(const void* device, int code, double values[4]) {
  switch (code) {
    case 7:
      values[0] = static_cast<const Diode*>(device)->id.real;
      break;
    default:
      break;
  }
}

}  // namespace

void InstallSemiconductorDevices() {
  RegisterDeviceKind(DeviceKind::Diode, sizeof(Diode), nullptr);
  ClaimStateSlots(DeviceKind::Diode, 1);  // the junction charge
  RegisterSetUpRoutine(SetUpStep::Diodes, SetUpDiodes);
  RegisterLoadRoutine(LoadStep::Diodes, LoadDiodes);
  RegisterAcLoadRoutine(AcLoadStep::Diodes, LoadAcDiodes);

  RegisterDeviceTemperatureStep(UpdateDiodeTemperatures);
  Hooks().nonConvergenceValues = NonConvergenceValues;
}

}  // namespace qv
