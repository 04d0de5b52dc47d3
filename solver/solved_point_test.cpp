/*
 * Decides whether a time point may end on its solve, from a table holding one test function per
 * device kind. SolvedPointConverged first looks for a present kind it cannot judge, then compares
 * the unknowns, and calls the device tests last.
 */
#include "solver/solved_point_test.h"

#include <algorithm>
#include <cmath>

#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

// A null entry means the kind has no test; registering a kind again replaces its test.
SolvedPointTest g_tests[kDeviceKindCount] = {};

// Linear kinds whose last load holds nothing the next pass would test.
bool TestsNothing(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Resistor:
    case DeviceKind::Capacitor:
    case DeviceKind::SpiceSource:
    case DeviceKind::PulseSource:
    case DeviceKind::SineSource:
      return true;
    default:
      return false;
  }
}

bool UnknownsSettled(const SolverState& s) {
  const SolverOptions& o = Options();
  const double* x = s.g_solution.data();
  const double* previous = s.g_previousSolution.data();
  for (int k = 1; k <= s.g_equationCount; ++k) {
    // Unknowns up to g_nodeCount are voltages, the later ones currents. With the default options a
    // node at 5 V may move 1e-6 + 1e-3 * 5 = 5.001 mV.
    const double floor = k <= s.g_nodeCount ? o.VNTOL : o.ABSTOL;
    if (std::fabs(x[k] - previous[k]) > floor + o.RELTOL * std::max(std::fabs(x[k]), std::fabs(previous[k])))
      return false;
  }
  return true;
}

}  // namespace

void RegisterSolvedPointTest(DeviceKind kind, SolvedPointTest test) { g_tests[static_cast<int>(kind)] = test; }

bool SolvedPointConverged() {
  const SolverState& s = Solver();
  bool anyTest = false;
  for (int k = 0; k < kDeviceKindCount; ++k) {
    if (DeviceCount(static_cast<DeviceKind>(k)) == 0 || TestsNothing(static_cast<DeviceKind>(k))) continue;
    // One present kind without a test vetoes the shortcut, since nothing could vouch for its
    // currents.
    if (!g_tests[k]) return false;
    anyTest = true;
  }
  // A linear circuit ends its points on the load pass that leaves its matrix alone.
  if (!anyTest || !UnknownsSettled(s)) return false;
  for (int k = 0; k < kDeviceKindCount; ++k)
    if (g_tests[k] && DeviceCount(static_cast<DeviceKind>(k)) > 0 && !g_tests[k]()) return false;
  return true;
}

}  // namespace qv
