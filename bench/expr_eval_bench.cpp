// Evaluation of a compiled plot expression that reads node voltages, a device current
// and takes DB(): the per-point cost of a plot curve. Counts heap allocations during the
// timed loop (there must be none).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/allocation_counter.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "core/analysis_kind.h"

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
  long before = qv::bench::AllocationCount();
  double t = 0;
  for (auto _ : state) {
    fixture.solution[2] = 2.5 + 1e-9 * (t += 1);  // the solution changes between points
    EvaluateExpression(fixture.expression, value);
    benchmark::DoNotOptimize(value);
  }
  state.counters["allocations"] = static_cast<double>(qv::bench::AllocationCount() - before);
  state.counters["tokens"] = static_cast<double>(fixture.expression.tokens.size());
}
BENCHMARK(BM_EvaluatePlotExpression)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
