#pragma once
// The value tables of a run with several branches (stepping cases, temperatures, Monte
// Carlo runs), one table per branch: the printed rows split where the first column starts
// again.
#include <vector>

namespace qv::test {

inline std::vector<std::vector<std::vector<double>>> Branches(const std::vector<std::vector<double>>& rows) {
  std::vector<std::vector<std::vector<double>>> branches;
  for (const std::vector<double>& row : rows) {
    if (row.empty()) continue;
    if (branches.empty() || row[0] <= branches.back().back()[0]) branches.emplace_back();
    branches.back().push_back(row);
  }
  return branches;
}

}  // namespace qv::test
