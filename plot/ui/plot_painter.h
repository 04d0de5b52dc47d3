#pragma once
// Painting a 2D plot document: background, plot areas with their grids (rectangular,
// polar, Smith), scale labels and titles, the stored curves of every branch (from
// per-branch polylines reduced per pixel column and cached until the mapping changes),
// the plot title, plot objects and point labels, and the overlay of cursors, readouts and
// tags. The layout, mappings, grids, labels and cursor values come from the engine.
#include <QFont>
#include <QPainter>
#include <map>
#include <string>
#include <vector>

#include "plot/curve_decimation.h"
#include "plot/g2d_doc.h"
#include "plot/plot_grid.h"
#include "plot/plot_layout.h"

namespace qv {

// The plot font's measures for the layout (its height can shrink).
class QtPlotTextMeasure : public PlotTextMeasure {
 public:
  explicit QtPlotTextMeasure(const FontSpec& spec);
  int TextWidth(std::string_view text) const override;
  int LineHeight() const override;
  int MaxCharWidth() const override;
  int FontHeight() const override { return spec_.height; }
  void SetFontHeight(int height) override;
  const QFont& Font() const { return font_; }

 private:
  FontSpec spec_;
  QFont font_;
};

// One branch's polyline in device pixels, valid for the mapping it was built with.
struct BranchCache {
  double mapping[4] = {0, 0, 0, 0};
  std::vector<PixelPoint> polyline;
};
// The caches of every panel (by panel index) and branch, and the block summaries of the
// stored columns (valid until the stored values change: a run or a normalization).
struct PlotCaches {
  std::vector<std::vector<BranchCache>> panels;
  std::map<int, ColumnSummaries> columns;
  void Clear() {
    panels.clear();
    columns.clear();
  }
};

// How the window shows the document.
struct PlotPaintOptions {
  RectValue drawRect;
  bool cursorMode = false;
  bool thumbnail = false;
  bool runActive = false;      // a run is drawing (no caches: the store still grows)
  bool printValues = false;    // the current values follow the titles
  bool highlightCursorBranches = false;
};

class PlotPainter {
 public:
  PlotPainter(CG2DDoc& doc, PlotCaches& caches, const PlotPaintOptions& options);

  // Lays the document out for the options' rectangle (the working font may shrink).
  void Layout();
  // Everything but the overlay.
  void DrawAll(QPainter& painter);
  // Cursors, readouts and tags over a drawn plot.
  void DrawOverlay(QPainter& painter);

  // Pieces (the live path draws grids and scales at a run's start, curves piece by piece).
  void DrawBackground(QPainter& painter);
  void DrawGrids(QPainter& painter);
  void DrawScales(QPainter& painter);
  void DrawTitle(QPainter& painter);
  void DrawStoredCurves(QPainter& painter);
  // The objects drawn over the curves, and the point labels.
  void DrawObjects(QPainter& painter);
  // The objects behind the curves (background) or over them.
  void DrawObjectLayer(QPainter& painter, bool background);
  // A polyline of a panel's branch, clipped to its plot area.
  void DrawPolyline(QPainter& painter, int panel, int branch, const std::vector<PixelPoint>& points);
  // The readouts of a panel (cursor values, or the current value with print values).
  void DrawReadouts(QPainter& painter, int panel);

  QColor Color(int index) const;
  int CurveColor(int panel, int branch) const;
  int ViewFlags() const;
  const QFont& Font() const { return text_.Font(); }
  QtPlotTextMeasure& Text() { return text_; }
  int WindowBackground() const;

 private:
  void DrawRectangularGrid(QPainter& painter, int panel);
  void DrawSmithGrid(QPainter& painter, int panel);
  void DrawPolarGrid(QPainter& painter, int panel);
  void DrawDigitalCurve(QPainter& painter, int panel, int branch);
  void DrawSticks(QPainter& painter, int panel, int branch);
  void DrawMarkers(QPainter& painter, int panel, int branch);
  void DrawTokens(QPainter& painter, int panel, int branch);
  void DrawCursorLines(QPainter& painter, int panel);
  void DrawTags(QPainter& painter, int panel);
  void DrawPointLabels(QPainter& painter);
  void DrawObject(QPainter& painter, PlotObject& object);
  const std::vector<PixelPoint>& Polyline(int panel, int branch);
  LabelContext Labels() const;

  CG2DDoc& doc_;
  PlotCaches& caches_;
  PlotPaintOptions options_;
  QtPlotTextMeasure text_;
  std::vector<PixelPoint> scratch_;
};

// Draws a digital segment between two state codes in a band (used live and on redraw).
void DrawDigitalSegment(QPainter& painter, const PlotPanel& panel, int x1, int state1, int x2, int state2);

}  // namespace qv
