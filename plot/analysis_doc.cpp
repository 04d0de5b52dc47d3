/*
 * Ties plot panels to the run store by tracking which store columns a panel reads and which point
 * indices belong to each branch. BeginRuns hands out the columns and empties the ranges,
 * StartBranch opens a new range in the panels, and AdvanceBranchIndex extends that range one point
 * at a time. BranchStart, BranchEnd and FindRunOfPoint read the ranges back, while values travel
 * by column and point index through GetPointValue and SetPointValue.
 */
#include "plot/analysis_doc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/report_message.h"

namespace qv {
namespace {

const double kZeroValue = 0.0;

}  // namespace

CANDoc::CANDoc() = default;

CANDoc::~CANDoc() {
  ClearUndoList();
  circuit = nullptr;
}

const double* CANDoc::GetPointValue(int, int) const { return &kZeroValue; }

double* CANDoc::SetPointValue(int, int, const double*) { return nullptr; }

bool CANDoc::HasPlotData() const { return !panels.empty() && panels.front()->lastPoint >= 0; }

void CANDoc::FreePlotPanels() {
  panels.clear();
  panelsInUse = 0;
  selectedPanel = 0;
}

void CANDoc::ResetLastPoints() {
  for (auto& panel : panels) panel->lastPoint = -1;
}

bool CANDoc::AnyTransformedPanel() const {
  for (const auto& panel : panels)
    if (panel->IsTransformed()) return true;
  return false;
}

CAPDoc::CAPDoc() = default;

CAPDoc::~CAPDoc() { circuit = nullptr; }

// A value the store cannot find reads as zero instead of null, because PointValue dereferences the
// result unchecked.
const double* CAPDoc::GetPointValue(int column, int pointIndex) const {
  const double* value = store.Find(column, pointIndex);
  return value ? value : &kZeroValue;
}

// With a null value the slot is returned without being written.
double* CAPDoc::SetPointValue(int column, int pointIndex, const double* value) {
  double* slot = store.Slot(column, pointIndex);
  if (slot && value) *slot = *value;
  return slot;
}

void CAPDoc::FreePlotData() {
  store.Free();
  FreePlotPanels();
}

MessageId CAPDoc::BeginRuns(int analysisKind) {
  // Column 0 holds the analysis variable of every point; then each panel's columns. A
  // curve plotted over the analysis variable itself (T, or F in AC) reads its X from
  // column 0: every analog curve stores every point at the same index, so the values are
  // the same, and a redraw of many curves reads one X column instead of one each. Curves
  // that rewrite their X (FFT plots resample every curve) keep their own.
  const bool shareVariable = !AnyTransformedPanel();
  // Two linear T panels of kind 0 share X column 0 and get Y columns 1 and 2, so next ends at 3.
  // If a panel is transformed, nothing is shared: they get 1, 2 and 3, 4, and next ends at 5.
  int next = 1;
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    const bool timeAxis = (analysisKind == 0 || analysisKind == 3) && panel.xLetter == 'T' && panel.linear[kAxisX];
    const bool frequencyAxis = analysisKind == 1 && panel.xLetter == 'F';
    const bool rectangular = panel.plotType == kPlotRectangular;  // charts keep the real part as X
    panel.xColumn = shareVariable && rectangular && !panel.digital && (timeAxis || frequencyAxis) ? 0 : next++;
    panel.yColumn = next++;
    if (analysisKind == 1)
      for (int& column : panel.acColumns) column = next++;
    panel.branchStarts.clear();
    panel.branchEnds.clear();
    panel.lastPoint = -1;
  }
  if (MessageId r = store.Begin(next)) {
    // The error is shown here, and the returned code tells the caller not to report it again.
    ReportMessage("E", r);
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

// Unlike BeginRuns, this leaves the panels' column assignments as they are.
void CAPDoc::ResetRuns() {
  store.ClearBranches();
  for (auto& panel : panels) {
    panel->branchStarts.clear();
    panel->branchEnds.clear();
    panel->lastPoint = -1;
  }
}

void CAPDoc::StartBranch(const BranchRecord& record) {
  store.branches.push_back(record);
  for (auto& p : panels) {
    PlotPanel& panel = *p;
    // A new branch is empty, its end one below its start. If the previous branch ended at point 4,
    // this one starts at 5 and ends at 4 until AdvanceBranchIndex stores its first point.
    const int start = panel.branchEnds.empty() ? 0 : panel.branchEnds.back() + 1;
    panel.branchStarts.push_back(start);
    panel.branchEnds.push_back(panel.lastPoint);
    panel.lastDigitalState = -1;  // a branch's first point is always stored
  }
}

int CAPDoc::AdvanceBranchIndex(PlotPanel& panel) {
  if (!store.Running() || store.Failed() || panel.branchEnds.empty()) return 0;
  // Tested before the increment, since overflowing a signed int is undefined.
  if (panel.lastPoint == INT_MAX) {
    store.MarkFailed();
    return 0;
  }
  ++panel.lastPoint;
  panel.branchEnds.back() = panel.lastPoint;
  return 1;
}

int CAPDoc::BranchStart(const PlotPanel& panel, int branch) const {
  if (branch < 0 || branch >= static_cast<int>(panel.branchStarts.size())) return -1;
  return panel.branchStarts[static_cast<std::size_t>(branch)];
}

int CAPDoc::BranchEnd(const PlotPanel& panel, int branch) const {
  if (branch < 0 || branch >= static_cast<int>(panel.branchEnds.size())) return -1;
  return panel.branchEnds[static_cast<std::size_t>(branch)];
}

int CAPDoc::FindRunOfPoint(int pointIndex, int panelIndex) const {
  if (panelIndex < 0 || panelIndex >= PanelCount()) return -1;
  const PlotPanel& panel = Panel(panelIndex);
  // Both ends are inclusive, and a branch without points matches nothing because its end lies
  // below its start.
  for (std::size_t b = 0; b < panel.branchStarts.size(); ++b)
    if (panel.branchStarts[b] <= pointIndex && pointIndex <= panel.branchEnds[b]) return static_cast<int>(b);
  return -1;
}

int CAPDoc::DivisionCount(const PlotPanel& panel, int axis) const {
  int count;
  if (!panel.linear[axis]) {
    const double low = panel.low[axis], high = panel.high[axis];
    // A zero low end or a ratio that underflows to 0 has no finite logarithm to convert to int.
    // Otherwise the decades are rounded to the nearest whole number: 1 to 500 gives 2.7 and counts
    // as 3. The absolute value makes a reversed range count the same.
    if (low == 0.0 || high / low == 0.0) count = 1;
    else count = static_cast<int>(std::floor(std::fabs(std::log10(high / low)) + 0.5));
  } else if (axis == kAxisY) {
    // The first panel's height serves for whichever panel is asked about. With height 199, line
    // height 16 and 10 Y divisions, 12 rows fit and the count is capped at 10.
    const int height = panels.empty() ? 0 : panels.front()->layout.pixelHeight;
    count = lineHeight > 0 ? (height + 1) / lineHeight : plotFlags.yDivisions;
    count = std::min(count, plotFlags.yDivisions);
  } else {
    count = plotFlags.xDivisions;
  }
  return std::max(count, 1);
}

std::vector<int> CAPDoc::GroupPanels(int group) const {
  std::vector<int> members;
  for (int i = 0; i < PanelCount(); ++i)
    if (Panel(i).plotGroup == group) members.push_back(i);
  return members;
}

int CAPDoc::FirstOfGroup(int panelIndex) const {
  if (panelIndex < 0 || panelIndex >= PanelCount()) return -1;
  const int group = Panel(panelIndex).plotGroup;
  // Group numbers below 1 mean ungrouped, so such panels are not matched with each other.
  if (group < 1) return panelIndex;
  for (int i = 0; i < PanelCount(); ++i)
    if (Panel(i).plotGroup == group) return i;
  return panelIndex;
}

void CAPDoc::MarkUniqueColumns() {
  // The expressions of the earlier panels that feed the output, found by hash, so that
  // thousands of printed curves are marked in linear time.
  std::unordered_map<std::size_t, std::vector<const CompiledExpression*>> earlier;
  // Different expressions can share a hash, so each candidate in the bucket is compared in full.
  auto seenBefore = [&](const CompiledExpression& e) {
    auto found = earlier.find(HashCompiledExpression(e));
    if (found == earlier.end()) return false;
    for (const CompiledExpression* other : found->second)
      if (SameCompiledExpression(*other, e)) return true;
    return false;
  };
  for (int i = 0; i < PanelCount(); ++i) {
    PlotPanel& panel = Panel(i);
    // A skipped panel is not recorded either, so a later panel with the same expression can still
    // be marked unique.
    if (!panel.FeedsNumericOutput()) {
      panel.uniqueColumn[kAxisX] = panel.uniqueColumn[kAxisY] = 0;
      continue;
    }
    // Both flags are settled before either expression is recorded, hence the direct comparison of
    // Y with the panel's own X. For panels plotting V(1) and then V(2) against T, the X and Y
    // flags are 1, 1 and then 0, 1.
    panel.uniqueColumn[kAxisX] = seenBefore(panel.xExpression) ? 0 : 1;
    panel.uniqueColumn[kAxisY] =
        seenBefore(panel.yExpression) || SameCompiledExpression(panel.xExpression, panel.yExpression) ? 0 : 1;
    // Each distinct expression is kept once.
    if (panel.uniqueColumn[kAxisX]) earlier[HashCompiledExpression(panel.xExpression)].push_back(&panel.xExpression);
    if (panel.uniqueColumn[kAxisY]) earlier[HashCompiledExpression(panel.yExpression)].push_back(&panel.yExpression);
  }
}

}  // namespace qv
