// Redrawing a plot window of 10 curves of 1 million stored points each (1280 x 800): the
// first drawing after a run (the stored columns summarized, every polyline built), a
// full redraw after a scale change (every polyline built again), and a repaint from the
// per-branch caches; a zoom step with its redraw, and a cursor click and key on a curve of
// a million points. Also the engine's part alone: one curve's polyline from the store,
// point by point.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "plot/cursor_search.h"
#include "plot/curve_decimation.h"
#include "plot/g2d_doc.h"
#include "plot/plot_scales.h"
#include "plot/ui/plot_painter.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

constexpr int kCurves = 10;
constexpr int kPoints = 1'000'000;

// A document of kCurves noisy sine curves in one plot group, stored as a run stores them.
std::unique_ptr<CG2DDoc> MakeDocument() {
  auto doc = std::make_unique<CG2DDoc>();
  doc->analysisKind = 0;
  doc->plotFlags = PlotFlagSet{1, 1, 1, 0, 0, 5, 5};
  doc->plotColors = PlotColorSet{8, 15, 12, 1, 2};
  for (int c = 0; c < kCurves; ++c) {
    auto p = std::make_unique<PlotPanel>();
    p->flags = kPanelPlotted;
    p->plotGroup = p->plotGroupNumber = 1;
    p->low[kAxisX] = 0, p->high[kAxisX] = 1;
    p->low[kAxisY] = -2, p->high[kAxisY] = 2;
    p->xText = "T";
    p->xLetter = 'T';  // as a compiled transient curve over time
    p->yText = "V(" + std::to_string(c + 1) + ")";
    p->style.lineColor = p->style.textColor = 9 + c % 5;
    doc->panels.push_back(std::move(p));
  }
  doc->BeginRuns(0);
  doc->ResetRuns();
  doc->StartBranch(BranchRecord{});
  for (int i = 0; i < kPoints; ++i) {
    const double t = i / double(kPoints - 1);
    for (int c = 0; c < kCurves; ++c) {
      PlotPanel& p = doc->Panel(c);
      doc->AdvanceBranchIndex(p);
      const double y = std::sin(2 * M_PI * (c + 1) * t) + 0.05 * std::sin(i * 0.37 + c);
      doc->SetPointValue(p.xColumn, p.lastPoint, &t);
      doc->SetPointValue(p.yColumn, p.lastPoint, &y);
      p.plotValue[kAxisX] = t, p.plotValue[kAxisY] = y;
      p.UpdateDataExtent(p.lastPoint, i);
    }
  }
  return doc;
}

CG2DDoc& Document() {
  // QV_BENCH_MEMORY_MB: the run store's memory budget (64 MiB by default; past it the
  // store pages its blocks out to a file, which a redraw then reads back).
  if (const char* mb = std::getenv("QV_BENCH_MEMORY_MB")) RunStore::memoryBudgetBytes = std::size_t(std::atoll(mb)) << 20;
  static std::unique_ptr<CG2DDoc> doc = MakeDocument();
  return *doc;
}

PlotPaintOptions Options() {
  PlotPaintOptions o;
  o.drawRect = RectValue{0, 0, 1280, 800};
  return o;
}

// One drawing of the whole window into the image through the caches.
void DrawWindow(CG2DDoc& doc, PlotCaches& caches, QImage& image) {
  QPainter painter(&image);
  PlotPainter plot(doc, caches, Options());
  plot.Layout();
  plot.DrawAll(painter);
}

// The first drawing after a run: every column summarized and every polyline built.
void BM_FirstRedrawAfterARun(benchmark::State& state) {
  CG2DDoc& doc = Document();
  QImage image(1280, 800, QImage::Format_RGB32);
  for (auto _ : state) {
    PlotCaches caches;  // fresh: every polyline is built from the store
    DrawWindow(doc, caches, image);
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kPoints);
}
BENCHMARK(BM_FirstRedrawAfterARun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A full redraw after a scale change (zoom, pan, Auto Scale, a resize): the mapping
// changed, so every polyline is built again; the columns' summaries still hold.
void BM_RedrawTenCurvesOfAMillionPoints(benchmark::State& state) {
  CG2DDoc& doc = Document();
  QImage image(1280, 800, QImage::Format_RGB32);
  PlotCaches caches;
  DrawWindow(doc, caches, image);
  for (auto _ : state) {
    caches.panels.clear();  // the polylines of the old mapping
    DrawWindow(doc, caches, image);
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kPoints);
}
BENCHMARK(BM_RedrawTenCurvesOfAMillionPoints)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RepaintFromTheCaches(benchmark::State& state) {
  CG2DDoc& doc = Document();
  QImage image(1280, 800, QImage::Format_RGB32);
  PlotCaches caches;
  DrawWindow(doc, caches, image);
  for (auto _ : state) DrawWindow(doc, caches, image);
}
BENCHMARK(BM_RepaintFromTheCaches)->Unit(benchmark::kMillisecond);

// Zooming while the plot is shown (also while a run draws): Ctrl+plus and Ctrl+minus in
// turn, each followed by the whole window's redraw in the new scales.
void BM_ZoomStepAndRedraw(benchmark::State& state) {
  CG2DDoc& doc = Document();
  QImage image(1280, 800, QImage::Format_RGB32);
  PlotCaches caches;
  DrawWindow(doc, caches, image);
  doc.selectedPanel = 0;
  bool zoomIn = true;
  for (auto _ : state) {
    ZoomGroup(doc, zoomIn);
    zoomIn = !zoomIn;
    caches.panels.clear();
    DrawWindow(doc, caches, image);
  }
}
BENCHMARK(BM_ZoomStepAndRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A cursor put on a curve of a million points by a click (every curve of the plot group
// follows at the same X), and moved to the next peak by its key.
void BM_CursorClickOnAMillionPoints(benchmark::State& state) {
  CG2DDoc& doc = Document();
  doc.selectedPanel = 0;
  double x = 0.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MoveCursorToValue(doc, 0, x, 0, kAxisX, 0, 0));
    x = x == 0.25 ? 0.75 : 0.25;
  }
}
BENCHMARK(BM_CursorClickOnAMillionPoints)->Unit(benchmark::kMicrosecond);

void BM_CursorToTheNextPeak(benchmark::State& state) {
  CG2DDoc& doc = Document();
  doc.selectedPanel = 0;
  for (auto _ : state) {
    MoveCursorToValue(doc, 0, 0.01, 0, kAxisX, 0, 0);
    ApplyCursorFunction(doc, 0, 761, 18672);  // Right arrow in Peak
  }
}
BENCHMARK(BM_CursorToTheNextPeak)->Unit(benchmark::kMicrosecond);

void BM_PolylineOfOneCurve(benchmark::State& state) {
  CG2DDoc& doc = Document();
  const int panel = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(BuildBranchPolyline(doc, doc.Panel(panel), 0));
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PolylineOfOneCurve)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qv::UseProgramFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
