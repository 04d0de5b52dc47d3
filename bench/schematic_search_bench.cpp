// Find on a large schematic: one search step over 10,000 parts (each with its name and
// value) and 2,000 grid texts, for a part name near the end (the step walks the parts from
// the cursor and wraps), and for All with a text only the last grid text holds (every kind
// is searched before it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/component_definition.h"
#include "editor/schematic_search.h"

namespace qv {
namespace {

struct LargeSchematic {
  LargeSchematic() {
    resistor.type = 2;
    resistor.name = "Bench Resistor";
    resistor.pins.resize(2);
    resistor.pins[1].x = 6;
    for (int i = 0; i < 10000; ++i) {
      CircuitElement& e = *doc.circuit.NewElement();
      e.kind = kElementPart;
      e.definition = &resistor;
      e.x1 = e.x2 = 10 + (i % 100) * 10;
      e.y1 = e.y2 = 10 + (i / 100) * 10;
      e.pinNodes.assign(2, 0);
      SetAttributeValue(doc.circuit, e, kAttrPart, "R" + std::to_string(i + 1));
      SetAttributeValue(doc.circuit, e, kAttrValue, std::to_string(1 + i % 97) + "K");
    }
    for (int i = 0; i < 2000; ++i) {
      GridTextRecord& t = *doc.circuit.NewGridText();
      t.text = i == 1999 ? "LASTNOTE" : "NOTE" + std::to_string(i);
      t.x = 5;
      t.y = 5 + i;
    }
  }
  ComponentDefinition resistor;
  CCirDoc doc;
};

LargeSchematic& Schematic() {
  static LargeSchematic s;
  return s;
}

void BM_FindPartNameNearTheEnd(benchmark::State& state) {
  LargeSchematic& s = Schematic();
  for (auto _ : state) {
    const SchematicSearchHit hit = SearchSchematic(s.doc, "R9990", kSearchPartName, true, true, true);
    benchmark::DoNotOptimize(hit.found);
  }
}
BENCHMARK(BM_FindPartNameNearTheEnd)->Unit(benchmark::kMillisecond);

void BM_FindAllForTheLastGridText(benchmark::State& state) {
  LargeSchematic& s = Schematic();
  for (auto _ : state) {
    const SchematicSearchHit hit = SearchSchematic(s.doc, "LASTNOTE", kSearchAll, true, true, false);
    benchmark::DoNotOptimize(hit.found);
  }
}
BENCHMARK(BM_FindAllForTheLastGridText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
