// The Shape Editor's drawing area on a large symbol: 4 000 primitives (lines, rectangles,
// ellipses, arcs and texts on a 750 x 750 drawing). A full repaint of the area at 2 pixels
// per unit (1500 x 1500), the hit test of a click (the worst case: a point that hits
// nothing, so every primitive is tried) and writing the edits back into the shape.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "circuit/shape_edit.h"
#include "editor/shape_lists.h"
#include "libedit/ui/shape_area.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

constexpr int kPrimitives = 4000;

void FillLargeShape(ShapeArea& area) {
  const int codes[] = {kPrimLine, kPrimRectangle, kPrimEllipse, kPrimArc, kPrimText};
  for (int i = 0; i < kPrimitives; ++i) {
    const int x = 16 + (i * 37) % 700, y = 16 + (i * 53) % 700;
    area.AddPrimitive(codes[i % 5], GridPoint{x, y}, GridPoint{x + 24, y + 16});
  }
}

void BM_RepaintLargeShape(benchmark::State& state) {
  ShapeEditList list;
  ShapeArea area(list);
  area.SetZoom(2);
  area.resize(1500, 1500);
  FillLargeShape(area);
  QImage image(1500, 1500, QImage::Format_RGB32);
  for (auto _ : state) {
    area.render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  FreeEditPrimitiveList(list);
}
BENCHMARK(BM_RepaintLargeShape)->Unit(benchmark::kMillisecond);

void BM_HitTestMiss(benchmark::State& state) {
  ShapeEditList list;
  ShapeArea area(list);
  FillLargeShape(area);
  int handle = 0;
  for (auto _ : state) benchmark::DoNotOptimize(HitTestPrimitives(list, GridPoint{749, 749}, &handle));
  FreeEditPrimitiveList(list);
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

void BM_WriteBackAndReload(benchmark::State& state) {
  ShapeEditList list;
  ShapeArea area(list);
  FillLargeShape(area);
  ShapeRecord shape;
  for (auto _ : state) {
    BuildShapeFromPrimitives(shape, list, true);
    LoadShapePrimitives(list, shape, GridPoint{kShapeOrigin, kShapeOrigin}, 0);
  }
  FreeEditPrimitiveList(list);
}
BENCHMARK(BM_WriteBackAndReload)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "shape_editor_bench";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  qv::UseProgramFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
