#pragma once
// The run state shared by the analysis drivers, the analysis document's run hooks and the
// window commands (one run at a time), and the small run services of the plot side.
#include <cstdint>

namespace qv {

struct PlotRunState {
  int g_runActive = 0;           // from BeginRun to EndRun
  int g_runPaused = 0;
  int g_closeWindowAfterRun = 0;
  std::uint8_t g_lastRunKey = 0; // 27 (Esc) asks for a stop
  int g_runStopFlag = 0;         // curve computing or output failed during the run
  int g_activeRunCount = 0;
  int g_branchCounter = 0;       // current run branch, counted from 1
  int g_currentBranchNumber = 0;
  int g_branchPointIndex = -1;   // points of the current branch, -1 before the first
  int g_temperatureStepped = 0;
  int g_monteCarloActive = 0;
  int g_steppingActive = 0;
  double g_runTemperature = 27.0;
  int g_runWarningsPending = 0;
  int g_numericOutputRowsPresent = 0;
  double g_runStartSeconds = 0.0;
  double g_runEndSeconds = 0.0;
  int g_monteCarloStatisticsReady = 0;
  int g_enginePointCounter = 0;  // accepted points of the run
  int g_runNumber = 0;           // counts the runs begun (animations tell runs apart)
};
PlotRunState& PlotRun();

// The run cannot go on (a set-up error was reported, memory ran out); every run hook
// returns early while it is set. It is the limits' set-up error flag.
bool RunAborted();
void SetRunAborted(bool aborted);

// TMIN, TMAX, FMIN, FMAX, DCMIN and DCMAX to zero, and the energy and power totals.
void ResetLimitVariables();

// Esc was read or a stop flag is set.
bool IsRunStopped();

}  // namespace qv
