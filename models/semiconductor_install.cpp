#include "devices/semiconductor_records.h"
#include "models/semiconductor_devices.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/integration.h"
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
    case 9:
    case 10:
    case 12:
    case 13: {
      const auto* f = static_cast<const JunctionFet*>(device);
      values[0] = code == 9 || code == 12 ? f->cg : f->cd;
      break;
    }
    case 2: {
      values[0] = static_cast<const Mosfet*>(device)->cd;
      break;
    }
    case 3: {
      const auto* m = static_cast<const Mosfet*>(device);
      values[0] = m->cbs + m->cbd;
      break;
    }
    case 1: {
      const auto* m = static_cast<const Mosfet*>(device);
      values[0] = m->vbs;
      values[1] = m->vbd;
      values[2] = m->vcritSource;
      values[3] = m->vcritDrain;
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

}  // namespace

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

  RegisterDeviceKind(DeviceKind::Mosfet, sizeof(Mosfet), nullptr);
  // Gate-source, gate-drain, gate-bulk, bulk-drain and bulk-source charges, and two more
  // that the BSIM levels sharing the list use.
  ClaimStateSlots(DeviceKind::Mosfet, 7);
  RegisterSetUpRoutine(SetUpStep::MosfetDevices, SetUpMosfetDevices);
  RegisterLoadRoutine(LoadStep::MosfetDevices, LoadMosfetDevices);
  RegisterAcLoadRoutine(AcLoadStep::Mosfets, LoadAcMosfets);
  IntegrationHookTable().acceptMosfetHistory = AcceptMosfetPoint;

  RegisterDeviceTemperatureStep(UpdateDiodeTemperatures);
  RegisterDeviceTemperatureStep(UpdateBjtTemperatures);
  RegisterDeviceTemperatureStep(UpdateJunctionFetTemperatures);
  RegisterDeviceTemperatureStep(SetUpMosfetInstanceTemperatures);
  Hooks().nonConvergenceValues = NonConvergenceValues;
}

}  // namespace qv
