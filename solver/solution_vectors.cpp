#include "solver/solution_vectors.h"

#include <algorithm>
#include <cstring>

#include "core/zero_pages.h"
#include "solver/solver_state.h"

namespace qv {

std::size_t RealSolutionLength(const std::vector<double>& vector) {
  const SolverState& s = Solver();
  const std::size_t equations = s.g_equationCount > 0 ? static_cast<std::size_t>(s.g_equationCount) : 0;
  const std::size_t sized = s.g_vectorBytes > 0 ? static_cast<std::size_t>(s.g_vectorBytes) / sizeof(double) : 0;
  return std::min(vector.size(), std::max(equations + 3, sized));
}

void CopyRealSolution(const std::vector<double>& from, std::vector<double>& to) {
  if (to.size() != from.size()) {
    to = from;  // vectors not yet sized alike become a whole copy
    return;
  }
  const std::size_t count = RealSolutionLength(from);
  if (count) std::memmove(to.data(), from.data(), count * sizeof(double));
}

void ZeroSolutionVector(std::vector<double>& vector) {
  // Pages nobody touched since they were zeroed stay untouched; the rest are cleared by
  // the system, not by writing each byte.
  const std::size_t bytes = vector.size() * sizeof(double);
  constexpr std::size_t kSmall = 64 * 1024;
  if (bytes < kSmall) {
    std::fill(vector.begin(), vector.end(), 0.0);
    return;
  }
  ZeroBlock(vector.data(), bytes);
}

}  // namespace qv
