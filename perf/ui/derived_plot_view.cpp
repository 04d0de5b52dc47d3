/*
 * Paints the window's plot store into an off-screen image and copies that image to the widget.
 * Redraw and a resize only mark the image dirty; the next paint or Picture call then rebuilds it.
 * The properties command and a double click both lead to ShowProperties, which recomputes the
 * document after OK.
 */
#include "perf/ui/derived_plot_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_properties.h"
#include "plot/run_state.h"
#include "plot/ui/plot_painter.h"

namespace qv {
namespace {
constexpr int kPropertiesCommand = 15678;
}

DerivedPlotView::DerivedPlotView(DerivedWindowDoc& document, DerivedPlotStore& store)
    : CMDIView(document), doc_(&document), store_(&store) {
  kind = document.windowKind;
  setMinimumSize(200, 150);
}

void DerivedPlotView::Redraw() {
  dirty_ = true;
  update();
}

void DerivedPlotView::Rebuild() {
  // The size is at least 1 by 1 because QPainter cannot paint on a null image.
  image_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  CG2DDoc& plot = store_->Doc();
  // The document's title is copied in at every rebuild, before Layout, so the painter works with
  // the current one.
  plot.titleTemplate = doc_->Title();
  PlotCaches caches;
  PlotPaintOptions options;
  options.drawRect = RectValue{0, 0, image_.width(), image_.height()};
  options.runActive = true;  // the store changes with every computation: nothing is cached
  PlotPainter painter(plot, caches, options);
  image_.fill(painter.Color(painter.WindowBackground()));
  QPainter q(&image_);
  painter.Layout();
  painter.DrawAll(q);
  dirty_ = false;
}

QImage DerivedPlotView::Picture() {
  if (dirty_ || image_.size() != size()) Rebuild();
  return image_;
}

void DerivedPlotView::paintEvent(QPaintEvent*) {
  if (dirty_ || image_.size() != size()) Rebuild();
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void DerivedPlotView::resizeEvent(QResizeEvent* event) {
  dirty_ = true;
  CMDIView::resizeEvent(event);
}

void DerivedPlotView::ShowProperties() {
  // The properties stay closed during a run unless it is paused.
  if (PlotRun().g_runActive && !PlotRun().g_runPaused) return;
  if (RunDerivedProperties(*doc_, false, this)) doc_->Compute();
}

bool DerivedPlotView::HandleCommand(int id) {
  if (id != kPropertiesCommand) return false;
  ShowProperties();
  return true;
}

int DerivedPlotView::CommandEnabled(int id) const { return id == kPropertiesCommand ? 1 : -1; }

void DerivedPlotView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  ShowProperties();
}

}  // namespace qv
