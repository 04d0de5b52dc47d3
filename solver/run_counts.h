#pragma once
// What a time loop's points cost, counted for benchmarks: accepted and rejected points,
// load passes, Newton iterations, solves, real factorisations and points ended on a
// solve. Nothing is shown in the program's own output; with QUASIVOLT_RUN_COUNTS set in
// the environment each time loop ends by writing one line of its counts to standard error.

namespace qv {

struct RunCounts {
  long long loadPasses = 0;      // load passes of every kind (LoadAllDevices)
  long long solves = 0;          // linear solves (SolveMatrix)
  long long factorisations = 0;  // solves that factored the matrix anew
  long long pointsEndedOnSolve = 0;  // points that ended on a solve, without a last load
  // A device family's passes large enough for threads, by the threads they took (index k:
  // passes on 2^k threads, up to 64; the chooser's choice, parallel_loads.h): how many,
  // their wall time and instances, and the processor and wall time of those whose
  // processor time was measured.
  struct ThreadedPasses {
    long long passes = 0, instances = 0;
    double wallNanoseconds = 0.0, measuredWallNanoseconds = 0.0, measuredProcessorNanoseconds = 0.0;
  };
  ThreadedPasses familyPassesOnThreads[7];
};

// The counts since the process started; the time loop reports its own share.
RunCounts& Counts();

// True when QUASIVOLT_RUN_COUNTS is set (read once).
bool RunCountsWanted();

// Counts a device family's pass large enough for threads that took `threads` threads,
// `nanoseconds` of wall time and `processorNanoseconds` of processor time (all threads;
// negative: not measured) for `instances` instances.
void CountFamilyPassThreads(int threads, long long nanoseconds, long long processorNanoseconds, int instances);

// Writes the time loop's line: `start` holds the counts when the loop began,
// `iterations` its Newton iterations.
void ReportTimeLoopCounts(const RunCounts& start, long long iterations, int accepted, int rejected);

}  // namespace qv
