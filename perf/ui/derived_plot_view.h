#pragma once
// The view of a performance or FFT window: the 2D plot drawing (scales, grids, curves,
// title) over the window's plot store. A double click opens the properties.
#include <QImage>

#include "perf/derived_plot_store.h"
#include "platform/doc_frames.h"

namespace qv {

class DerivedWindowDoc;

class DerivedPlotView : public CMDIView {
 public:
  DerivedPlotView(DerivedWindowDoc& document, DerivedPlotStore& store);
  DerivedWindowDoc& Doc() const { return *doc_; }
  // Lays out and paints again (after the data changed).
  void Redraw();
  // The plot as the window shows it.
  QImage Picture();
  void ShowProperties() override;
  bool HandleCommand(int id) override;
  int CommandEnabled(int id) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Rebuild();
  DerivedWindowDoc* doc_;
  DerivedPlotStore* store_;
  QImage image_;
  bool dirty_ = true;
};

}  // namespace qv
