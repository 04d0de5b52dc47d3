#include "plot/difference_errors.h"

#include <algorithm>
#include <string>

#include "analysis/numeric_output.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"

namespace qv {
namespace {

constexpr std::uint32_t kUsageDifference = 0x8000000;
constexpr int kOpDifd = 127;
constexpr int kLevelOne = 3;          // digital level "1"
constexpr int kMaxErrorLines = 20;    // per accepted point

// The window of a DIFD curve: the number just before DIFD (its third argument); 0 when
// the curve has no DIFD or the window is no number.
bool FindDifdWindow(const CompiledExpression& e, double& window) {
  window = 0;
  for (std::size_t i = 0; i < e.tokens.size(); ++i) {
    if (e.tokens[i].opcode != kOpDifd) continue;
    if (i > 0 && e.tokens[i - 1].opcode == kOpNumber) window = e.tokens[i - 1].number();
    return true;
  }
  return false;
}

int LevelOf(double state) { return static_cast<int>(state) & 7; }

// Drops the points of the branch's new stretch that a mismatch pulse shorter than the
// window made: a point is kept when the next one has its level, or comes at least the
// window later, or it is the branch's first point; the newest point is kept until the next
// one decides. The stretch starts at the last point already reported, which stays kept
// (its successor is the same undecided point as when it was reported).
void FilterShortPulses(CG2DDoc& doc, PlotPanel& panel, int branch, int firstPoint, double window) {
  const int end = panel.lastPoint;
  const int previous = std::max(firstPoint, panel.differenceReported);
  if (end <= previous) return;
  double x = doc.PointValue(panel.xColumn, previous), y = doc.PointValue(panel.yColumn, previous);
  int write = previous;
  for (int i = previous + 1; i <= end; ++i) {
    const double cx = doc.PointValue(panel.xColumn, i), cy = doc.PointValue(panel.yColumn, i);
    if (LevelOf(cy) == LevelOf(y) || cx - x >= window || i == firstPoint + 1) {
      doc.SetPointValue(panel.xColumn, write, &x);
      doc.SetPointValue(panel.yColumn, write, &y);
      ++write;
    } else {
      DifferenceCurves().glitchFound = 1;
    }
    x = cx;
    y = cy;
  }
  doc.SetPointValue(panel.xColumn, write, &x);
  doc.SetPointValue(panel.yColumn, write, &y);
  panel.lastPoint = write;
  panel.branchEnds[static_cast<std::size_t>(branch)] = write;
}

}  // namespace

DifferenceCurveState& DifferenceCurves() {
  static DifferenceCurveState state;
  return state;
}

bool HasDifferenceCurves(const CG2DDoc& doc) {
  for (const auto& panel : doc.panels)
    if (panel->yExpression.usage & kUsageDifference) return true;
  return false;
}

void ReportDifferenceErrors(CG2DDoc& doc, bool branchEnd) {
  const int branch = doc.BranchCount() - 1;
  if (branch < 0) return;
  int lines = 0;
  for (auto& p : doc.panels) {
    PlotPanel& panel = *p;
    if (!(panel.yExpression.usage & kUsageDifference) || panel.branchEnds.empty()) continue;
    const int first = doc.BranchStart(panel, branch);
    if (first < 0 || panel.lastPoint < first) continue;
    // A new branch starts its check at its first point.
    if (panel.differenceReported < first - 1) {
      panel.differenceReported = first - 1;
      DifferenceCurves().glitchFound = 0;
    }
    double window = 0;
    const bool filtered = panel.digital && FindDifdWindow(panel.yExpression, window);
    if (filtered) FilterShortPulses(doc, panel, branch, first, window);
    // The newest point of a filtered curve may still turn out to be a short pulse.
    const int last = filtered && !branchEnd ? panel.lastPoint - 1 : panel.lastPoint;
    if (!NumericOutputOpen()) {
      panel.differenceReported = std::max(panel.differenceReported, last);
      continue;
    }
    int i = panel.differenceReported + 1;
    for (; i <= last && lines < kMaxErrorLines; ++i) {
      const double value = doc.PointValue(panel.yColumn, i);
      if (panel.digital ? LevelOf(value) != kLevelOne : value != 1) continue;
      const double x = doc.PointValue(panel.xColumn, i);
      NumericOutputFile().Printf("%s At %s = %g, %s generated an error.\n", doc.CircuitFileName().c_str(),
                                 panel.xText.c_str(), x, panel.yText.c_str());
      PlotRun().g_runWarningsPending = 1;
      ++lines;
    }
    panel.differenceReported = std::max(panel.differenceReported, i - 1);
  }
}

}  // namespace qv
