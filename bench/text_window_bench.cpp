// The SPICE text window on a 10 MB netlist (about 350 000 lines of parts and comments):
// opening it in the program's main window (reading the file, the text editor control's
// line index, the window and its first picture) and scrolling it a page at a time with
// the keyboard, each page painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/document_types.h"
#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/document_views.h"
#include "app/ui/file_commands.h"
#include "app/ui/window_program.h"
#include "core/state_registry.h"
#include "editor/ui/text_edit_window.h"
#include "bench/bench_home.h"
#include "platform/doc_frames.h"
#include "platform/program_fonts.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr std::size_t kTargetBytes = 10u << 20;

bench::BenchHome g_folder;

const fs::path& LargeNetlist() {
  static const fs::path file = [] {
    g_folder.Make("qv_text_bench");
    const fs::path path = g_folder.Path() / "large.ckt";
    std::ofstream out(path, std::ios::binary);
    std::size_t bytes = 0;
    auto line = [&](const std::string& text) {
      out << text << "\r\n";
      bytes += text.size() + 2;
    };
    line("Large ladder");
    line("V1 N0 0 DC 1");
    for (int n = 1; bytes < kTargetBytes; ++n) {
      line("R" + std::to_string(n) + " N" + std::to_string(n - 1) + " N" + std::to_string(n) + " 1K");
      line("C" + std::to_string(n) + " N" + std::to_string(n) + " 0 1P ; stage " + std::to_string(n));
      if (n % 10 == 0) line("* ---- the next ten stages of the ladder ----");
    }
    line(".TRAN 1N 1U");
    line(".END");
    return path;
  }();
  return file;
}

void Startup() {
  static const bool started = [] {
    ResetAllState();
    InstallEngine();
    StartMainWindow({}, WindowStartOptions{false, false});
    Preferences().quitWarning = 0;
    return true;
  }();
  (void)started;
}

CDoc* OpenLarge() {
  std::string name = LargeNetlist().string();
  return OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
}

void BM_OpenTenMegabyteNetlist(benchmark::State& state) {
  Startup();
  const std::size_t bytes = fs::file_size(LargeNetlist());
  for (auto _ : state) {
    CDoc* doc = OpenLarge();
    CTxtView* view = doc ? TextViewOf(doc) : nullptr;
    if (!view || !view->ActiveEditor()) {
      state.SkipWithError("the netlist did not open in a text window");
      return;
    }
    benchmark::DoNotOptimize(view->ActiveEditor()->grab().width());
    state.PauseTiming();
    CloseDocument(doc);
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_OpenTenMegabyteNetlist)->Unit(benchmark::kMillisecond)->Iterations(3);

// One Page Down and the repaint of the window it leaves (a third of the way in, where
// every line before has to be passed over by a slow line index).
void BM_ScrollPageDown(benchmark::State& state) {
  Startup();
  CDoc* doc = OpenLarge();
  CTxtView* view = doc ? TextViewOf(doc) : nullptr;
  CTxtEditWnd* editor = view ? view->ActiveEditor() : nullptr;
  if (!editor) {
    state.SkipWithError("the netlist did not open in a text window");
    return;
  }
  editor->Editor().ScrollToLine(editor->Editor().GetLineCount() / 3);
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    benchmark::DoNotOptimize(editor->grab().width());
  }
  CloseDocument(doc);
}
BENCHMARK(BM_ScrollPageDown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "text_window_bench";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  qv::UseProgramFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EndMainWindow();
  return 0;
}
