/*
 * Keeps one process-wide set of running totals that nothing here resets: the report subtracts the
 * caller's copy from the loop's start to get that loop's own share. Family passes are added to one
 * of seven slots chosen by their thread count. Both the counting of family passes and the report
 * do nothing unless the environment asks for them.
 */
#include "solver/run_counts.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace qv {

RunCounts& Counts() {
  static RunCounts counts;
  return counts;
}

bool RunCountsWanted() {
  static const bool wanted = std::getenv("QUASIVOLT_RUN_COUNTS") != nullptr;
  return wanted;
}

void CountFamilyPassThreads(int threads, long long nanoseconds, long long processorNanoseconds, int instances) {
  if (!RunCountsWanted()) return;
  // Rounds the thread count down to a power of two: 6 threads give k = 2, the slot of 4. The bound
  // keeps 64 and more in the last slot.
  int k = 0;
  while (k < 6 && (1 << (k + 1)) <= threads) ++k;
  RunCounts::ThreadedPasses& c = Counts().familyPassesOnThreads[k];
  ++c.passes;
  c.instances += instances;
  c.wallNanoseconds += static_cast<double>(nanoseconds);
  // An unmeasured pass leaves both sums alone, so the reported ratio compares processor and wall
  // time of the same passes.
  if (processorNanoseconds >= 0) {
    c.measuredWallNanoseconds += static_cast<double>(nanoseconds);
    c.measuredProcessorNanoseconds += static_cast<double>(processorNanoseconds);
  }
}

void ReportTimeLoopCounts(const RunCounts& start, long long iterations, int accepted, int rejected) {
  if (!RunCountsWanted()) return;
  const RunCounts& now = Counts();
  const long long points = accepted + rejected;
  // With no points the averages print as 0 instead of dividing by zero.
  const double perPoint = points > 0 ? 1.0 / static_cast<double>(points) : 0.0;
  const long long passes = now.loadPasses - start.loadPasses;
  const long long solves = now.solves - start.solves;
  std::fprintf(stderr,
               "time loop counts: accepted %d rejected %d; Newton iterations %lld (%.3f a point); "
               "load passes %lld (%.3f a point); solves %lld (%.3f a point); factorisations %lld; "
               "ended on a solve %lld\n",
               accepted, rejected, iterations, static_cast<double>(iterations) * perPoint, passes,
               static_cast<double>(passes) * perPoint, solves, static_cast<double>(solves) * perPoint,
               now.factorisations - start.factorisations, now.pointsEndedOnSolve - start.pointsEndedOnSolve);
  // The family passes that could have used threads, by the count they used: what an
  // instance cost in wall time and how much processor time the threads took for it.
  for (int k = 0; k < 7; ++k) {
    const RunCounts::ThreadedPasses& a = now.familyPassesOnThreads[k];
    const RunCounts::ThreadedPasses& b = start.familyPassesOnThreads[k];
    const long long n = a.passes - b.passes;
    if (n == 0) continue;
    // At least 1, since the wall time is divided by it below.
    const double instances = static_cast<double>(std::max(1LL, a.instances - b.instances));
    const double wall = a.measuredWallNanoseconds - b.measuredWallNanoseconds;
    std::fprintf(stderr,
                 "time loop device passes on %d thread(s): %lld, %.1f ns an instance, processor time %.2f of "
                 "wall time\n",
                 1 << k, n, (a.wallNanoseconds - b.wallNanoseconds) / instances,
                 wall > 0.0 ? (a.measuredProcessorNanoseconds - b.measuredProcessorNanoseconds) / wall : 0.0);
  }
}

}  // namespace qv
