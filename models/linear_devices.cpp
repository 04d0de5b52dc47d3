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
  RegisterDeviceKind(DeviceKind::Resistor, sizeof(Resistor), ReleaseResistor);
  RegisterDeviceKind(DeviceKind::Capacitor, sizeof(Capacitor), ReleaseCapacitor);
  RegisterDeviceKind(DeviceKind::Inductor, sizeof(Inductor), ReleaseInductor);
  RegisterDeviceKind(DeviceKind::InductorCoupling, sizeof(InductorCoupling), ReleaseInductorCoupling);
  RegisterDeviceKind(DeviceKind::MagneticCore, sizeof(MagneticCore), ReleaseMagneticCore);
  RegisterDeviceKind(DeviceKind::SineSource, sizeof(SineSource), nullptr);
  RegisterDeviceKind(DeviceKind::PulseSource, sizeof(PulseSource), nullptr);
  RegisterDeviceKind(DeviceKind::UserSource, sizeof(UserSource), ReleaseUserSource);
  RegisterDeviceKind(DeviceKind::SpiceSource, sizeof(SpiceSource), ReleaseSpiceSource);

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
