#pragma once
// A plot document with hand-made curves in its run store (no simulator), and text
// measures of a fixed-pitch font, for the tests of layout, scales, grids and cursors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/g2d_doc.h"
#include "plot/plot_grid.h"
#include "plot/plot_layout.h"
#include "plot/value_mapping.h"

namespace qv::test {

// Every character 7 pixels wide, lines 14 high; the font height counts shrink steps.
class FixedTextMeasure : public PlotTextMeasure {
 public:
  int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()) * charWidth; }
  int LineHeight() const override { return std::abs(height) + 1; }
  int MaxCharWidth() const override { return charWidth; }
  int FontHeight() const override { return height; }
  void SetFontHeight(int h) override { height = h; }
  int charWidth = 7;
  int height = -13;
};

class StoredCurves {
 public:
  StoredCurves() {
    doc.analysisKind = 0;
    doc.plotFlags = PlotFlagSet{1, 1, 1, 0, 0, 5, 5};
  }
  // A panel in a plot group with fixed ranges; returns its index.
  int AddPanel(int group, double xLow, double xHigh, double yLow, double yHigh, bool linearX = true,
               bool linearY = true, int plotType = kPlotRectangular) {
    auto panel = std::make_unique<PlotPanel>();
    panel->flags = kPanelPlotted;
    panel->plotGroup = panel->plotGroupNumber = group;
    panel->low[kAxisX] = xLow, panel->high[kAxisX] = xHigh;
    panel->low[kAxisY] = yLow, panel->high[kAxisY] = yHigh;
    panel->span[kAxisX] = xHigh - xLow, panel->span[kAxisY] = yHigh - yLow;
    panel->linear[kAxisX] = linearX, panel->linear[kAxisY] = linearY;
    panel->plotType = plotType;
    panel->xText = "T";
    panel->yText = "V(" + std::to_string(doc.PanelCount() + 1) + ")";
    panel->alias = doc.PanelCount() + 1;
    for (NumberFormat* f : {&panel->formats.scaleX, &panel->formats.scaleY, &panel->formats.valueX,
                            &panel->formats.valueY})
      f->SetSpec("4");
    panel->formats.scaleFactorX = panel->formats.scaleFactorY = "None";
    panel->formats.scaleUnitsX = panel->formats.scaleUnitsY = "None";
    doc.panels.push_back(std::move(panel));
    return doc.PanelCount() - 1;
  }
  void Begin() {
    ASSERT_EQ(doc.BeginRuns(doc.analysisKind), 0);
    doc.ResetRuns();
  }
  // One branch: every panel gets the points f(i) for i = 0 .. count - 1.
  void Branch(int count, const std::function<std::pair<double, double>(int panel, int i)>& f) {
    BranchRecord record;
    record.temperature = 27.0 + doc.BranchCount();
    doc.StartBranch(record);
    for (int i = 0; i < count; ++i)
      for (int p = 0; p < doc.PanelCount(); ++p) {
        PlotPanel& panel = doc.Panel(p);
        ASSERT_TRUE(doc.AdvanceBranchIndex(panel));
        const auto [x, y] = f(p, i);
        panel.plotValue[kAxisX] = x;
        panel.plotValue[kAxisY] = y;
        doc.SetPointValue(panel.xColumn, panel.lastPoint, &x);
        doc.SetPointValue(panel.yColumn, panel.lastPoint, &y);
        doc.SetPointValue(0, panel.lastPoint, &x);
        panel.UpdateDataExtent(panel.lastPoint, i);
      }
  }
  // Lays the panels out in a window of the size.
  void Layout(int width = 800, int height = 600, bool cursorMode = false) {
    LayoutRequest request;
    request.drawRect = RectValue{0, 0, width, height};
    request.cursorMode = cursorMode;
    request.title = "test";
    LayoutPanels(doc, text, request);
  }

  CG2DDoc doc;
  FixedTextMeasure text;
};

}  // namespace qv::test
