#include "models/linear_devices.h"

#include "models/device_point_routines.h"
#include "models/independent_sources.h"
#include "models/inductors.h"
#include "models/passive_devices.h"
#include "models/source_breakpoint_routines.h"
#include "solver/ac_stamping.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"

namespace qv {

namespace {

void DestroyResistor(DeviceInstance* d) { FreePassiveValue(reinterpret_cast<Resistor*>(d)->v); }
void DestroyCapacitor(DeviceInstance* d) { FreePassiveValue(reinterpret_cast<Capacitor*>(d)->v); }
void DestroyInductor(DeviceInstance* d) { FreePassiveValue(reinterpret_cast<Inductor*>(d)->v); }
void DestroyCoupling(DeviceInstance* d) {
  auto* c = reinterpret_cast<InductorCoupling*>(d);
  PassiveValue holder{};
  holder.valueExpression = c->kExpression;
  FreePassiveValue(holder);
  c->kExpression = {nullptr, 0};
}

template <class T>
int NumberBranch(DeviceInstance* d, int last) {
  reinterpret_cast<T*>(d)->branch = last + 1;
  return last + 1;
}

int NumberSpiceSource(DeviceInstance* d, int last) {
  auto* s = reinterpret_cast<SpiceSource*>(d);
  if (s->typeCode != kSourceTypeVoltage) return last;
  s->branch = last + 1;
  return last + 1;
}

MessageId LoadAcCouplingsPass(int powerPass) { return powerPass ? 0 : LoadAcCouplings(); }

MessageId AcceptMagneticCores() {
  UpdateMagneticCores(1);
  return 0;
}
void RestoreMagneticCores() { UpdateMagneticCores(2); }

}  // namespace

void InstallLinearDevices() {
  RegisterDeviceKind(DeviceKind::Resistor, sizeof(Resistor), DestroyResistor);
  RegisterDeviceKind(DeviceKind::Capacitor, sizeof(Capacitor), DestroyCapacitor);
  RegisterDeviceKind(DeviceKind::Inductor, sizeof(Inductor), DestroyInductor);
  RegisterDeviceKind(DeviceKind::InductorCoupling, sizeof(InductorCoupling), DestroyCoupling);
  RegisterDeviceKind(DeviceKind::MagneticCore, sizeof(MagneticCore), nullptr);
  RegisterDeviceKind(DeviceKind::SineSource, sizeof(SineSource), nullptr);
  RegisterDeviceKind(DeviceKind::PulseSource, sizeof(PulseSource), nullptr);
  RegisterDeviceKind(DeviceKind::UserSource, sizeof(UserSource), nullptr);
  RegisterDeviceKind(DeviceKind::SpiceSource, sizeof(SpiceSource), FreeSpiceSource);

  RegisterBranchNumbering(DeviceKind::SineSource, NumberBranch<SineSource>);
  RegisterBranchNumbering(DeviceKind::PulseSource, NumberBranch<PulseSource>);
  RegisterBranchNumbering(DeviceKind::UserSource, NumberBranch<UserSource>);
  RegisterBranchNumbering(DeviceKind::SpiceSource, NumberSpiceSource);

  RegisterSetUpRoutine(SetUpStep::IndependentSources, SetUpIndependentSources);
  RegisterSetUpRoutine(SetUpStep::Resistors, SetUpResistors);
  RegisterSetUpRoutine(SetUpStep::Inductors, SetUpInductors);
  RegisterSetUpRoutine(SetUpStep::Capacitors, SetUpCapacitors);
  RegisterLoadRoutine(LoadStep::IndependentSources, LoadIndependentSources);
  RegisterLoadRoutine(LoadStep::Resistors, LoadResistors);
  RegisterLoadRoutine(LoadStep::Inductors, LoadInductors);
  RegisterLoadRoutine(LoadStep::Capacitors, LoadCapacitors);
  RegisterAcLoadRoutine(AcLoadStep::Resistors, LoadAcResistors);
  RegisterAcLoadRoutine(AcLoadStep::Capacitors, LoadAcCapacitors);
  RegisterAcLoadRoutine(AcLoadStep::Inductors, LoadAcInductors);
  RegisterAcLoadRoutine(AcLoadStep::Couplings, LoadAcCouplingsPass);
  RegisterAcLoadRoutine(AcLoadStep::Sources, LoadAcSources);

  // What the drivers ask of the sources and of the kinds with histories.
  InstallSourceBreakpointRoutines();
  RegisterAcceptPointRoutine(AcceptMagneticCores);
  RegisterRestorePointRoutine(RestoreMagneticCores);
  TransientDeviceHooks& hooks = TransientHooks();
  hooks.evaluateSourceValues = EvaluateSourceValues;
  hooks.sourceTimeStepLimit = SourceTimeStepLimit;
  hooks.acceptDevicePoint = AcceptDevicePoints;
  hooks.restoreDevicePoint = RestoreDevicePoints;
}

}  // namespace qv
