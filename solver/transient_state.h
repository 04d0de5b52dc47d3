#pragma once
// Run globals of the operating point and the transient run (the rest of the solver's
// run state is in solver_state.h). One analysis at a time owns them.
#include <utility>
#include <vector>

namespace qv {

enum StateVariablesMode : int { kStateZero = 0, kStateRead = 1, kStateLeave = 2, kStateRetrace = 3 };

struct TransientState {
  double g_startTime = 0.0;
  double g_timeRange = 0.0;
  double g_minTimeStep = 0.0;
  double g_printStep = 0.0;
  int g_pointCount = 51;
  int g_stateVariablesMode = kStateZero;
  int g_stateRunCount = 0;
  // Set while the run routes its messages into the numeric output (the report of a
  // singular matrix at a time point of one of several runs).
  int g_routeMessagesToNumericOutput = 0;
  double g_retraceEndTime = 0.0;
  int g_computeOperatingPoint = 1;
  int g_operatingPointOnly = 0;
  int g_operatingPointPhase = 0;
  int g_retryWithoutJunctionGuess = 0;
  int g_autoAdjustOptions = 1;   // the "Convergence Assist" preference
  int g_gminStepping = 1;        // the "Gmin Stepping" preference
  int g_optionsAdjusted = 0;     // 0, 1 or 2: which automatic option changes were made
  int g_stepTooSmallSeen = 0;
  int g_acceptedPoints = 0;
  int g_askAtStepLimit = 0;  // the step-count question waits for the accepted points
  int g_rejectedPoints = 0;
  int g_runFailedReported = 0;
  int g_pendingReset = 0;
  int g_runFinished = 0;
  int g_firstPointPending = 0;
  // (time, maximum step) pairs of a time-step table, ascending in time; empty for none.
  std::vector<std::pair<double, double>> g_timeStepTable;
  double g_lastAppliedStepLimit = -1.0;
};
TransientState& Transient();

}  // namespace qv
