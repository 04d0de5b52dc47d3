/*
 * Connects the resistors, capacitors, inductors, magnetic parts, independent sources, transmission
 * lines, sample-and-holds and timers to the solver by handing it function pointers; no device
 * equation is worked out here. Small adapters give routines of different shapes the signature a
 * slot expects, or join two device kinds in one slot in a fixed order. Where joined routines
 * report a MessageId, the first non-zero one ends the sequence and goes back to the caller. The
 * installer fills the tables by kind and by step, then sets the transient hooks through which a
 * run evaluates, accepts, restores and resets device state.
 */
#include "models/linear_devices.h"

#include "models/controlled_source_install.h"
#include "models/device_point_routines.h"
#include "models/independent_sources.h"
#include "models/initial_states.h"
#include "models/inductors.h"
#include "models/passive_devices.h"
#include "models/sample_holds.h"
#include "models/source_breakpoint_routines.h"
#include "models/timers.h"
#include "models/transmission_lines.h"
#include "solver/ac_stamping.h"
#include "solver/source_breakpoints.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"
#include "models/device_release.h"

namespace qv {

namespace {

// Takes the highest number used so far and returns the new highest, so calls chain from device to
// device: last = 7 stores 8 and returns 8. The cast is unchecked, so T must be the record type
// registered for the kind.
template <class T>
int NumberBranch(DeviceInstance* d, int last) {
  reinterpret_cast<T*>(d)->branch = last + 1;
  return last + 1;
}

// Only the voltage type takes a number. For other types last comes back unchanged, so the next
// device gets the following number and the sequence has no gap.
int NumberSpiceSource(DeviceInstance* d, int last) {
  auto* s = reinterpret_cast<SpiceSource*>(d);
  if (s->typeCode != kSourceTypeVoltage) return last;
  s->branch = last + 1;
  return last + 1;
}

// Couplings are loaded only when powerPass is 0; other passes report success without touching
// them.
MessageId LoadAcCouplingsPass(int powerPass) { return powerPass ? 0 : LoadAcCouplings(); }

// Accepting and restoring a point share one core routine, told apart by its argument: 1 here, 2 in
// RestoreMagneticCores.
MessageId AcceptMagneticCores() {
  UpdateMagneticCores(1);
  return 0;
}
void RestoreMagneticCores() { UpdateMagneticCores(2); }

// A line takes two consecutive numbers, one per port: last = 4 gives 5 and 6 and returns 6.
// Returning less would let the next device share a port's number.
int NumberLinePorts(DeviceInstance* d, int last) {
  auto* line = reinterpret_cast<TransmissionLine*>(d);
  line->branch1 = last + 1;
  line->branch2 = last + 2;
  return last + 2;
}

// The line ports are voltage branches of the source pass, after the other sources.
MessageId SetUpSourceBranches() {
  if (MessageId r = SetUpIndependentSources()) return r;
  return SetUpTransmissionLinePorts();
}
// Follows the order of SetUpSourceBranches; if the independent sources fail, the line ports are
// not loaded in that pass.
MessageId LoadSourceBranches() {
  if (MessageId r = LoadIndependentSources()) return r;
  return LoadTransmissionLinePorts();
}
// Sample-and-holds have no AC step of their own in the installer, so their AC load depends on this
// call.
MessageId LoadAcSourceBranches(int powerPass) {
  if (MessageId r = LoadAcSources(powerPass)) return r;
  return LoadAcSampleAndHolds(powerPass);
}

// Values of a time or sweep point: the source waveforms and the lines' delayed waves.
MessageId EvaluatePointValues() {
  if (MessageId r = EvaluateSourceValues()) return r;
  return EvaluateTransmissionLineValues();
}

// A failure in the line step returns before sampled values are saved or timers updated, leaving
// those as they were.
MessageId AcceptTimedDevicePoint() {
  if (MessageId r = AcceptTransmissionLinePoint()) return r;
  SaveSampleAndHoldValues();
  UpdateTimers();
  // A PWL whose trigger has just become true plays from this accepted point on.
  EvaluateSourceExpressions();
  return 0;
}

MessageId ResetRunDevices(bool full) {
  ResetSampleAndHolds(full ? 1 : 0);
  return 0;
}

// Every (re)start of a transient case: the timers restart before the sampling
// breakpoints are scheduled, and triggered PWL sources wait for their trigger again.
MessageId StartTimedParts() {
  ResetTimers();
  // The sources hold their own copy of the start time, refreshed before the PWL reset and the
  // scheduling below.
  SourceGlobals().g_startTime = Transient().g_startTime;
  ResetPwlSources();
  return ScheduleSampleTimes();
}

}  // namespace

void InstallLinearDevices() {
  RegisterDeviceKind(DeviceKind::Resistor, sizeof(Resistor), ReleaseResistor);
  RegisterDeviceKind(DeviceKind::Capacitor, sizeof(Capacitor), ReleaseCapacitor);
  RegisterDeviceKind(DeviceKind::Inductor, sizeof(Inductor), ReleaseInductor);
  // A capacitor's charge and an inductor's flux: one state each.
  ClaimStateSlots(DeviceKind::Capacitor, 1);
  ClaimStateSlots(DeviceKind::Inductor, 1);
  RegisterDeviceKind(DeviceKind::InductorCoupling, sizeof(InductorCoupling), ReleaseInductorCoupling);
  RegisterDeviceKind(DeviceKind::MagneticCore, sizeof(MagneticCore), ReleaseMagneticCore);
  // Sine and pulse sources register no release routine, unlike the user and SPICE sources below.
  RegisterDeviceKind(DeviceKind::SineSource, sizeof(SineSource), nullptr);
  RegisterDeviceKind(DeviceKind::PulseSource, sizeof(PulseSource), nullptr);
  RegisterDeviceKind(DeviceKind::UserSource, sizeof(UserSource), ReleaseUserSource);
  RegisterDeviceKind(DeviceKind::SpiceSource, sizeof(SpiceSource), ReleaseSpiceSource);

  RegisterBranchNumbering(DeviceKind::SineSource, NumberBranch<SineSource>);
  RegisterBranchNumbering(DeviceKind::PulseSource, NumberBranch<PulseSource>);
  RegisterBranchNumbering(DeviceKind::UserSource, NumberBranch<UserSource>);
  RegisterBranchNumbering(DeviceKind::SpiceSource, NumberSpiceSource);

  RegisterDeviceKind(DeviceKind::TransmissionLine, sizeof(TransmissionLine), DestroyTransmissionLine);
  RegisterDeviceKind(DeviceKind::SampleAndHold, sizeof(SampleAndHold), DestroySampleAndHold);
  RegisterDeviceKind(DeviceKind::Timer, sizeof(Timer), DestroyTimer);
  RegisterBranchNumbering(DeviceKind::SampleAndHold, NumberBranch<SampleAndHold>);
  // A line has branch1 and branch2 instead of a single branch field, so the template cannot number
  // it.
  RegisterBranchNumbering(DeviceKind::TransmissionLine, NumberLinePorts);

  RegisterSetUpRoutine(SetUpStep::SampleAndHolds, SetUpSampleAndHolds);
  RegisterSetUpRoutine(SetUpStep::TransmissionLines, SetUpTransmissionLines);
  // Lines are set up in two places: their own step above, and their ports here behind the
  // independent sources. The load steps are split the same way.
  RegisterSetUpRoutine(SetUpStep::IndependentSources, SetUpSourceBranches);
  RegisterSetUpRoutine(SetUpStep::Resistors, SetUpResistors);
  RegisterSetUpRoutine(SetUpStep::Inductors, SetUpInductors);
  RegisterSetUpRoutine(SetUpStep::Capacitors, SetUpCapacitors);
  RegisterLoadRoutine(LoadStep::Timers, LoadTimers);
  RegisterLoadRoutine(LoadStep::SampleAndHolds, LoadSampleAndHolds);
  RegisterLoadRoutine(LoadStep::TransmissionLines, LoadTransmissionLines);
  RegisterLoadRoutine(LoadStep::IndependentSources, LoadSourceBranches);
  RegisterLoadRoutine(LoadStep::Resistors, LoadResistors);
  RegisterLoadRoutine(LoadStep::Inductors, LoadInductors);
  RegisterLoadRoutine(LoadStep::Capacitors, LoadCapacitors);
  RegisterAcLoadRoutine(AcLoadStep::Resistors, LoadAcResistors);
  RegisterAcLoadRoutine(AcLoadStep::Capacitors, LoadAcCapacitors);
  RegisterAcLoadRoutine(AcLoadStep::Inductors, LoadAcInductors);
  RegisterAcLoadRoutine(AcLoadStep::Couplings, LoadAcCouplingsPass);
  RegisterAcLoadRoutine(AcLoadStep::Sources, LoadAcSourceBranches);
  RegisterAcLoadRoutine(AcLoadStep::TransmissionLines, LoadAcTransmissionLines);

  // What the drivers ask of the sources and of the kinds with histories.
  InstallSourceBreakpointRoutines();
  // This slot also restarts the timers and the triggered PWL sources, so it matters to circuits
  // without a sample-and-hold.
  RegisterBreakpointRoutine(BreakpointSource::SampleAndHolds, StartTimedParts);
  RegisterAcceptPointRoutine(AcceptMagneticCores);
  RegisterAcceptPointRoutine(AcceptTimedDevicePoint);
  RegisterRestorePointRoutine(RestoreMagneticCores);
  RegisterRestorePointRoutine(RestoreSampleAndHoldValues);
  // A reference, so the assignments below change the shared hooks and not a copy.
  TransientDeviceHooks& hooks = TransientHooks();
  hooks.evaluateSourceValues = EvaluatePointValues;
  hooks.sourceTimeStepLimit = SourceTimeStepLimit;
  hooks.acceptDevicePoint = AcceptDevicePoints;
  hooks.restoreDevicePoint = RestoreDevicePoints;
  hooks.initDigitalDevices = ResetRunDevices;
  InstallInitialStateRoutines();
  InstallControlledSourcesAndSwitches();
}

}  // namespace qv
