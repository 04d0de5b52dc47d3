/*
 * Registers the dependent and polynomial sources and the three switch kinds with the solver's
 * tables, then puts the set-up of the voltage and current switches into the temperature update.
 * The hook found at installation is kept in a file-level pointer, so a temperature update runs
 * that step first and the switch steps after it.
 */
#include "models/controlled_source_install.h"

#include "models/controlled_sources.h"
#include "models/switches.h"
#include "models/temperature_update.h"
#include "solver/ac_stamping.h"
#include "solver/stamping.h"

namespace qv {
namespace {

// The device step of the temperature update that was installed before ours; it still runs
// first.
MessageId (*g_earlierDeviceSteps)(double& temperature) = nullptr;

MessageId SwitchTemperatureSteps(double& temperature) {
  // Null when no step was installed before. A non-zero message from any step returns at once, so
  // the later ones do not run.
  if (g_earlierDeviceSteps)
    if (MessageId r = g_earlierDeviceSteps(temperature)) return r;
  if (MessageId r = SetUpVoltageSwitchInstances()) return r;
  return SetUpCurrentSwitchInstances();
}

}  // namespace

void InstallControlledSourcesAndSwitches() {
  RegisterDeviceKind(DeviceKind::DependentSource, sizeof(DependentSource), nullptr);
  // The polynomial record points to separate control and coefficient tables, and it alone here
  // passes a release routine.
  RegisterDeviceKind(DeviceKind::PolySource, sizeof(PolySource), ReleasePolySource);
  RegisterDeviceKind(DeviceKind::Switch, sizeof(Switch), nullptr);
  RegisterDeviceKind(DeviceKind::VoltageSwitch, sizeof(VoltageSwitch), nullptr);
  RegisterDeviceKind(DeviceKind::CurrentSwitch, sizeof(CurrentSwitch), nullptr);

  RegisterBranchNumbering(DeviceKind::DependentSource, NumberDependentSourceBranches);
  RegisterBranchNumbering(DeviceKind::PolySource, NumberPolySourceBranches);

  // Set-up and load belong together: LoadPolySources stamps by position, in the order
  // SetUpPolySources allocated the elements, so change both or neither.
  RegisterSetUpRoutine(SetUpStep::DependentSources, SetUpDependentSources);
  RegisterSetUpRoutine(SetUpStep::PolySources, SetUpPolySources);
  RegisterSetUpRoutine(SetUpStep::VoltageSwitches, SetUpVoltageSwitches);
  RegisterSetUpRoutine(SetUpStep::CurrentSwitches, SetUpCurrentSwitches);
  RegisterSetUpRoutine(SetUpStep::Switches, SetUpSwitches);
  RegisterLoadRoutine(LoadStep::DependentSources, LoadDependentSources);
  RegisterLoadRoutine(LoadStep::PolySources, LoadPolySources);
  RegisterLoadRoutine(LoadStep::VoltageSwitches, LoadVoltageSwitches);
  RegisterLoadRoutine(LoadStep::CurrentSwitches, LoadCurrentSwitches);
  RegisterLoadRoutine(LoadStep::Switches, LoadSwitches);
  RegisterAcLoadRoutine(AcLoadStep::DependentSources, LoadAcDependentSources);
  RegisterAcLoadRoutine(AcLoadStep::PolySources, LoadAcPolySources);
  RegisterAcLoadRoutine(AcLoadStep::Switches, LoadAcSwitches);

  TemperatureStepHooks& temperature = TemperatureHookTable();
  // Without this test a second call would save SwitchTemperatureSteps as its own predecessor, and
  // it would call itself without end.
  if (temperature.deviceSteps != SwitchTemperatureSteps) {
    g_earlierDeviceSteps = temperature.deviceSteps;
    temperature.deviceSteps = SwitchTemperatureSteps;
  }
}

}  // namespace qv
