// The transient time loop: proposes a step, lands steps on the entries of the event
// list, solves each time point by Newton iteration, judges it by the local truncation
// error of the charge states, and accepts it (histories, run sink) or rejects it with a
// smaller step, until the end tick.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/report_message.h"
#include "expr/run_data.h"
#include "solver/digital_run_hooks.h"
#include "solver/event_list.h"
#include "solver/integration.h"
#include "solver/interface_step_limit.h"
#include "solver/newton.h"
#include "solver/point_interpolation.h"
#include "solver/run_counts.h"
#include "solver/run_log.h"
#include "solver/saved_data.h"
#include "solver/solver_hooks.h"
#include "solver/solution_vectors.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

bool AnalogPoint(int kind) { return kind == 0 || kind == 2; }

// The quadratic through the last three accepted points predicts the point being solved
// once three points lie behind the last restart (the step h and the two accepted steps
// before it).
void SetQuadraticPrediction() {
  SolverState& s = Solver();
  const double h = s.g_timeStep, h1 = s.g_timeStepHistory[1], h2 = s.g_timeStepHistory[2];
  s.g_quadraticPrediction = s.g_smoothPoints >= 3 && h > 0.0 && h1 > 0.0 && h2 > 0.0;
  if (s.g_quadraticPrediction) QuadraticExtrapolationWeights(h, h1, h2, s.g_quadraticWeights);
}

std::uint32_t TickOf(double time) {
  double x = std::ceil(time / Solver().g_digitalTick);
  return x > 4294967295.0 ? 0xFFFFFFFFu : x > 0.0 ? static_cast<std::uint32_t>(x) : 0u;
}

long long TickGap(std::uint32_t a, std::uint32_t b) { return std::llabs(static_cast<long long>(a) - b); }

// At most this many cuts of one step back to an interface threshold; the point after
// them is accepted as it lies (an input that keeps jumping past its threshold).
constexpr int kMaxCrossingCuts = 10;

// Every digital change since the last accepted point becomes an output point of its own,
// at its own time (point kind 1), before the point being accepted, with the analog values
// of that time: interpolated over the step, since the step was solved at its end only.
struct DigitalReplay {
  RunSink* sink = nullptr;
  StepInterpolation step;
  std::vector<double> solved;  // the solution of the point being accepted
  bool interpolate = false;    // an analog point of a circuit with analog unknowns
  bool saved = false;          // `solved` holds the point's solution
};
MessageId EmitDigitalPoint(double time, void* context) {
  auto& replay = *static_cast<DigitalReplay*>(context);
  SolverState& s = Solver();
  s.g_time = time;
  if (replay.interpolate) {
    if (!replay.saved) CopyRealSolution(s.g_solution, replay.solved);
    replay.saved = true;
    InterpolateStep(replay.step, s.g_priorAcceptedSolution, s.g_acceptedSolution, replay.solved, time,
                    s.g_solution);
  }
  return AcceptTimePoint(*replay.sink);
}
MessageId ReplayDigitalChanges(DigitalReplay& replay) {
  if (!DigitalRunHooks().replayChanges) return 0;
  SolverState& s = Solver();
  const double time = s.g_time;
  const int kind = s.g_pointKind;
  replay.step.time = time;
  replay.saved = false;
  s.g_pointKind = 1;
  // A sink that reads only some digital states needs no point per change of the others
  // (a 10 000-inverter chain changes 15 million times for one plotted node); a run that
  // saves its points keeps them all.
  const std::vector<const void*>* read = SavedData().saveMode == 1 ? nullptr : replay.sink->OnlyDigitalStatesRead();
  DigitalStatesRead only;
  if (read) only = {read->data(), static_cast<int>(read->size())};
  const MessageId r = DigitalRunHooks().replayChanges(EmitDigitalPoint, &replay, read ? &only : nullptr);
  s.g_time = time;
  s.g_pointKind = kind;
  if (replay.saved) CopyRealSolution(replay.solved, s.g_solution);
  return r;
}

// The time step fell below the minimum: restart once with the automatic option changes,
// else report it and end the run.
MessageId StepTooSmall(double failedStep) {
  SolverState& s = Solver();
  TransientState& t = Transient();
  s.g_time += failedStep;
  s.g_lastAcceptedTime = s.g_time;
  if (t.g_autoAdjustOptions && !t.g_stepTooSmallSeen) {
    t.g_stepTooSmallSeen = 1;
    AdjustOptionsAfterFailure();
    return kMsgTimeStepTooSmall;
  }
  ReportMessage("E", kMsgTimeStepTooSmall);
  RunLog(kLogPhase, "Transient analysis failed with a time step too small error at T=%g\n", s.g_time);
  t.g_runFailedReported = 1;
  return kMsgAlreadyReported;
}

// The time loop proper (RunTimeLoop below adds the benchmark counts).
MessageId StepThroughTime(RunSink& sink) {
  SolverState& s = Solver();
  TransientState& t = Transient();
  EventListState& e = Events();
  auto& events = e.g_eventList;
  const std::uint32_t endTick = EndTick();
  std::uint32_t& currentTick = CurrentTick();

  // Start of the loop: the charge states of the initial solution. The constant stamps are
  // made afresh on this pass: a stepped or re-tempered run may reuse the matrix.
  DropConstantStamps();
  s.g_initMode = kInitSmallSignal;
  if (MessageId r = LoadAllDevices()) return r;
  const bool stateAvailable = t.g_stateVariablesMode == kStateRead ||
                              ((t.g_stateVariablesMode == kStateLeave || t.g_stateVariablesMode == kStateRetrace) &&
                               t.g_stateRunCount > 0);
  const bool readRun = t.g_stateVariablesMode == kStateRead;
  const bool leaveRun = t.g_stateVariablesMode == kStateLeave && stateAvailable;
  double planned;
  if (stateAvailable) {
    s.g_initMode = kInitPredict;
    planned = s.g_timeStep;
    s.g_integrationOrder = 2;
    e.g_stepClipped = 1;
  } else {
    planned = s.g_maxTimeStep;
    s.g_initMode = kInitFirstTimePoint;
    s.g_timeStep = s.g_maxTimeStep;
    s.g_integrationOrder = 1;
    e.g_stepClipped = 1;
    ApplyTransientStepLimit();
    s.g_timeStep = std::min(s.g_timeStep, s.g_maxTimeStep);
    for (int i = 0; i < 7; ++i) s.g_timeStepHistory[i] = s.g_timeStep;
  }
  t.g_acceptedPoints = t.g_rejectedPoints = 0;
  double next = s.g_timeStep;
  e.g_stepBeforeClip = s.g_maxTimeStep;
  s.g_lastAcceptedTime = s.g_time = t.g_startTime;
  currentTick = TickOf(t.g_startTime);
  s.g_smoothPoints = 0;
  s.g_quadraticPrediction = 0;
  int solvedPoints = 0;    // analog points solved (accepted or not)
  bool firstPoint = true;  // no analog point accepted yet
  int crossingCuts = 0;    // steps of this point cut back to an interface threshold
  double windowStart = s.g_time;  // the time at the start of the present progress window
  double earlyWindowStart = s.g_time;  // and of the present early one
  DigitalReplay replay;
  replay.sink = &sink;
  double priorAcceptedTime = s.g_time;  // the accepted analog point before the last one
  int analogAccepted = 0;               // analog points accepted in this loop
  int stepOrder = s.g_integrationOrder;  // the integration order of the point solved

  for (bool firstPass = true;; firstPass = false) {
    // Top of the loop: the point just solved (or the initial one) is accepted.
    t.g_runFinished = !(!events.empty() && TickGap(endTick, currentTick) > 1 && currentTick < endTick);
    bool skipAcceptance = firstPass && s.g_useInitialConditions;
    if (!skipAcceptance && (AnalogPoint(s.g_pointKind) || t.g_runFinished)) {
      replay.interpolate = !s.g_noAnalogNodes && AnalogPoint(s.g_pointKind) && analogAccepted > 0;
      replay.step.priorTime = priorAcceptedTime;
      replay.step.acceptedTime = s.g_lastAcceptedTime;
      replay.step.quadratic = stepOrder == 2 && analogAccepted > 1;
      if (MessageId r = ReplayDigitalChanges(replay)) return r;
      if (MessageId r = AcceptTimePoint(sink)) return r;
    }
    ApplyTransientStepLimit();
    next = std::min(next, s.g_maxTimeStep);
    const bool analog = AnalogPoint(s.g_pointKind);
    if (analog) {
      // A breakpoint restarts the integration (below): its point is the first of a
      // smooth stretch.
      s.g_smoothPoints = e.g_stepClipped ? 1 : s.g_smoothPoints + 1;
      RotateAcceptedState();
      ShiftStateHistory();
      AcceptMosfetHistory();
      if (TransientHooks().acceptDevicePoint)
        if (MessageId r = TransientHooks().acceptDevicePoint()) return r;
      bool interfaceChanged = false;
      if (DigitalRunHooks().acceptPoint)
        if (MessageId r = DigitalRunHooks().acceptPoint(&interfaceChanged)) return r;
      // An analog-to-digital bridge took its new state at this point: the point is given
      // again with the new digital states, so that they show from the time they took effect.
      if (interfaceChanged && !skipAcceptance) {
        const int kind = s.g_pointKind;
        s.g_pointKind = 1;
        const MessageId r = AcceptTimePoint(sink);
        s.g_pointKind = kind;
        if (r) return r;
      }
      // Around a digital-to-analog transition the steps are of the first order.
      if (InterfaceFirstOrder()) s.g_integrationOrder = 1;
      for (int i = 6; i >= 1; --i) s.g_timeStepHistory[i] = s.g_timeStepHistory[i - 1];
      s.g_timeStepHistory[0] = next;
      priorAcceptedTime = s.g_lastAcceptedTime;
      s.g_lastAcceptedTime = s.g_time;
      ++analogAccepted;
      planned = next;
    }
    s.g_timeStep = next;
    if (t.g_runFinished) return 0;

    if (e.g_stepClipped) {
      if (analog) s.g_integrationOrder = 1;  // the integration restarts at a breakpoint
      if (!s.g_dcSolution && !events.empty()) {
        std::uint32_t tick = events.front().tick;
        while (!events.empty() && events.front().tick == tick) PopFirstEvent();
        if (events.empty()) return 0;
      }
      if (events.empty() || TickGap(endTick, currentTick) < 2) return 0;
      if (!(firstPass && readRun) && analog) {
        if (events.front().kind == kEventBreakpoint || (firstPass && leaveRun)) {
          double d = EventTime(events.front()) - s.g_time;
          double step = 0.1 * std::min(d, e.g_stepBeforeClip);
          if (!(step < s.g_maxTimeStep)) step = s.g_maxTimeStep;
          if (step < s.g_timeStep) s.g_timeStep = std::max(step, t.g_minTimeStep);
        }
        if (firstPass) s.g_timeStep *= 0.1;
        ApplyTransientStepLimit();
        s.g_timeStep = std::min(s.g_timeStep, s.g_maxTimeStep);
        s.g_timeStepHistory[0] = s.g_timeStep;
        planned = s.g_timeStep;
      }
    }
    // The accepted state was saved when the point was accepted above (RotateAcceptedState);
    // nothing since has changed the solution.
    if (!events.empty()) ClipStepToNextEvent();
    if (s.g_pointKind == 2) s.g_pointKind = 0;

    // Solve the next point (again after each rejection).
    for (bool retry = false;; retry = true) {
      if (s.g_timeStepHistory[1] == 0.0) s.g_timeStepHistory[1] = s.g_timeStep;
      s.g_predictorFactor = s.g_timeStep / s.g_timeStepHistory[1];
      s.g_predictorFactorPlusOne = s.g_predictorFactor + 1.0;
      SetQuadraticPrediction();
      ApplyTransientStepLimit();
      // A step stretched onto a digital event (by less than the 1 % the landing allows)
      // keeps ending on it. Cut back to the maximum step it ended short of the event while
      // still marked as landing there: the event's changes were not due yet, and the next
      // step dropped its entry from the list unseen.
      const bool ontoDigitalEvent = e.g_stepClipped && !events.empty() && events.front().kind == kEventNodeChange;
      if (!ontoDigitalEvent) s.g_timeStep = std::min(s.g_timeStep, s.g_maxTimeStep);
      auto clippedKind = [&] { return e.g_stepClipped && !events.empty() ? events.front().kind : 0; };
      if (s.g_time + s.g_timeStep <= s.g_lastAcceptedTime + planned) {
        s.g_pointKind = clippedKind();
      } else {
        s.g_pointKind = 0;
        e.g_stepClipped = 0;
      }
      if (!retry && s.g_pointKind == 0) {
        s.g_timeStep = planned;
        s.g_time = s.g_lastAcceptedTime;
        ClipStepToNextEvent();
        s.g_pointKind = clippedKind();
        s.g_timeStepHistory[0] = s.g_timeStep;
      }
      // A D/A bridge is moving its resistances: the step follows the transition. The step
      // is counted from the last accepted point, which a digital-only point on the way did
      // not move. A step that ends on an entry of the list may pass the limit by the 1 %
      // the landing allows: cut back to the limit it would end a rounding short of the
      // entry's instant without being marked as landing there, and the entry, never taken,
      // would stand in front of the list while the time went on.
      const double dtoaLimit = DtoaStepLimit();
      const double analogStep = s.g_time > s.g_lastAcceptedTime ? s.g_time + s.g_timeStep - s.g_lastAcceptedTime
                                                                : s.g_timeStep;
      if (analogStep > (e.g_stepClipped ? 1.01 * dtoaLimit : dtoaLimit)) {
        s.g_time = s.g_lastAcceptedTime;
        s.g_timeStep = dtoaLimit;
        s.g_timeStepHistory[0] = dtoaLimit;  // the Gear coefficients and the error read it
        s.g_pointKind = 0;
        e.g_stepClipped = 0;
      }
      const double landing = s.g_time + s.g_timeStep;
      if (e.g_stepClipped && !events.empty() &&
          std::fabs(landing - EventTime(events.front())) <= 1e-6 * s.g_timeStep) {
        // Land exactly on the entry's instant, free of rounding in the sum.
        s.g_time = EventTime(events.front());
        currentTick = events.front().tick;
      } else {
        s.g_time += s.g_timeStep;
        currentTick = TickOf(s.g_time);
      }
      // Expressions of the circuit (T in a function source, DELAY) read the point being solved.
      RunData().vars.time = s.g_time;
      if (TransientHooks().evaluateSourceValues)
        if (MessageId r = TransientHooks().evaluateSourceValues()) return r;
      if (!s.g_noAnalogNodes) {
        if (s.g_pointKind == 0) ComputeIntegrationCoefficients();
        if (s.g_initMode != kInitFirstTimePoint) s.g_initMode = kInitPredict;
      }
      int limit = s.g_useInitialConditions && firstPoint ? Options().ITL1 : Options().ITL4;
      stepOrder = s.g_integrationOrder;
      MessageId r = NewtonIterate(nullptr, limit, Options().GMIN);
      if (r) return r;
      if (s.g_noAnalogNodes) {
        if (s.g_pointKind != 1 && solvedPoints++ > 0) next = std::max(s.g_timeStep, std::min(2.0 * s.g_timeStep, s.g_maxTimeStep));
        // Nothing can take a digital point back here: its changes become output points now
        // (in the order the next accepted point would give them) and leave the logs.
        if (s.g_pointKind == 1) {
          replay.interpolate = false;  // no analog unknowns to interpolate
          if (MessageId r = ReplayDigitalChanges(replay)) return r;
          if (DigitalRunHooks().forgetChanges) DigitalRunHooks().forgetChanges();
        }
        break;
      }
      if (!AnalogPoint(s.g_pointKind)) break;
      ++solvedPoints;
      if (solvedPoints == 1) SpreadStateHistory();
      const double h = s.g_timeStep;
      bool accept = false;
      bool devicesLowered = false;  // the devices' own error lowered the proposal
      if (s.g_stepLimitReached) {
        s.g_time = s.g_lastAcceptedTime;
        s.g_integrationOrder = 1;
        s.g_stepLimitReached = 0;
        s.g_timeStep *= 0.125;
      } else if (firstPoint) {
        // The first point has no history to judge it by; the next step starts from its
        // size and grows only as far as the truncation error lets it (at most twofold per
        // point). Taking the maximum step next would make a whole maximum step of
        // backward Euler before the error is first estimated.
        accept = true;
        next = h;
      } else {
        double proposal = ComputeTruncationTimeStep(true);
        if (TransientHooks().limitTruncationStep) {
          const double limited = TransientHooks().limitTruncationStep(proposal);
          devicesLowered = limited < proposal;
          proposal = limited;
        }
        // The device step factors cap the step only where such devices exist.
        if (DeviceCount(DeviceKind::MagneticCore) > 0) proposal = std::min(proposal, s.g_coreStepFactor * h);
        // An analog-to-digital bridge whose input went past its threshold by more than
        // RELTOL x max(|threshold|, 1) asks for the step to end at the crossing: the step
        // is cut back (the new end lies just past the threshold) until the overshoot is
        // within that tolerance, whatever the truncation error allows, so the digital
        // node switches at the crossing; a proposal of 0.9 h or more does not excuse it.
        const bool crossing = DeviceCount(DeviceKind::AtodBridge) > 0 && s.g_atodStepFactor < 1.0;
        if (crossing) proposal = std::min(proposal, s.g_atodStepFactor * h);
        // The A/D inputs' waveforms are integrated to a share of that tolerance, so the
        // threshold found is the waveform's own within it (a step of 2 % of the run let
        // an RC into an inverter switch up to 50 ps early under Gear's rule).
        if (DeviceCount(DeviceKind::AtodBridge) > 0) proposal = std::min(proposal, AtodErrorStep());
        if ((proposal >= 0.9 * h && !crossing) || (crossing && crossingCuts >= kMaxCrossingCuts)) {
          accept = true;
          next = proposal;
        } else {
          if (crossing) ++crossingCuts;
          s.g_time = s.g_lastAcceptedTime;
          s.g_timeStep = proposal;
        }
      }
      if (accept) {
        // (Not while an interface transition keeps the steps of the first order: the next
        // step would be sized for the second and rejected.)
        if (s.g_integrationOrder == 1 && !firstPoint && !InterfaceFirstOrder()) {
          s.g_integrationOrder = 2;
          // The next step is capped at the maximum at the top of the loop.
          double secondOrder = ComputeTruncationTimeStep(true, false);
          if (secondOrder <= 1.05 * h) s.g_integrationOrder = 1;
          else next = devicesLowered ? std::min(secondOrder, next) : secondOrder;
        }
        firstPoint = false;
        crossingCuts = 0;
        ++t.g_acceptedPoints;
        if (t.g_askAtStepLimit && t.g_acceptedPoints % kEarlyProgressWindow == 0) {
          const bool fullWindow = t.g_acceptedPoints % kProgressWindow == 0;
          const double remaining = s.g_stopTime - s.g_time;
          if ((fullWindow && StepsProjectedBeyondLimit(t.g_acceptedPoints, s.g_time - windowStart, remaining)) ||
              StepsProjectedBeyondLimit(t.g_acceptedPoints, s.g_time - earlyWindowStart, remaining,
                                        kEarlyProgressWindow, kEarlyProjectionFactor * kStepQuestionLimit)) {
            t.g_askAtStepLimit = 0;
            if (!AskYes(kMsgManyTimeSteps, 0.0)) return kMsgSilent;
          }
          earlyWindowStart = s.g_time;
          if (fullWindow) windowStart = s.g_time;
        }
        break;
      }
      // Rejection: back to the last accepted point with the smaller step.
      if (TransientHooks().restoreDevicePoint) TransientHooks().restoreDevicePoint();
      if (DigitalRunHooks().rejectPoint) DigitalRunHooks().rejectPoint();
      s.g_timeStepHistory[0] = s.g_timeStep;
      ++t.g_rejectedPoints;
      e.g_stepClipped = 0;
      RestoreAcceptedState();
      ClipStepToNextEvent();
      planned = s.g_timeStep;
      // A step that no longer moves the time (below its rounding) is too small as well.
      if (s.g_timeStep < t.g_minTimeStep || s.g_lastAcceptedTime + s.g_timeStep == s.g_lastAcceptedTime)
        return StepTooSmall(h);
    }
  }
}

}  // namespace

MessageId RunTimeLoop(RunSink& sink) {
  if (!RunCountsWanted()) return StepThroughTime(sink);
  const RunCounts start = Counts();
  const long long iterations = Solver().g_runIterations;
  const MessageId r = StepThroughTime(sink);
  ReportTimeLoopCounts(start, Solver().g_runIterations - iterations, Transient().g_acceptedPoints,
                       Transient().g_rejectedPoints);
  return r;
}

}  // namespace qv
