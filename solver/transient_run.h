#pragma once
// The transient analysis driver and the operating-point solve every analysis shares:
// time range and step bounds, the operating point with its convergence aids (power
// supply stepping, Gmin stepping, automatic option changes and restarts), then the time
// loop (transient_loop.cpp). Accepted points go to the analysis document's RunSink.
#include <cstdint>

#include "core/message_id.h"
#include "solver/run_sink.h"
#include "solver/sparse_matrix.h"

namespace qv {

inline constexpr MessageId kMsgTimeStepTooSmall = 13542;
inline constexpr MessageId kMsgIllegalTemperature = 13541;
inline constexpr MessageId kMsgPulsePeriods = 13544;
inline constexpr MessageId kMsgIllegalTimeRange = 13545;
inline constexpr MessageId kMsgManyTimeSteps = 13546;
// The time steps beyond which a run asks before it goes on (13546).
inline constexpr int kStepQuestionLimit = 10'000'000;
// Accepted points between two looks at a run's progress.
inline constexpr int kProgressWindow = 100'000;
// Between two early looks, which ask only when the pace would need a hundred times the
// limit: a step collapsed to attoseconds is told after 10,000 points, not 100,000 (a
// burst of small steps would have to spend 10,000 points on a hundred-thousandth of the
// remaining time to be taken for one).
inline constexpr int kEarlyProgressWindow = 10'000;
inline constexpr double kEarlyProjectionFactor = 100.0;
// True when a run that has accepted `accepted` points, the last `window` of them over
// `advanced` seconds, would at that pace need more than `limit` points for the
// `remaining` seconds (a step collapsed to femtoseconds crawls for hours).
bool StepsProjectedBeyondLimit(int accepted, double advanced, double remaining, int window = kProgressWindow,
                               double limit = kStepQuestionLimit);
inline constexpr MessageId kMsgCountsAsSuccess = 15072;

// The transient analysis limits and run options the analysis document passes in.
struct TransientLimits {
  double startTime = 0.0;
  double stopTime = 0.0;
  double maxTimeStep = 0.0;  // 0: 2% of the time range
  double optionsMaxTimeStep = 0.0;  // .OPTIONS MAXTIMESTEP (0 when not given)
  int pointCount = 51;
  int stateVariablesMode = 0;  // StateVariablesMode
  int flagWord = 0x78;         // 0x40 operating point, 0x80 operating point only
  int runMode = 0;             // 0 interactive, 3 continuation
  bool dynamicMode = false;    // Dynamic DC/AC, transfer function or sensitivity run
  bool distortion = false;     // a distortion run (its time loop says so in the status bar)
  bool lossyLines = false;
  bool warnings = true;        // the warning preference (13544, 13546)
  bool repeatedRun = false;    // one of several runs (retrace runs): its messages go to the numeric output
};

// Services of the device models and the digital side that the drivers call; each may
// stay null (no such devices).
struct TransientDeviceHooks {
  MessageId (*evaluateSourceValues)() = nullptr;    // source values at g_time
  double (*sourceTimeStepLimit)() = nullptr;        // largest step the sources allow
  // Inductor initial current of an 'I' constraint when the instance has none given.
  void (*applyInductorInitialCurrent)(int a, int b, double value) = nullptr;
  // Device states that no initial condition fixes, from the present solution.
  void (*applyDeviceInitialConditions)() = nullptr;
  MessageId (*initDigitalDevices)(bool full) = nullptr;
  // The digital values the run starts with (stimuli at its start) set before the
  // operating point, after the initial conditions.
  MessageId (*applyInitialDigitalEvents)() = nullptr;
  // Accepted time point: lines, table sources, sample-and-holds, timers, cores.
  MessageId (*acceptDevicePoint)() = nullptr;
  // A rejected step: cores and sample-and-holds back to the last accepted point.
  void (*restoreDevicePoint)() = nullptr;
  // The "Read" state variables: the circuit's state-variables file into the solver.
  MessageId (*readStateFile)() = nullptr;
  // The step proposed after a converged point, lowered by devices that judge their own
  // truncation error (lossy lines); returns the step it allows.
  double (*limitTruncationStep)(double proposal) = nullptr;
};
TransientDeviceHooks& TransientHooks();

// Options the automatic changes touched, for WriteAdjustedOptions.
struct AdjustedOptions {
  bool itl4 = false;  // after a too-small time step: ITL4 50
  int level = 0;      // 1: ITL1 500; 2: ITL1 250, PIVREL 1, GMIN 1e-9
  int itl4Value = 0, itl1Value = 0;
  double pivrel = 0.0, gmin = 0.0;
};

MessageId RunTransient(const TransientLimits& limits, RunSink& sink);
MessageId SolveOperatingPoint(RunSink& sink, bool acRun = false, bool acOwnOperatingPoint = true);
MessageId RunTimeLoop(RunSink& sink);
// Answer of a Yes/No question before a run too large to go on unasked; No, the safe
// answer, is the default (and the answer of a program without windows).
bool AskYes(MessageId id, double value);

void SetUpRunOptions(const TransientLimits& limits);
MessageId PrepareInitialState();
MessageId ResetSimulationState();
void ApplyInitialConditions();
void ApplyTransientStepLimit();
void AdjustOptionsAfterFailure();
AdjustedOptions PendingAdjustedOptions();
// Writes the automatic option changes into the circuit's .OPTIONS only when the user
// asked for it (confirmed); the writer gets each option name and value.
void WriteAdjustedOptions(bool confirmed, void (*writer)(const char* name, double value));
MessageId AcceptTimePoint(RunSink& sink);
// Retrieve: every point of the saved analysis file, accepted as the run's points.
MessageId ReplaySavedPoints(RunSink& sink);
void RestoreAcceptedState();
void EndAnalysisCleanup();
// Sizes the solution vectors and charge histories for the present circuit.
MessageId SizeRunVectors();
// The current tick of the time loop.
std::uint32_t& CurrentTick();

}  // namespace qv
