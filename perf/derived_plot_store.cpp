/*
 * Fills a 2D plot document with panels and points that were computed elsewhere. The calls have an
 * order: Clear, TakeWindowLook, one AddPanel per curve, Begin, then StartBranch and AddPoint for
 * each run, and Scale once all points are in.
 */
#include "perf/derived_plot_store.h"

#include "plot/derived_windows.h"
#include "plot/plot_scales.h"
#include "plot/plot_window_hooks.h"

namespace qv {

DerivedPlotStore::DerivedPlotStore() : doc_(std::make_unique<CG2DDoc>()) {
  doc_->analysisKind = doc_->windowAnalysisKind = 0;  // two data columns a panel
  doc_->plotFlags = PlotDefaults().flags;
  doc_->plotColors = PlotDefaults().colors;
  doc_->autoTitle = 0;
}

void DerivedPlotStore::Clear() {
  doc_->FreePlotData();
  doc_->store.pageFileName = "graph6p.tmp";
}

void DerivedPlotStore::TakeWindowLook(const KindPlotSettings& s) {
  doc_->plotColors = s.plotColors;
  // Slot 0 matches the analysis kind 0 that the constructor gives the document.
  KindPlotSettings& k = doc_->kindSettings[0];
  k.textFont = s.textFont;
  k.trackerFont = s.trackerFont;
  k.dataPointFont = s.dataPointFont;
  k.trackerBackground = s.trackerBackground;
  k.dataPointBackground = s.dataPointBackground;
  k.windowBackground = s.windowBackground;
  k.selectColor = s.selectColor;
  k.selectBoxColor = s.selectBoxColor;
  k.cursorColorPrimary = s.cursorColorPrimary;
  k.cursorColorSecondary = s.cursorColorSecondary;
}

int DerivedPlotStore::AddPanel(const DerivedCurve& curve, const std::string& xText, const std::string& yText,
                               bool linearX, bool linearY) {
  auto panel = std::make_unique<PlotPanel>();
  panel->flags = kPanelPlotted | kPanelNumericOutput;
  panel->style = curve.style;
  panel->formats = curve.formats;
  if (panel->formats.scaleFactorX.empty()) panel->formats.scaleFactorX = "Auto";
  if (panel->formats.scaleFactorY.empty()) panel->formats.scaleFactorY = "Auto";
  // A disabled curve still gets a panel, only hidden, so panel indexes keep matching the order in
  // which curves were added.
  panel->hidden = curve.enable ? 0 : 1;
  // A plot number of 0 or less is placed in group 1.
  panel->plotGroup = panel->plotGroupNumber = curve.plotNumber > 0 ? curve.plotNumber : 1;
  panel->xText = xText;
  panel->yText = yText;
  panel->alias = curve.aliasId;
  // A flag of 0 or 1 in the record wins; a negative one means unset and takes the caller's choice.
  panel->linear[kAxisX] = curve.linear[kAxisX] >= 0 ? curve.linear[kAxisX] : (linearX ? 1 : 0);
  panel->linear[kAxisY] = curve.linear[kAxisY] >= 0 ? curve.linear[kAxisY] : (linearY ? 1 : 0);
  for (int axis = kAxisX; axis <= kAxisY; ++axis) {
    if (curve.autoScale[axis]) {
      panel->scaleMode[axis] = kScaleAuto;
    } else {
      // A fixed range needs all three values kept in step: -10 to 40 gives a span of 50.
      panel->scaleMode[axis] = kScaleFixed;
      panel->low[axis] = curve.rangeMin[axis];
      panel->high[axis] = curve.rangeMax[axis];
      panel->span[axis] = curve.rangeMax[axis] - curve.rangeMin[axis];
    }
    panel->gridStep[axis] = curve.grid[axis];
  }
  panel->ResetDataExtent();
  doc_->panels.push_back(std::move(panel));
  doc_->panelsInUse = doc_->PanelCount();
  return doc_->PanelCount() - 1;
}

MessageId DerivedPlotStore::Begin() {
  // A nonzero result means the store could not start, and the runs are then not reset.
  if (MessageId r = doc_->BeginRuns(0)) return r;
  doc_->ResetRuns();
  return kMsgOk;
}

void DerivedPlotStore::AddPoint(int index, double x, double y) {
  PlotPanel& panel = doc_->Panel(index);
  // This moves lastPoint on to the new point's slot; when it fails, the point is dropped.
  if (!doc_->AdvanceBranchIndex(panel)) return;
  const int at = panel.lastPoint;
  panel.plotValue[kAxisX] = x;
  panel.plotValue[kAxisY] = y;
  doc_->SetPointValue(panel.xColumn, at, &x);
  doc_->SetPointValue(panel.yColumn, at, &y);
  // Column 0 receives x as well, whichever panel the point belongs to.
  doc_->SetPointValue(0, at, &x);
  // The extent update wants the position inside the branch: point 105 of a branch starting at 100
  // is number 5.
  const int first = doc_->BranchStart(panel, doc_->BranchCount() - 1);
  panel.UpdateDataExtent(at, first >= 0 ? at - first : 0);
  panel.hasData = 1;
}

// lastPoint is an index, so 4 means five points.
int DerivedPlotStore::PointCount(int index) const { return doc_->Panel(index).lastPoint + 1; }

void DerivedPlotStore::Scale() {
  // Fixed axes keep their record's ranges; the automatic ones follow the data.
  AutoScaleAfterRun(*doc_, false);
  for (auto& p : doc_->panels)
    for (int axis = kAxisX; axis <= kAxisY; ++axis) p->UpdateAxisFormats(axis);
}

}  // namespace qv
