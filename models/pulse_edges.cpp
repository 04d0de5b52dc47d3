/*
 * Widens zero-length pulse edges, either by moving corner times or by filling in zero rise and
 * fall durations.
 */
#include "models/pulse_edges.h"

namespace qv {

namespace {
double EdgeFor(double period) {
  double edge = 0.001 * period;
  return edge == 0 ? 1e-9 : edge;
}
}  // namespace

std::pair<bool, bool> AdjustPulseEdges(double* v) {
  double& p1 = v[2];
  double& p2 = v[3];
  double& p3 = v[4];
  double& p4 = v[5];
  const double edge = EdgeFor(v[6]);
  std::pair<bool, bool> moved{false, false};
  if (p2 == p1 && p2 + edge <= p3) {
    p2 += edge;
    moved.first = true;
  }
  // P2 may already have moved: with P1 = P2 = 1, P3 = P4 = 1.0015 and period 1, P2 becomes 1.001
  // and P3 stays, as 1.0005 lies before it.
  if (p4 == p3 && p3 - edge >= p2) {
    p3 -= edge;
    moved.second = true;
  }
  return moved;
}

void DefaultSourcePulseEdges(std::span<PulseSourceValues> sources) {
  for (PulseSourceValues& source : sources) {
    if (source.functionKind != 1) continue;
    const double edge = EdgeFor(source.values[6]);
    if (source.values[3] == 0) source.values[3] = edge;
    if (source.values[4] == 0) source.values[4] = edge;
  }
}

}  // namespace qv
