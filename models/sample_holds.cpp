// Sample-and-hold parts: sampling in the load pass, the held value's backup for rejected
// steps, and the breakpoints that land time points on the sampling instants.
#include "models/device_release.h"
#include "models/sample_holds.h"

#include <algorithm>
#include <cmath>

#include "expr/compiled_expression.h"
#include "models/device_values.h"
#include "solver/ac_stamping.h"
#include "solver/event_list.h"
#include "solver/newton.h"
#include "solver/solver_hooks.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

constexpr int kNonConvergenceCode = 32;

// Relative tolerance of sampling instants and of the held output.
double SampleTolerance() { return Options().RELTOL * 0.001; }

// The run's default period replaces one that is not positive.
void CompletePeriod(SampleAndHold* sh) {
  // The negated test also replaces a NaN period. A stop time of 5 gives a period of 0.005.
  if (!(sh->period > 0.0)) sh->period = Solver().g_stopTime * 0.001;
}

bool SamplesNow(const SampleAndHold* sh) {
  const SolverState& s = Solver();
  if (s.g_dcSolution || Transient().g_acceptedPoints == 0) return true;
  return AtSamplingInstant(s.g_time, Transient().g_startTime, sh->period);
}

// The output must reach the stamped held value before the point counts as converged;
// a fresh periodic sample also takes at least two more iterations.
void TestHeldOutput(SampleAndHold* sh, bool freshSample) {
  SolverState& s = Solver();
  const double v = s.g_solution[sh->plus] - s.g_solution[sh->minus];
  const double target = s.g_sourceFactor * sh->held;  // what the branch is stamped with
  // With RELTOL 0.001 the relative tolerance is 1e-6, so a target of 5 accepts an error of about
  // 5e-6. There is no absolute floor.
  if ((freshSample && s.g_iterationCount < 2) ||
      std::fabs(target - v) > std::max(std::fabs(target), std::fabs(v)) * SampleTolerance()) {
    ++s.g_nonConvergedCount;
    RecordNonConvergence(sh, kNonConvergenceCode, sh->held);
  }
}

// Runs again on each iteration of a sampling pass, so the held value follows the input until the
// point converges.
MessageId Sample(SampleAndHold* sh) {
  if (MessageId r = EvaluateDeviceExpression(sh->input, &sh->held)) return r;
  TestHeldOutput(sh, true);
  return 0;
}

MessageId Track(SampleAndHold* sh) {
  double control = 0.0;
  if (MessageId r = EvaluateDeviceExpression(sh->control, &control)) return r;
  // A zero control leaves the held value as it was and skips the convergence test.
  if (control == 0.0) return 0;
  if (MessageId r = EvaluateDeviceExpression(sh->input, &sh->held)) return r;
  TestHeldOutput(sh, false);
  return 0;
}

// Tick of an instant, rounded up; false beyond the tick range.
bool CeilTick(double time, std::uint32_t* tick) {
  const double x = std::ceil(time / Solver().g_digitalTick);
  // Written so that NaN fails as well; the bound is the largest 32-bit tick. On failure the
  // caller's tick is left untouched.
  if (!(x <= 4294967295.0)) return false;
  *tick = x > 0.0 ? static_cast<std::uint32_t>(x) : 0u;
  return true;
}

}  // namespace

void FreeOwnedExpression(DeviceExpression& e) { FreeDeviceExpression(e); }

bool AtSamplingInstant(double t, double start, double period) {
  if (!(period > 0.0)) return false;
  const double tolerance = Solver().g_stopTime * SampleTolerance();
  const double x = t - start;
  // The 0.001 nudge picks the coming instant when t falls just short of it; the test below also
  // covers the next one. With start 0, period 1, stop time 10 and RELTOL 0.001 the tolerance is
  // 1e-5: t = 2.9999995 gives d = 3 and matches, while t = 2.5 gives d = 2 and is 0.5 from both
  // neighbours.
  const double d = std::floor(x / period + 0.001);
  return std::fabs(x - d * period) < tolerance || std::fabs(x - (d + 1.0) * period) < tolerance;
}

MessageId SetUpSampleAndHolds() {
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold))
    if (MessageId r = SetUpBranch(sh->branch, sh->plus, sh->minus)) return r;
  return 0;
}

MessageId LoadSampleAndHolds() {
  SolverState& s = Solver();
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) {
    // A control expression takes precedence, and the period is then ignored.
    if (sh->control.tokenCount > 0) {
      if (MessageId r = Track(sh)) return r;
    } else if (SamplesNow(sh) && sh->input.tokenCount > 0) {
      if (MessageId r = Sample(sh)) return r;
    }
    // Stamped on every pass, sampled or not, so the output keeps its value between instants. The
    // source factor must match the one in TestHeldOutput, or the output would be compared with a
    // different target.
    StampVoltageBranch(sh->branch, s.g_sourceFactor * sh->held);
    DeviceInstance& h = sh->header;
    if (h.flagsA || h.flagsB) {
      const double current = s.g_solution[sh->branch];
      // The minus sign makes delivered power positive: a branch current of -2 mA at 5 V gives 10
      // mW.
      const double power = -current * (s.g_solution[sh->plus] - s.g_solution[sh->minus]);
      h.deviceCurrent.real = current;
      h.powers->generatedPower.real = power;
      s.g_generatedTotal.real += power;
    }
  }
  return 0;
}

MessageId LoadAcSampleAndHolds(int powerPass) {
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) {
    if (powerPass) AcSourcePower(&sh->header, sh->branch, sh->minus, sh->plus);
    else if (MessageId r = StampAcBranchIncidence(sh->branch, sh->plus, sh->minus)) return r;
  }
  return 0;
}

void SaveSampleAndHoldValues() {
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) sh->heldBackup = sh->held;
}

// Load passes overwrite the held value directly, so a rejected step must undo this before the
// retry, which would otherwise start from a sample taken at a later time.
void RestoreSampleAndHoldValues() {
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) sh->held = sh->heldBackup;
}

void ResetSampleAndHolds(int full) {
  if (!full) return;
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) {
    if (!Solver().g_dcSolution) CompletePeriod(sh);
    // Clearing the backup too means that a restore before the first save also gives 0.
    sh->held = sh->heldBackup = 0.0;
  }
}

MessageId ScheduleSampleTimes() {
  const SolverState& s = Solver();
  const double start = Transient().g_startTime;
  const double reltol = Options().RELTOL;
  const double lastTick = static_cast<double>(EndTick()) + 10.0;
  for (SampleAndHold* sh : Devices<SampleAndHold>(DeviceKind::SampleAndHold)) {
    if (sh->control.tokenCount > 0) continue;
    CompletePeriod(sh);  // a run whose reset found a DC solution still needs instants
    // Each instant is computed from n instead of by repeated addition, so rounding errors do not
    // build up. The start itself is not scheduled.
    for (double n = 1.0;; n += 1.0) {
      const double t = start + n * sh->period;
      std::uint32_t at = 0, before = 0;
      // The RELTOL margin keeps an instant that rounding puts just past the stop time. A tick out
      // of range, or a requested stop, also ends this part's list.
      if (!CeilTick(t, &at) || at > lastTick || t > (1.0 + reltol) * s.g_stopTime || RunStopRequested()) break;
      // With RELTOL 0.001 this breakpoint lies a hundredth of a period early, 10 us for a period
      // of 1 ms. Its result needs no check: it is earlier than t, whose tick already fitted.
      CeilTick(t - 10.0 * reltol * sh->period, &before);
      if (MessageId r = ScheduleEvent(before, 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
      if (MessageId r = ScheduleEvent(at, 0, 0, kEventBreakpoint, 0, 0, 0)) return r;
    }
  }
  return 0;
}

// Frees only what the record owns; the record itself is not released here.
void DestroySampleAndHold(DeviceInstance* instance) {
  auto* sh = reinterpret_cast<SampleAndHold*>(instance);
  FreeOwnedExpression(sh->input);
  FreeOwnedExpression(sh->control);
}

}  // namespace qv
