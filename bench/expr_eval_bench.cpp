// Evaluation of a compiled plot expression that reads node voltages, a device current
// and takes DB(): the per-point cost of a plot curve. Counts heap allocations during the
// timed loop (there must be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "core/analysis_kind.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacement of the global allocation functions (malloc-backed on both sides;
// GCC cannot see that the replaced new and delete pair up).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace qv;

struct Fixture {
  ExprCircuit circuit;
  double solution[4] = {0, 5, 2.5, 0};
  double resistance = 1000;
  CompiledExpression expression;

  Fixture() {
    circuit.nodeNames = {"0", "IN", "OUT"};
    ExprPart r1;
    r1.name = "R1";
    r1.electricalType = 2;
    r1.deviceKinds = 0x1 | 0x8000;
    r1.nodes[0] = 1;
    r1.nodes[1] = 2;
    r1.resistance = &resistance;
    circuit.parts.push_back(r1);
    ExprRunData& rd = RunData();
    rd.circuit = &circuit;
    CurrentAnalysis().g_analysisKind = 0;
    rd.solution.solution = solution;
    rd.solution.size = 4;
    rd.solution.exists = true;
    std::string text = "DB(V(OUT)/V(IN)) + V(IN,OUT)*I(R1)*1K";
    NormalizeExpressionText(text);
    CompileContext context;
    InitCompileContext(context, text, &expression, 0x11, 0x840);
    if (CompileExpression(context) != 0) std::abort();
  }
};

void BM_EvaluatePlotExpression(benchmark::State& state) {
  static Fixture fixture;
  double value[2];
  long before = g_allocations.load();
  double t = 0;
  for (auto _ : state) {
    fixture.solution[2] = 2.5 + 1e-9 * (t += 1);  // the solution changes between points
    EvaluateExpression(fixture.expression, value);
    benchmark::DoNotOptimize(value);
  }
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
  state.counters["tokens"] = static_cast<double>(fixture.expression.tokens.size());
}
BENCHMARK(BM_EvaluatePlotExpression)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
