/*
 * Folds the sizes, node names and device counts byte by byte into one 64-bit value, so their order
 * matters as well; device values take no part.
 */
#include "solver/circuit_check.h"

#include <string>

#include "devices/device_list.h"
#include "expr/run_data.h"
#include "solver/solver_state.h"

namespace qv {

std::uint64_t CircuitIdentityHash() {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  const SolverState& s = Solver();
  const std::int64_t counts[3] = {s.g_equationCount, static_cast<std::int64_t>(s.g_solution.size()),
                                  static_cast<std::int64_t>(s.g_chargeHistory.size())};
  mix(counts, sizeof counts);
  // The extra byte takes in each name's terminating zero, so the names "ab", "c" hash differently
  // from "a", "bc".
  if (const ExprCircuit* c = RunData().circuit)
    for (const std::string& name : c->nodeNames) mix(name.c_str(), name.size() + 1);
  for (int kind = 0; kind < kDeviceKindCount; ++kind) {
    const std::int32_t n = DeviceCount(static_cast<DeviceKind>(kind));
    mix(&n, sizeof n);
  }
  return h;
}

}  // namespace qv
