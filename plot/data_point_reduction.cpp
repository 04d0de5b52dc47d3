// Data point reduction: every n-th stored point of each analog curve is kept, in place in
// the run store, with the first and last point of every branch always kept.
#include <algorithm>
#include <string>
#include <vector>

#include "plot/data_point_reduction.h"
#include "plot/g2d_doc.h"
#include "plot/run_step.h"

namespace qv {
namespace {

// Moves one stored value from an old index to a new one.
void MoveValue(CG2DDoc& doc, int column, int from, int to) {
  if (column < 0 || from == to) return;
  const double value = *doc.GetPointValue(column, from);
  doc.SetPointValue(column, to, &value);
}

}  // namespace

bool CG2DDoc::ReduceDataPoints(int n) {
  if (n <= 1) return false;
  std::vector<int> map;
  int oldLast = -1;
  bool reduced = false;
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    const int branches = static_cast<int>(panel.branchStarts.size());
    if (panel.digital || branches == 0 || panel.lastPoint <= 2 * branches) continue;
    try {
      map.assign(static_cast<std::size_t>(panel.lastPoint) + 1, -1);
    } catch (const std::bad_alloc&) {
      return reduced;  // nothing more is reduced
    }
    panel.dataExtent[1] = -1e200;
    panel.dataExtent[3] = 1e200;
    int next = 0;
    for (int b = 0; b < branches; ++b) {
      const int start = panel.branchStarts[static_cast<std::size_t>(b)];
      const int end = panel.branchEnds[static_cast<std::size_t>(b)];
      for (int i = start; i <= end && i <= panel.lastPoint; ++i) {
        map[static_cast<std::size_t>(i)] = next;
        if (i != start && i != end && (i - start) % n != 0) continue;
        if (panel.xColumn > 0) MoveValue(*this, panel.xColumn, i, next);
        MoveValue(*this, panel.yColumn, i, next);
        for (int column : panel.acColumns) MoveValue(*this, column, i, next);
        const double y = *GetPointValue(panel.yColumn, next);
        panel.dataExtent[1] = std::max(panel.dataExtent[1], y);
        panel.dataExtent[3] = std::min(panel.dataExtent[3], y);
        ++next;
      }
      // The points between kept ones map to the next kept point.
    }
    oldLast = panel.lastPoint;
    panel.lastPoint = next - 1;
    for (int b = 0; b < branches; ++b) {
      int& start = panel.branchStarts[static_cast<std::size_t>(b)];
      int& end = panel.branchEnds[static_cast<std::size_t>(b)];
      if (start >= 0 && start <= oldLast) start = map[static_cast<std::size_t>(start)];
      if (end >= 0 && end <= oldLast) end = map[static_cast<std::size_t>(end)];
    }
    reduced = true;
  }
  if (!reduced) return false;
  // The shared column 0 (the analysis variable) follows the last map.
  for (int i = 0; i <= oldLast; ++i) {
    const int to = map[static_cast<std::size_t>(i)];
    if (to < 0) continue;
    if (i == oldLast || to != map[static_cast<std::size_t>(i) + 1]) MoveValue(*this, 0, i, to);
  }
  return true;
}

StoredPointCount CountStoredPoints(const CG2DDoc& document) {
  StoredPointCount count;
  for (const auto& panel : document.panels) {
    if (panel->digital) continue;
    count.total += panel->lastPoint + 1;
    count.largestLast = std::max(count.largestLast, panel->lastPoint);
  }
  return count;
}

int ReduceDataPointsQuery(CG2DDoc& document) {
  const StoredPointCount count = CountStoredPoints(document);
  if (!count.Excessive() || !RunStepHookTable().askReduceDataPoints) return 0;
  const int n = RunStepHookTable().askReduceDataPoints(document, count.total, count.Proposed());
  return n > 1 && document.ReduceDataPoints(n) ? 1 : 0;
}

}  // namespace qv
