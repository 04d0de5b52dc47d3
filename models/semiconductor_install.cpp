/*
 * Connects the diode, bipolar and junction FET models to the solver. The install function hands
 * over each kind's record size, its state slot count and its set-up, load, AC load and temperature
 * routines, which the solver can then call without naming the models. It also installs a hook that
 * reads a device's current out of its record by numeric code.
 */
#include "devices/semiconductor_records.h"
#include "models/semiconductor_devices.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/solver_hooks.h"
#include "solver/stamping.h"

namespace qv {

// The code alone decides which record type the untyped pointer is cast to, so it must match the
// device passed in. At most values[0] is written; the other three entries, and all four for an
// unlisted code, keep what the caller put there.
void JunctionNonConvergenceValues(const void* device, int code, double values[4]) {
  switch (code) {
    case 7:
      values[0] = static_cast<const Diode*>(device)->id.real;
      break;
    case 9:
    case 10:
    case 12:
    case 13: {
      const auto* f = static_cast<const JunctionFet*>(device);
      // Codes 9 and 12 read cg, while 10 and 13 read cd.
      values[0] = code == 9 || code == 12 ? f->cg : f->cd;
      break;
    }
    case 15:
      values[0] = static_cast<const Bjt*>(device)->cc;
      break;
    case 16:
      values[0] = static_cast<const Bjt*>(device)->cb;
      break;
    case 17:
      values[0] = static_cast<const Bjt*>(device)->ccs;
      break;
    default:
      break;
  }
}

void InstallSemiconductorDevices() {
  RegisterDeviceKind(DeviceKind::Diode, sizeof(Diode), nullptr);
  ClaimStateSlots(DeviceKind::Diode, 1);  // the junction charge
  RegisterSetUpRoutine(SetUpStep::Diodes, SetUpDiodes);
  RegisterLoadRoutine(LoadStep::Diodes, LoadDiodes);
  RegisterAcLoadRoutine(AcLoadStep::Diodes, LoadAcDiodes);

  RegisterDeviceKind(DeviceKind::Bjt, sizeof(Bjt), nullptr);
  // Base-emitter, base-collector, collector-substrate and external base charges, and the
  // excess-phase current history.
  ClaimStateSlots(DeviceKind::Bjt, 5);
  RegisterSetUpRoutine(SetUpStep::BjtDevices, SetUpBjtDevices);
  RegisterLoadRoutine(LoadStep::BjtDevices, LoadBjtDevices);
  RegisterAcLoadRoutine(AcLoadStep::Bjts, LoadAcBjts);

  // Both FET kinds use the JunctionFet record, so a change to its layout affects both, though
  // their slot counts and routines are separate.
  RegisterDeviceKind(DeviceKind::Jfet, sizeof(JunctionFet), nullptr);
  RegisterDeviceKind(DeviceKind::GaasFet, sizeof(JunctionFet), nullptr);
  ClaimStateSlots(DeviceKind::Jfet, 2);     // gate-source and gate-drain charges
  ClaimStateSlots(DeviceKind::GaasFet, 3);  // and the drain-source charge
  RegisterSetUpRoutine(SetUpStep::JfetDevices, SetUpJfetDevices);
  RegisterSetUpRoutine(SetUpStep::GaasFetDevices, SetUpGaasFetDevices);
  RegisterLoadRoutine(LoadStep::JfetDevices, LoadJfetDevices);
  RegisterLoadRoutine(LoadStep::GaasFetDevices, LoadGaasFetDevices);
  RegisterAcLoadRoutine(AcLoadStep::Jfets, LoadAcJfets);
  RegisterAcLoadRoutine(AcLoadStep::GaasFets, LoadAcGaasFets);

  RegisterDeviceTemperatureStep(UpdateDiodeTemperatures);
  RegisterDeviceTemperatureStep(UpdateBjtTemperatures);
  RegisterDeviceTemperatureStep(UpdateJunctionFetTemperatures);
  // This is a plain assignment, so it replaces a function set there earlier.
  Hooks().nonConvergenceValues = JunctionNonConvergenceValues;
}

}  // namespace qv
