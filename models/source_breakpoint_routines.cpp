// The independent sources' part of the breakpoint pass that starts every transient run:
// pulse models schedule the corners of every period, PWL and NOISE sources rebuild their
// sample tables and put a breakpoint on every sample, and SPICE-form sources complete the
// parameters their line left out (defaults depend on the print step and the stop time,
// so they are only known now) before scheduling their corners.
#include "models/source_breakpoint_routines.h"

#include "models/independent_sources.h"
#include "models/passive_devices.h"
#include "devices/source_records.h"
#include "solver/event_list.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/source_breakpoints.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

// PUL model parameters: VZERO, VONE, P1 .. P5 (P5 the period).
constexpr int kPulParameterCount = 7;
const double kPulDefaults[kPulParameterCount] = {0.0, 5.0, 1e-7, 1.1e-7, 5e-7, 5.1e-7, 1e-6};

MessageId SchedulePulseModels() {
  for (PulseSource* s : Devices<PulseSource>(DeviceKind::PulseSource)) {
    double corners[kPulParameterCount];
    for (int i = 0; i < kPulParameterCount; ++i) corners[i] = ModelValue(s->header.model, i, kPulDefaults[i]);
    if (corners[6] == 0.0) continue;
    double periodStart = 0.0;
    std::uint32_t lastTick = 0;
    const std::uint32_t endTick = EndTick();
    do {
      if (!ConfirmPulsePeriods(corners[6])) return kMsgStoppedByUser;
      if (MessageId r = SchedulePulseCorners(periodStart, corners, 0, 0, lastTick)) return r;
      if (RunStopRequested()) return 0;
    } while (lastTick <= endTick && lastTick != 0xFFFFFFFFu && corners[6] > 0.0);
  }
  return 0;
}

bool Given(const SpiceSource* s, int index) { return index <= s->lastParameter; }

void Default(SpiceSource* s, int index, double value) {
  if (!Given(s, index)) s->parameters[index] = value;
}

MessageId ScheduleAt(double time) {
  std::uint32_t tick = 0;
  if (!TimeToTick(time, tick)) return 0;
  return ScheduleEvent(tick, 0, 0, kEventBreakpoint, 0, 0, 0);
}

MessageId ScheduleSpiceSource(SpiceSource* s) {
  const double printStep = Transient().g_printStep;
  const double stopTime = Solver().g_stopTime;
  double* p = s->parameters;
  switch (s->form) {
    case kFormPulse: {
      SpicePulse pulse{p[0], p[1], p[2], p[3], p[4], p[5], p[6], s->lastParameter};
      CompleteSpicePulse(pulse);
      p[2] = pulse.td;
      p[3] = pulse.tr;
      p[4] = pulse.tf;
      p[5] = pulse.pw;
      p[6] = pulse.per;
      return ScheduleSpicePulseBreakpoints(pulse);
    }
    case kFormSin:
      Default(s, 2, stopTime > 0.0 ? 1.0 / stopTime : 0.0);
      return ScheduleAt(p[3]);
    case kFormExp:
      Default(s, 2, 0.0);
      Default(s, 3, printStep);
      Default(s, 4, p[2] + printStep);
      Default(s, 5, printStep);
      if (MessageId r = ScheduleAt(p[2])) return r;
      return ScheduleAt(p[4]);
    case kFormPwl:
    case kFormNoise:
      return ScheduleTimeListBreakpoints(s->sampleTimes, s->sampleCount, s->noBreakpoints != 0);
    case kFormSffm:
      Default(s, 2, stopTime > 0.0 ? 1.0 / stopTime : 0.0);
      Default(s, 4, stopTime > 0.0 ? 1.0 / stopTime : 0.0);
      return 0;
    case kFormGaussian:
      Default(s, 3, stopTime);
      return 0;
    default:
      return 0;
  }
}

MessageId ScheduleSpiceSources() {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (RunStopRequested()) return 0;
    if (MessageId r = ScheduleSpiceSource(s)) return r;
  }
  return 0;
}

}  // namespace

void InstallSourceBreakpointRoutines() {
  RegisterBreakpointRoutine(BreakpointSource::PulseModels, SchedulePulseModels);
  RegisterBreakpointRoutine(BreakpointSource::RandomSourceTables, RegenerateRandomSources);
  RegisterBreakpointRoutine(BreakpointSource::SpiceSources, ScheduleSpiceSources);
}

}  // namespace qv
