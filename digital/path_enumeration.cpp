/*
 * Walks the fan-out lists of the digital store depth first from a starting primitive, through
 * gates only, and times the rows it collects. FollowPathFromNode does the recursion; it marks
 * slots in the shared store while it runs and puts each back on the way out, so the lists read as
 * before once it returns. PathsBetween filters and cuts such rows, and PathDelay adds up gate and
 * load delays along one row in ticks.
 */
#include "digital/path_enumeration.h"

#include <algorithm>

#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/evaluate_primitive.h"
#include "digital/time_base.h"

namespace qv {
namespace {

bool IsGate(int p) {
  const int m = Digital().prim[p].modelType;
  return m == kUgateModel || m == kUtgateModel;
}

bool StartsPaths(int p) {
  const DigitalStore& d = Digital();
  const int type = d.prim[p].type;
  const int m = d.prim[p].modelType;
  return IsStimulusType(type) || m == kUeffModel || m == kUgffModel;
}

// Follows the gates that read `node`: the first reader continues row `row`, every later
// one a copy of its first `depth` cells. A slot being followed is marked, so a loop of
// gates is walked once through each slot.
void FollowPathFromNode(PathTable& table, std::size_t row, int node, std::size_t depth) {
  DigitalStore& d = Digital();
  if (node < 1 || node > d.nodeCount) return;
  const int first = d.nodeFanoutStart[static_cast<std::size_t>(node)];
  const int last = d.nodeFanoutStart[static_cast<std::size_t>(node) + 1];
  for (int s = first; s < last; ++s) {
    const int q = d.nodeFanout[static_cast<std::size_t>(s)];
    if (q <= 0 || !IsGate(q)) continue;
    std::size_t target = row;
    // An earlier branch may already have lengthened the row, so only its first cells are copied:
    // from {5} at depth 1, readers 7 and 8 give {5, 7, ...} and {5, 8, ...}.
    if (s != first) {
      std::vector<int> copy(table[row].begin(), table[row].begin() + static_cast<long>(std::min(depth, table[row].size())));
      table.push_back(std::move(copy));
      target = table.size() - 1;
    }
    // Taken after the push_back above and not used after the recursive call, since either may move
    // the table's rows in memory.
    std::vector<int>& cells = table[target];
    cells.resize(depth + 1);
    cells[depth] = q;
    d.nodeFanout[static_cast<std::size_t>(s)] = -1;
    FollowPathFromNode(table, target, d.pinList[static_cast<std::size_t>(TrailerIndex(d, q) - 1)], depth + 1);
    d.nodeFanout[static_cast<std::size_t>(s)] = q;
  }
}

}  // namespace

void EnumeratePathsFrom(int p, PathTable& table) {
  const DigitalStore& d = Digital();
  const int trailer = TrailerIndex(d, p);
  const int outputs = d.pinList[static_cast<std::size_t>(trailer)];
  for (int i = 1; i <= outputs; ++i) {
    table.push_back({p});
    FollowPathFromNode(table, table.size() - 1, d.pinList[static_cast<std::size_t>(trailer - i)], 1);
  }
}

PathTable EnumerateAllPaths() {
  PathTable table;
  const DigitalStore& d = Digital();
  for (int p = 1; p <= d.primitiveCount; ++p)
    if (StartsPaths(p)) EnumeratePathsFrom(p, table);
  return table;
}

PathTable PathsBetween(int start, int end) {
  PathTable all;
  if (start >= 1 && start <= Digital().primitiveCount) EnumeratePathsFrom(start, all);
  PathTable out;
  for (std::vector<int>& row : all) {
    // The search starts at the second cell, so a start equal to the end matches only where a loop
    // comes back to it.
    const auto at = std::find(row.begin() + 1, row.end(), end);
    if (at == row.end()) continue;
    row.erase(at + 1, row.end());
    // Paths that part after the end become equal once cut: {3, 5, 8} and {3, 5, 9} both turn into
    // {3, 5} when the end is 5.
    if (std::find(out.begin(), out.end(), row) == out.end()) out.push_back(row);
  }
  return out;
}

double PathDelay(const std::vector<int>& row, int startLevel, int& finalLevel) {
  const DigitalStore& d = Digital();
  int level = startLevel;
  std::int64_t ticks = 0;
  for (std::size_t i = 1; i < row.size(); ++i) {
    const int p = row[i];
    const int type = d.prim[p].type;
    if (type >= 0 && static_cast<std::size_t>(type) < d.invertingTypes.size() && d.invertingTypes[static_cast<std::size_t>(type)])
      level = InvertedLevelTable[level];
    const int selection = d.prim[p].delaySelect;
    const int index = selection >= 1 && selection <= 3 ? selection - 1 : 2;  // worst case as MX
    // The output is taken to come from the opposite level, so each gate is charged one full
    // transition. The first primitive's own delay is not in the sum.
    const int from = MakeState(InvertedLevelTable[level], d.prim[p].nominalHigh);
    ticks += GateDelay(p, from, level, d.prim[p].nominalLow, d.prim[p].nominalHigh, index);
    const int out = d.pinList[static_cast<std::size_t>(TrailerIndex(d, p) - 1)];
    const int slot = OutputSlotOf(p, out);
    if (slot >= 0)
      ticks += level == kLevel1 ? d.outputs[static_cast<std::size_t>(slot)].riseLoad
                                : d.outputs[static_cast<std::size_t>(slot)].fallLoad;
  }
  finalLevel = level;
  return static_cast<double>(ticks) * DigitalTick();
}

void PathDelays(const std::vector<int>& row, double& lowHigh, double& highLow) {
  int end0 = 0, end1 = 0;
  const double from0 = PathDelay(row, kLevel0, end0);
  const double from1 = PathDelay(row, kLevel1, end1);
  // The number of inversions decides which run ends high. Through a single inverter a start at 0
  // ends at 1, so that run gives the rising delay and the start at 1 the falling one.
  lowHigh = end0 == kLevel1 ? from0 : from1;
  highLow = end0 == kLevel1 ? from1 : from0;
}

}  // namespace qv
