// A long transient run (10 million accepted points by default; QV_BENCH_POINTS sets the
// count) in the program's main window, run with Run as the user runs it: once with the
// analysis window drawing the curve live, once with its live drawing switched off (the
// same window, the same run-time key pump, the same run store). The difference is what
// plotting while running costs. Times are the process's CPU time and the wall time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_startup.h"
#include "bench/bench_home.h"
#include "bench/program_window_start.h"
#include "app/main_commands.h"
#include "app/ui/file_commands.h"
#include "core/document_types.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "core/state_registry.h"
#include "plot/g2d_doc.h"
#include "plot/plot_window_hooks.h"
#include "plot/ui/g2d_view.h"
#include "platform/program_fonts.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

long long PointCount() {
  const char* text = std::getenv("QV_BENCH_POINTS");
  return text ? std::atoll(text) : 10'000'000;
}

// The RC low-pass with a maximum step of a 10 millionth of its 1 ms.
std::string Netlist(long long points) {
  char step[32];
  std::snprintf(step, sizeof step, "%g", 1e-3 / static_cast<double>(points));
  return "Long RC run\n"
         "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2)\n"
         "R1 IN OUT 1K\n"
         "C1 OUT 0 100N\n"
         ".TRAN 20U 1M 0 " + std::string(step) + "\n"
         ".PRINT TRAN V(OUT)\n"
         ".END\n";
}

void Run(benchmark::State& state, bool live) {
  MainWindow* window = MainWindow::Instance();
  auto* circuit = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
  if (!window || !circuit) {
    state.SkipWithError("no analysis");
    return;
  }
  CG2DDoc& doc = AnalysisDocumentOf(*circuit);
  const PlotWindowHooks installed = PlotWindowHookTable();
  for (auto _ : state) {
    if (!live) {
      // The window stays; only its drawing during the run is off.
      PlotWindowHooks quiet = installed;
      quiet.pointAccepted = nullptr;
      quiet.branchEnded = nullptr;
      PlotWindowHookTable() = quiet;
    }
    window->Command(cmd::kRun);
    PlotWindowHookTable() = installed;
  }
  state.counters["points"] = doc.Panel(0).lastPoint + 1;
  if (CG2DView* view = AnalysisViewOf(doc)) state.counters["live drawings"] = view->liveDrawings;
}

void BM_TransientWithoutLivePlot(benchmark::State& state) { Run(state, false); }
void BM_TransientWithLivePlot(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_TransientWithoutLivePlot)->Iterations(1)->Repetitions(2)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TransientWithLivePlot)->Iterations(1)->Repetitions(2)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  using namespace qv;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const bench::BenchHome scratch("qv-plot-live");
  const fs::path& home = scratch.Path();
  QApplication app(argc, argv);
  if (!bench::StartProgramWindow()) return 1;
  const fs::path netlist = home / "long.ckt";
  std::ofstream(netlist) << Netlist(PointCount());
  std::string name = netlist.string();
  OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  MainWindow::Instance()->Command(cmd::kTransient);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EndMainWindow();
  ResetAllState();
  return 0;
}
