#pragma once
// The small-signal AC analysis driver: the operating point (kept from the last run when
// nothing it depends on changed), one complex matrix, and the frequency sweep (Auto,
// Linear, Log or List) with a complex solve per point handed to the run sink.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "solver/run_sink.h"

namespace qv {

inline constexpr MessageId kMsgLogNeedsNonZeroLimits = 13577;
inline constexpr MessageId kMsgHighLimitRange = 13578;
inline constexpr MessageId kMsgStepMethodForZero = 13579;
inline constexpr MessageId kMsgMonteCarloCaseRepeats = 14199;

// A Monte Carlo case whose operating point does not converge is run again with new
// values, at most this many times in a row; then the run ends.
inline constexpr int kMaxCaseRepeats = 10;

enum AcStepMethod : int { kAcAuto = 0, kAcLinear = 1, kAcLog = 2, kAcList = 3 };

// The AC analysis limits the analysis document passes in.
struct AcLimits {
  int stepMethod = kAcLog;
  // Auto, Linear, Log: "high,low" (one value: a single frequency); List: the frequencies.
  std::string frequencyRange;
  std::string pointCount = "51";    // Number of Points field text
  double maxChangePercent = 5.0;    // Maximum Change %
  bool operatingPoint = true;       // the Operating Point option
  bool lossyLines = false;
  double temperature = 27.0;        // TEMP of the run
  bool newOperatingPoint = false;   // something the operating point depends on changed
  bool dynamicAc = false;
  int caseCount = 1;                // stepping or Monte Carlo cases of the run
  bool monteCarlo = false;          // the cases are Monte Carlo cases
};

// The sweep record of the analysis document.
struct AcSweepRecord {
  double F = 0.0, FMIN = 0.0, FMAX = 0.0;
  int stepMethod = kAcLog;
  int pointCount = 0;
  double span = 0.0, endTolerance = 0.0;
  double maxChange = 1.0, minChange = 0.4;
  double initialAutoStep = 0.0, autoStep = 0.0, step = 0.0;
  double previousFrequency = 0.0;
  int listIndex = 0;
  int gridIndex = -1;  // Linear and Log: the grid point last swept (-1 before the first)
  std::vector<double> frequencyList;
  int pointRejected = 0, firstPointDone = 0, acceptedSinceReset = -2, rejectCount = 0;
  double previousY = 0.0, previousX = 0.0, previousAngle = 0.0, angle = 0.0;
  double filterCriticalFrequencies[2] = {0.0, 0.0};
  bool setUpFailed = false;
};

// What survives between AC runs.
struct AcRunState {
  int opValid = 0;
  int acReady = 0;
  double opTemperature = -1e30;
  int opSolveCount = 0;  // operating points solved (tests see the reuse)
  int pivrelRetryUsed = 0;
  int matrixAdjoint = -1;  // the noise setting the AC matrix was made in (-1: none made)
};
// Test seam.
AcRunState& AcState();

MessageId RunAc(const AcLimits& limits, AcSweepRecord& sweep, RunSink& sink);
MessageId SetUpAcFrequencyRange(const AcLimits& limits, AcSweepRecord& sweep);
MessageId SetUpAcFrequencySteps(const AcLimits& limits, AcSweepRecord& sweep);
// Point `index` of a Linear or Log sweep's grid, computed from FMIN (not from the point
// before it, so rounding never accumulates); the first is FMIN and the last FMAX exactly.
double AcGridFrequency(const AcSweepRecord& sweep, int index);
void NextAcFrequency(AcSweepRecord& sweep);
bool MoreAcFrequencies(const AcSweepRecord& sweep);
MessageId SolveAcOperatingPoint(const AcLimits& limits, RunSink& sink);
MessageId AcceptAcPoint(AcSweepRecord& sweep, RunSink& sink, const RunPoint& point);
void AbortAcRun();

}  // namespace qv
