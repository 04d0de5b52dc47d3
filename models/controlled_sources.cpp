// The linear dependent sources (IofV, IofI, VofV, VofI): branch numbering, set-up, load
// and AC load; and the branch look-up of the voltage sources that control other devices.
#include "models/controlled_sources.h"

#include "devices/source_records.h"
#include "solver/ac_stamping.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

// The controlled-source pattern of the solver: 0 IofV, 1 IofI, 2 VofV, 3 VofI; -1 for a
// record whose type is none of them (it stamps nothing).
int PatternOf(const DependentSource* s) {
  const int type = s->electricalType - kTypeIofV;
  return type >= 0 && type <= 3 ? type : -1;
}

// The branch that carries the output current of a voltage output: k for VofV, k + 1 for
// VofI (k is the sense branch there).
int OutputBranch(const DependentSource* s) {
  return s->electricalType == kTypeVofV ? s->branch : s->branch + 1;
}

template <class T>
const T* FindInstance(DeviceKind kind, const DeviceInstance* instance) {
  for (const T* d : Devices<T>(kind))
    if (&d->header == instance) return d;
  return nullptr;
}

}  // namespace

int VoltageSourceBranch(const DeviceInstance* source) {
  if (!source) return 0;
  if (const auto* s = FindInstance<SpiceSource>(DeviceKind::SpiceSource, source))
    return s->typeCode == kSourceTypeVoltage ? s->branch : 0;
  if (const auto* s = FindInstance<PulseSource>(DeviceKind::PulseSource, source)) return s->branch;
  if (const auto* s = FindInstance<SineSource>(DeviceKind::SineSource, source)) return s->branch;
  if (const auto* s = FindInstance<UserSource>(DeviceKind::UserSource, source)) return s->branch;
  return 0;
}

int NumberDependentSourceBranches(DeviceInstance* d, int last) {
  auto* s = reinterpret_cast<DependentSource*>(d);
  switch (s->electricalType) {
    case kTypeIofI:
    case kTypeVofV:
      s->branch = last + 1;
      return last + 1;
    case kTypeVofI:
      s->branch = last + 1;  // the sense branch; the output branch follows it
      return last + 2;
    default:
      s->branch = 0;
      return last;
  }
}

MessageId SetUpDependentSources() {
  for (DependentSource* s : Devices<DependentSource>(DeviceKind::DependentSource)) {
    const int type = PatternOf(s);
    if (type < 0) continue;
    if (MessageId e = SetUpControlledSource(type, s->branch, s->controlPlus, s->controlMinus, s->outputPlus,
                                            s->outputMinus))
      return e;
  }
  return 0;
}

MessageId LoadDependentSources() {
  SolverState& st = Solver();
  const std::vector<double>& x = st.g_solution;
  for (DependentSource* s : Devices<DependentSource>(DeviceKind::DependentSource)) {
    const int type = PatternOf(s);
    if (type < 0) continue;
    StampControlledSource(type, s->gain);
    if (s->electricalType == kTypeIofV)
      s->outputValue = s->gain * (x[s->controlPlus] - x[s->controlMinus]);
    else if (s->electricalType == kTypeIofI)
      s->outputValue = s->gain * x[s->branch];
    DeviceInstance& h = s->header;
    if (!h.flagsA && !h.flagsB) continue;
    const double current = DependentHasVoltageOutput(s->electricalType) ? x[OutputBranch(s)] : s->outputValue;
    h.deviceCurrent.real = current;
    if (h.flagsB) {
      const double absorbed = current * (x[s->outputPlus] - x[s->outputMinus]);
      h.powers->generatedPower.real = -absorbed;
      st.g_generatedTotal.real -= absorbed;
    }
  }
  return 0;
}

MessageId LoadAcDependentSources(int powerPass) {
  for (DependentSource* s : Devices<DependentSource>(DeviceKind::DependentSource)) {
    const int type = PatternOf(s);
    if (type < 0) continue;
    if (!powerPass) {
      // The source owns its sense branch k; a VofI's output branch is k + 1.
      if (MessageId e = StampAcControlledSource(1, s->branch, s->branch + 1, s->controlPlus, s->outputPlus,
                                                s->outputMinus, s->gain, 0.0, type, 1, s->controlMinus))
        return e;
      continue;
    }
    DeviceInstance& h = s->header;
    h.acDeviceCurrent = h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = ComplexValue{0.0, 0.0};
    AcControlledSourcePower(&h.acDeviceCurrent, ComplexValue{s->gain, 0.0}, s->outputMinus, &h.powers->acGeneratedPower, type,
                            s->branch, OutputBranch(s), s->controlPlus, s->controlMinus, s->outputPlus);
  }
  return 0;
}

}  // namespace qv
