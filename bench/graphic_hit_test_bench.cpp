// Hit testing a page of 10,000 graphic objects (rectangles, ellipses, diamonds and lines
// of every kind, outlined and filled, on a 100 by 100 grid of cells), none selected: a
// press where nothing lies (both passes visit every object: selected ones first, then
// all), on the object drawn first (the end of the second pass) and on the one drawn last
// (the start of the second pass, after the first has looked for selected objects). A
// press in the window asks this once.
#include <benchmark/benchmark.h>

#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"
#include "editor/graphic_objects.h"
#include "editor/schematic_hit_test.h"

namespace qv {
namespace {

TextExtent BenchMeasure(const FontSpec&, std::string_view text) {
  return TextExtent{6 * static_cast<int>(text.size()), 12};
}

struct GraphicPage {
  GraphicPage() {
    doc.circuit.pages.resize(1);
    const int types[4] = {kObjectRectangle, kObjectEllipse, kObjectDiamond, kObjectLine};
    for (int i = 0; i < 10000; ++i) {
      CircuitElement& e = *doc.circuit.NewElement();
      e.kind = kElementGraphic;
      e.objectType = static_cast<std::int16_t>(types[i % 4]);
      e.x1 = 10 + (i % 100) * 10;
      e.y1 = 10 + (i / 100) * 10;
      e.x2 = e.x1 + 6;
      e.y2 = e.y1 + 4;
      e.style = DefaultObjectStyle();
      if (i % 3 == 0) e.style.fillColour = 11;
      GetElementBounds(e);
    }
  }
  CCirDoc doc;
  TextMeasure measure = BenchMeasure;
};

GraphicPage& Page() {
  static GraphicPage page;
  return page;
}

void HitAt(benchmark::State& state, GridPoint world) {
  GraphicPage& page = Page();
  const GridPoint fine{world.x * 8 + 1, world.y * 8 + 1};
  for (auto _ : state) benchmark::DoNotOptimize(HitTestPage(page.doc, 0, fine, 0, page.measure).element);
}

void BM_HitTestEmptyPlace(benchmark::State& state) { HitAt(state, {5, 5}); }
BENCHMARK(BM_HitTestEmptyPlace)->Unit(benchmark::kMicrosecond);

void BM_HitTestFirstDrawnObject(benchmark::State& state) { HitAt(state, {10, 10}); }
BENCHMARK(BM_HitTestFirstDrawnObject)->Unit(benchmark::kMicrosecond);

void BM_HitTestLastDrawnObject(benchmark::State& state) { HitAt(state, {1000, 1000}); }
BENCHMARK(BM_HitTestLastDrawnObject)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
