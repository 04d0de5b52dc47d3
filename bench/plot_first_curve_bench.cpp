// The wait a user sees after Run (F2) on the example transistor amplifier
// (examples/transistor_amplifier.ckt, its transient analysis opened with Alt+1 as the user
// opens it): from the command until the analysis window has put the first piece of the
// run's curves on the screen, and the whole run with its final drawing. Offscreen, in the
// program's main window; times are wall time and the process's CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_startup.h"
#include "app/main_commands.h"
#include "app/run_entry.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "bench/bench_home.h"
#include "bench/program_window_start.h"
#include "circuit/cct_doc.h"
#include "core/document_types.h"
#include "core/state_registry.h"
#include "platform/main_frame.h"
#include "platform/program_fonts.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Notes the time of the first paint of the view that put a piece of the run on the
// screen: the view draws the run's new pieces when it paints.
class FirstPieceWatch : public QObject {
 public:
  FirstPieceWatch(CG2DView& view, const QElapsedTimer& clock) : view_(view), clock_(clock) {}
  void Arm() {
    drawingsBefore_ = view_.liveDrawings;
    seenAt_ = -1;
  }
  double SeenAtMs() const { return seenAt_ < 0 ? -1 : static_cast<double>(seenAt_) / 1e6; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || event->type() != QEvent::Paint || seenAt_ >= 0) return false;
    static_cast<QObject&>(view_).event(event);  // the paint itself: what it drew is known after it
    if (view_.liveDrawings > drawingsBefore_) seenAt_ = clock_.nsecsElapsed();
    return true;
  }

 private:
  CG2DView& view_;
  const QElapsedTimer& clock_;
  int drawingsBefore_ = 0;
  qint64 seenAt_ = -1;
};

CG2DView* AmplifierView() {
  auto* circuit = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
  return circuit ? AnalysisViewOf(AnalysisDocumentOf(*circuit)) : nullptr;
}

void BM_FirstCurveVisibleAfterRun(benchmark::State& state) {
  MainWindow* window = MainWindow::Instance();
  CG2DView* view = AmplifierView();
  if (!window || !view) {
    state.SkipWithError("no analysis window");
    return;
  }
  QElapsedTimer clock;
  FirstPieceWatch watch(*view, clock);
  view->installEventFilter(&watch);
  double firstSum = 0, wholeSum = 0;
  int missed = 0;
  for (auto _ : state) {
    watch.Arm();
    clock.start();
    window->Command(cmd::kRun);
    // The last paint of the run: the window shows the whole curve.
    QApplication::processEvents();
    const double whole = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double first = watch.SeenAtMs();
    if (first < 0) ++missed;
    else firstSum += first;
    wholeSum += whole;
    state.SetIterationTime(first < 0 ? whole / 1e3 : first / 1e3);
  }
  view->removeEventFilter(&watch);
  const double runs = static_cast<double>(state.iterations());
  state.counters["first piece ms"] = runs > missed ? firstSum / (runs - missed) : -1;
  state.counters["whole run ms"] = wholeSum / runs;
  state.counters["runs without a live piece"] = missed;
}
BENCHMARK(BM_FirstCurveVisibleAfterRun)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  using namespace qv;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const bench::BenchHome scratch("qv-plot-first-curve");
  QApplication app(argc, argv);
  if (!bench::StartProgramWindow()) return 1;
  const fs::path netlist = scratch.Path() / "transistor_amplifier.ckt";
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "transistor_amplifier.ckt", netlist);
  std::string name = netlist.string();
  OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  MainWindow::Instance()->Frame()->resize(1280, 800);
  MainWindow::Instance()->Frame()->show();
  MainWindow::Instance()->Command(cmd::kTransient);
  QApplication::processEvents();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EndMainWindow();
  ResetAllState();
  return 0;
}
