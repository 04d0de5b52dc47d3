// Turning a 3D window's surface of 100 x 100 patches: one step of a rotation redraws the
// whole picture (walls, 10,000 patches painted back to front, titles) into a 1000 x 700
// image, as the view does for every mouse move while the user drags.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "perf/surface_grid.h"
#include "perf/ui/surface_view.h"
#include "plot/derived_windows.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

SurfaceGrid MakeGrid(int patches) {
  SurfaceGrid g;
  g.patchesX = g.patchesZ = patches;
  g.low[0] = g.low[2] = 0, g.high[0] = g.high[2] = 1;
  g.low[1] = -1, g.high[1] = 1;
  g.x = GridValues(0, 1, patches, true);
  g.z = GridValues(0, 1, patches, true);
  for (int k = 0; k <= patches; ++k)
    for (int j = 0; j <= patches; ++j) {
      g.y.push_back(std::sin(6 * g.x[static_cast<std::size_t>(j)]) * std::cos(4 * g.z[static_cast<std::size_t>(k)]));
      g.valid.push_back(1);
    }
  g.yMin = -1, g.yMax = 1;
  g.titles[0] = "R1", g.titles[1] = "V(OUT)", g.titles[2] = "R2";
  return g;
}

void BM_RotateSurface100x100(benchmark::State& state) {
  const SurfaceGrid grid = MakeGrid(100);
  Graph3DWindow window;
  window.colorScheme = 1;
  window.isolines = 1;
  window.xRot = 30, window.yRot = 30;
  QImage image(1000, 700, QImage::Format_RGB32);
  for (auto _ : state) {
    window.yRot = std::fmod(window.yRot + 3.0, 360.0);
    QPainter painter(&image);
    DrawSurface(painter, image.rect(), grid, window, "V(OUT) vs R1 vs R2");
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_RotateSurface100x100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  qv::UseProgramFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
