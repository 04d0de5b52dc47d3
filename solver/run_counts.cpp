#include "solver/run_counts.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

RunCounts& Counts() {
  static RunCounts counts;
  return counts;
}

bool RunCountsWanted() {
  static const bool wanted = std::getenv("QUASIVOLT_RUN_COUNTS") != nullptr;
  return wanted;
}

void ReportTimeLoopCounts(const RunCounts& start, long long iterations, int accepted, int rejected) {
  if (!RunCountsWanted()) return;
  const RunCounts& now = Counts();
  const long long points = accepted + rejected;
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
}

}  // namespace qv
