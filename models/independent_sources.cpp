// Independent sources: values per point, set-up and load stamps, AC excitation, step limit.
#include "models/independent_sources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "models/passive_devices.h"
#include "models/source_waveforms.h"
#include "solver/ac_stamping.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {

namespace {

// Turns the independent sources into numbers and puts them into the circuit equations. Set-up
// reserves a branch equation for each source that fixes a voltage, while SPICE-form current
// sources act on the right-hand side alone. EvaluateSourceValues has to run before the load at a
// new time, because LoadIndependentSources reads the stored value field and not the waveform. PWL
// sources also carry trigger state, which EvaluateSourceExpressions and ResetPwlSources keep
// between points. The AC load does not use the stored values: one pass stamps the excitation and a
// separate power pass reads the solution back.
constexpr int kPulVzero = 0, kPulVone = 1, kPulP1 = 2, kPulP2 = 3, kPulP3 = 4, kPulP4 = 5, kPulP5 = 6;
constexpr int kSinF = 0, kSinA = 1, kSinDc = 2, kSinPh = 3, kSinRp = 5, kSinTau = 6;
constexpr double kNoLimit = 1e30;

bool IsVoltageSource(const SpiceSource* s) { return s->typeCode == kSourceTypeVoltage; }

// Transient and distortion runs play the waveforms from their first value; the other
// analyses start them from the DC value.
bool WaveformAnalysis() {
  int kind = Solver().g_solveKind;
  return kind == 0 || kind == 3;
}

double SineModelValue(const SineSource* s, double t) {
  const ModelInstance* m = s->header.model;
  return SineValue(t, 2, ModelValue(m, kSinDc, 0.0), ModelValue(m, kSinF, 1e6), ModelValue(m, kSinA, 1.0),
                   ModelValue(m, kSinTau, 0.0), ModelValue(m, kSinRp, 0.0), 0.0, ModelValue(m, kSinPh, 0.0), 0.0,
                   0.0);
}

double PulseModelValue(const PulseSource* s, double t) {
  const ModelInstance* m = s->header.model;
  // P1 to P4 are corner times, not durations, and P5 is the period: the defaults rise between 0.1
  // and 0.11 us, fall between 0.5 and 0.51 us and repeat after 1 us.
  return PulseWaveValue(t, ModelValue(m, kPulVzero, 0.0), ModelValue(m, kPulVone, 5.0), ModelValue(m, kPulP1, 1e-7),
                        ModelValue(m, kPulP2, 1.1e-7), ModelValue(m, kPulP3, 5e-7), ModelValue(m, kPulP4, 5.1e-7),
                        ModelValue(m, kPulP5, 1e-6));
}

double BranchCurrent(int branch) { return Solver().g_solution[branch]; }
double Voltage(int plus, int minus) { return Solver().g_solution[plus] - Solver().g_solution[minus]; }

void AddGenerated(DeviceInstance& h, double power) {
  // The device's own figure is overwritten by each load but the total accumulates, so the total
  // must be cleared before a new load pass.
  h.powers->generatedPower.real = power;
  Solver().g_generatedTotal.real += power;
}

}  // namespace

MessageId SpiceSourceValue(SpiceSource* s, double t, double* value) {
  const double* p = s->parameters;
  const double dc = p[kParamDc];
  // In the other analyses the DC value stands in for the first waveform level: with p[0] = 0 and a
  // DC value of 5, a pulse starts from 5.
  const bool waveform = WaveformAnalysis();
  switch (s->form) {
    case kFormDc:
      *value = dc;
      return 0;
    // The delay is taken off the time, and the rise, width and fall durations become cumulative
    // corners. A rise of 1, a width of 5 and a fall of 2 give corners at 0, 1, 6 and 8.
    case kFormPulse:
      *value = PulseWaveValue(t - p[2], waveform ? p[0] : dc, p[1], 0.0, p[3], p[3] + p[5], p[3] + p[5] + p[4], p[6]);
      return 0;
    // The damping p[4] is a rate and is passed on as its reciprocal, so 4 becomes 0.25; zero is
    // passed as 0 to avoid the division. The phase is converted from degrees.
    case kFormSin:
      *value = SineValue(t, 2, waveform ? p[0] : dc, p[2], p[1], p[4] == 0.0 ? 0.0 : 1.0 / p[4], 1e30, p[3],
                         p[5] * std::numbers::pi / 180.0, 0.0, 0.0);
      return 0;
    case kFormExp:
      *value = ExpWaveValue(t, waveform ? p[0] : dc, p[1], p[2], p[3], p[4], p[5]);
      return 0;
    case kFormSffm:
      *value = SineValue(t, 5, waveform ? p[0] : dc, p[2], p[1], 0.0, 1e30, 0.0, 0.0, p[3], p[4]);
      return 0;
    case kFormGaussian:
      *value = GaussianWaveValue(t, p[0], p[1], p[2], p[3], dc);
      return 0;
    case kFormPwl:
    case kFormNoise:
      return SampledSourceValue(s, t, value);
    default:
      return 0;  // Define: the value is set elsewhere
  }
}

// Stores the value of each source at the present time for the loads that follow. The first SPICE
// source that fails ends the pass, so the sources after it keep their earlier values.
MessageId EvaluateSourceValues() {
  const double t = Solver().g_time;
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource)) s->value = SineModelValue(s, t);
  for (PulseSource* s : Devices<PulseSource>(DeviceKind::PulseSource)) s->value = PulseModelValue(s, t);
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (MessageId e = SpiceSourceValue(s, t, &s->value)) return e;
  if (ModelHookTable().userSourceValue)
    for (UserSource* s : Devices<UserSource>(DeviceKind::UserSource)) {
      // Starts at zero so that a hook that writes nothing yields 0. With no hook installed, the
      // user sources keep the value they had.
      double v[2] = {0.0, 0.0};
      ModelHookTable().userSourceValue(&s->header, t, v);
      s->value = v[0];
    }
  return 0;
}

void EvaluateSourceExpressions() {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (s->form != kFormPwl) continue;
    double trigger = 1.0;
    // Only an expression that evaluates without error to exactly zero switches the source off. A
    // source with no trigger expression, or one whose evaluation fails, counts as triggered.
    if (s->trigger.tokenCount > 0 && EvaluateDeviceExpression(s->trigger, &trigger) == 0 && trigger == 0.0) {
      s->triggerActive = 0;
      continue;
    }
    // The time is taken only on the change from inactive to active. Refreshing it at every point
    // would restart the sample table each time.
    if (!s->triggerActive) s->triggerTime = Solver().g_time;
    s->triggerActive = 1;
  }
}

void ResetPwlSources() {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (s->form != kFormPwl) continue;
    // Leaving the source inactive makes the next EvaluateSourceExpressions see a fresh trigger and
    // take the time anew.
    s->triggerActive = 0;
    s->triggerTime = SourceGlobals().g_startTime;
  }
}

MessageId RegenerateRandomSources() {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (s->form == kFormPwl || s->form == kFormNoise)
      if (MessageId e = BuildSourceSamples(s, false)) return e;
  return 0;
}

MessageId SetUpIndependentSources() {
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource))
    if (MessageId e = SetUpBranch(s->branch, s->plus, s->minus)) return e;
  for (PulseSource* s : Devices<PulseSource>(DeviceKind::PulseSource))
    if (MessageId e = SetUpBranch(s->branch, s->plus, s->minus)) return e;
  // Current sources need no unknown of their own. The load walks the four kinds in this same order
  // and gives StampVoltageBranch no node numbers, so keep both routines in step.
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (IsVoltageSource(s))
      if (MessageId e = SetUpBranch(s->branch, s->plus, s->minus)) return e;
  for (UserSource* s : Devices<UserSource>(DeviceKind::UserSource))
    if (MessageId e = SetUpBranch(s->branch, s->plus, s->minus)) return e;
  return 0;
}

MessageId LoadIndependentSources() {
  SolverState& st = Solver();
  const double factor = st.g_sourceFactor;
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource)) {
    StampVoltageBranch(s->branch, factor * s->value);
    // Branch current counts as positive from plus to minus through the source, hence the minus
    // sign: 5 V with a branch current of -2 A generates 10 W.
    if (s->header.flagsB) AddGenerated(s->header, -BranchCurrent(s->branch) * s->value);
    if (s->header.flagsA) s->header.deviceCurrent.real = BranchCurrent(s->branch);
  }
  for (PulseSource* s : Devices<PulseSource>(DeviceKind::PulseSource)) {
    StampVoltageBranch(s->branch, factor * s->value);
    if (s->header.flagsB) AddGenerated(s->header, -BranchCurrent(s->branch) * s->value);
    if (s->header.flagsA) s->header.deviceCurrent.real = BranchCurrent(s->branch);
  }
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (IsVoltageSource(s)) {
      StampVoltageBranch(s->branch, factor * s->value);
    } else {
      // The current leaves the plus node and enters the minus node through the source, so 2 A
      // takes 2 from one right-hand side entry and adds 2 to the other.
      st.g_rhsVector[s->plus] -= factor * s->value;
      st.g_rhsVector[s->minus] += factor * s->value;
    }
    if (s->header.flagsA || s->header.flagsB) {
      double current = IsVoltageSource(s) ? BranchCurrent(s->branch) : s->value;
      s->header.deviceCurrent.real = current;
      AddGenerated(s->header, -current * Voltage(s->plus, s->minus));
    }
  }
  for (UserSource* s : Devices<UserSource>(DeviceKind::UserSource)) {
    StampVoltageBranch(s->branch, factor * s->value);
    if (s->header.flagsB) AddGenerated(s->header, -BranchCurrent(s->branch) * Voltage(s->plus, s->minus));
    if (s->header.flagsA) s->header.deviceCurrent.real = BranchCurrent(s->branch);
  }
  return 0;
}

double SourceTimeStepLimit() {
  double limit = kNoLimit;
  auto take = [&limit](double frequency) {
    // Allows a tenth of a period: 1 MHz limits the step to 0.1 us. A zero frequency has no period
    // and sets no limit.
    if (frequency != 0.0) limit = std::min(limit, 0.1 / frequency);
  };
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource)) take(ModelValue(s->header.model, kSinF, 1e6));
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (s->form == kFormSin) take(s->parameters[2]);
    // An SFFM source has two frequencies, and the higher one decides.
    if (s->form == kFormSffm) {
      take(s->parameters[2]);
      take(s->parameters[4]);
    }
  }
  return limit;
}

MessageId LoadAcSources(int powerPass) {
  SolverState& st = Solver();
  std::vector<double>& rhs = st.g_rhsVector;
  const std::vector<double>& x = st.g_acSolution;
  auto excite = [&](int branch, int plus, int minus, double a, double b) -> MessageId {
    // The AC vectors interleave real and imaginary parts, so unknown n occupies entries 2n and 2n
    // + 1.
    rhs[2 * branch] += a;
    rhs[2 * branch + 1] += b;
    return StampAcBranchIncidence(branch, plus, minus);
  };
  auto voltagePower = [&](DeviceInstance& h, int branch, int plus, int minus) {
    AcSourcePower(&h, branch, minus, plus);
  };
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource)) {
    if (powerPass) voltagePower(s->header, s->branch, s->plus, s->minus);
    else if (MessageId e = excite(s->branch, s->plus, s->minus, 1.0, 0.0)) return e;
  }
  for (PulseSource* s : Devices<PulseSource>(DeviceKind::PulseSource)) {
    if (powerPass) voltagePower(s->header, s->branch, s->plus, s->minus);
    else if (MessageId e = excite(s->branch, s->plus, s->minus, 1.0, 0.0)) return e;
  }
  for (UserSource* s : Devices<UserSource>(DeviceKind::UserSource)) {
    if (powerPass) {
      voltagePower(s->header, s->branch, s->plus, s->minus);
      continue;
    }
    // The hook receives the frequency in Hz here, where EvaluateSourceValues passes the time, and
    // its two results become the real and imaginary excitation. Without a hook the stored acValue
    // is used.
    if (ModelHookTable().userSourceValue) {
      double v[2] = {0.0, 0.0};
      ModelHookTable().userSourceValue(&s->header, st.g_omega / (2.0 * std::numbers::pi), v);
      s->acValue = {v[0], v[1]};
    }
    if (MessageId e = excite(s->branch, s->plus, s->minus, s->acValue.real, s->acValue.imaginary)) return e;
  }
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    const double magnitude = s->parameters[kParamAcMagnitude];
    const double phase = s->parameters[kParamAcPhase] * std::numbers::pi / 180.0;
    // Polar to rectangular: magnitude 2 at 90 degrees gives a = 0 and b = 2.
    const double a = magnitude * std::cos(phase), b = magnitude * std::sin(phase);
    if (powerPass) {
      if (IsVoltageSource(s)) {
        voltagePower(s->header, s->branch, s->plus, s->minus);
      } else {
        ComplexValue v{x[2 * s->plus] - x[2 * s->minus], x[2 * s->plus + 1] - x[2 * s->minus + 1]};
        s->header.acDeviceCurrent = {a, b};
        // Minus the complex product of voltage and current: 1 A real with 3 + 4j volts gives -3 -
        // 4j.
        ComplexValue p{-(a * v.real - b * v.imaginary), -(a * v.imaginary + b * v.real)};
        s->header.powers->acGeneratedPower = p;
        st.g_generatedTotal.real += p.real;
        st.g_generatedTotal.imaginary += p.imaginary;
      }
      continue;
    }
    if (IsVoltageSource(s)) {
      if (MessageId e = excite(s->branch, s->plus, s->minus, a, b)) return e;
    } else {
      rhs[2 * s->plus] -= a;
      rhs[2 * s->plus + 1] -= b;
      rhs[2 * s->minus] += a;
      rhs[2 * s->minus + 1] += b;
    }
    const DeviceModelHooks& hooks = ModelHookTable();
    // A source across the transfer nodes, in either orientation, reports its magnitude as the
    // reference. If several match, the last in the list wins.
    if (hooks.transferMagnitude &&
        ((hooks.transferNodes[0] == s->plus && hooks.transferNodes[1] == s->minus) ||
         (hooks.transferNodes[0] == s->minus && hooks.transferNodes[1] == s->plus)))
      *hooks.transferMagnitude = std::sqrt(a * a + b * b);
  }
  return 0;
}

}  // namespace qv
