// A probe click on a 1,000-part circuit after its run: the clicked node's curve is read
// from the run's data file and plotted (each click replaces the curve by another
// node's). What is timed is the click alone; the run that writes the file is not.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/engine_startup.h"
#include "bench/bench_home.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "plot/g2d_doc.h"
#include "plot/probe_curves.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr int kSections = 500;  // an R and a C each

struct ProbeBench {
  bench::BenchHome folder{"qv_probe_bench"};
  CTxtDoc* doc = nullptr;
  ProbeBench() {
    InstallEngine();
    std::string text = "RC ladder\nV1 N0 0 PULSE(0 1 0 1U 1U 1 2)\n";
    for (int i = 1; i <= kSections; ++i) {
      text += "R" + std::to_string(i) + " N" + std::to_string(i - 1) + " N" + std::to_string(i) + " 10\n";
      text += "C" + std::to_string(i) + " N" + std::to_string(i) + " 0 1N\n";
    }
    text += ".TRAN 1U 200U\n.PRINT TRAN V(N1)\n";
    doc = new CTxtDoc;
    doc->SetPathName((folder.Path() / "ladder.ckt").string());
    doc->PageText(0)->SetText(text);
  }
  ~ProbeBench() {
    if (doc) {
      EndAnalysis(*doc, true);
      delete doc;
    }
  }
};

void BM_ProbeClickAfterRun(benchmark::State& state) {
  ProbeBench bench;
  if (RunAnalysis(*bench.doc, 0, true) != kMsgOk) {
    state.SkipWithError("the circuit did not compile");
    return;
  }
  CG2DDoc& analysis = AnalysisDocumentOf(*bench.doc);
  if (StartProbe(analysis, 0) != kMsgOk) {
    state.SkipWithError("the probe run failed");
    return;
  }
  // One Curve mode: each click replaces the curve by the other node's.
  Probe().settings[0].traceMode = kProbeOneCurve;
  ProbeTarget targets[2];
  targets[0].node = 250, targets[0].nodeName = "N250";
  targets[1].node = 400, targets[1].nodeName = "N400";
  int n = 0;
  for (auto _ : state) {
    if (ProbeClick(analysis, 0, targets[n++ % 2], false, false) != kMsgOk) state.SkipWithError("the click did not plot");
    benchmark::DoNotOptimize(analysis.PanelCount());
  }
  state.counters["points"] = analysis.BranchCount() ? analysis.BranchPointCount(0, 0) : 0;
}
BENCHMARK(BM_ProbeClickAfterRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
