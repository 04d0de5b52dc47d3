// The schematic window on a large drawing: a generated schematic of 5 000 parts (each with
// its name and value shown) and 10 000 wires. Opening it (reading the file, numbering the
// nodes, the window and its first drawing), redrawing the whole drawing at the zoom that
// fits it into the window, and hit tests under the pointer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "app/engine_startup.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "circuit/node_numbering.h"
#include "core/state_registry.h"
#include "editor/element_geometry.h"
#include "editor/pointer_description.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/doc_frames.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr int kColumns = 100;
constexpr int kRows = 50;  // 5 000 parts, two wires each

struct BenchFolder {
  fs::path path;
  ~BenchFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
} g_folder;

// Rows of resistors joined by wires, each with a branch wire down to the row below.
const fs::path& LargeSchematic() {
  static const fs::path file = [] {
    g_folder.path = fs::temp_directory_path() / ("qv_schematic_bench_" + std::to_string(::getpid()));
    fs::create_directories(g_folder.path);
    setenv("QUASIVOLT_HOME", g_folder.path.c_str(), 1);
    const fs::path path = g_folder.path / "large.cir";
    std::ofstream out(path, std::ios::binary);
    out << "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n"
        << "[shapedef]\r\nName=Bench Resistor\r\nRectangle=8,-4,40,4\r\nLine=0,0,8,0\r\nLine=40,0,48,0\r\n\r\n"
        << "[compdef]\r\nName=Bench Resistor\r\nDefinition=Resistor\r\nShape=Bench Resistor\r\nMask=4096\r\n"
        << "PinCnt=2\r\nPin=\"Plus\",0,0\r\nPin=\"Minus\",6,0\r\n\r\n";
    int n = 0;
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const int x = 4 + 10 * column, y = 4 + 8 * row;
        out << "[Comp]\r\nName=Bench Resistor\r\nGrid=" << x << "," << y << "\r\n\r\n"
            << "[Attr]\r\nONV=8,-14,PART,R" << n + 1 << "\r\nStyle=8192\r\n\r\n"
            << "[Attr]\r\nONV=8,6,VALUE," << (n % 90 + 10) << "K\r\nStyle=8192\r\n\r\n"
            << "[Wire]\r\nGrids=" << x + 6 << "," << y << "," << x + 10 << "," << y << "\r\n\r\n"
            << "[Wire]\r\nGrids=" << x + 8 << "," << y << "," << x + 8 << "," << y + 8 << "\r\n\r\n";
        ++n;
      }
    out << "[Schematic]\r\nGridType=Normal\r\n\r\n[Page]\r\nIndex=0\r\nName=Main\r\n\r\n[Page]\r\nIndex=1\r\n"
        << "Type=Text\r\nName=Text\r\n";
    return path;
  }();
  return file;
}

void Startup() {
  static const bool started = [] {
    ResetAllState();
    InstallEngine();
    RegisterDocumentTemplate(DocumentTemplate{
        kWindowSchematic, [] { return static_cast<CDoc*>(new CCirDoc); },
        [](CDoc& d) { return static_cast<CMDIView*>(new CCirView(d)); }, 0, {}});
    return true;
  }();
  (void)started;
}

CCirDoc* LoadLarge() {
  auto* doc = new CCirDoc;
  if (LoadCircuitIntoDocument(doc, LargeSchematic().string(), kLoadSilent | kLoadNoRecent1 | kLoadNoRecent2) != kMsgOk) {
    delete doc;
    return nullptr;
  }
  return doc;
}

// The window of a document at a size: frame and view made, laid out.
CCirView* Show(CCirDoc& doc, QSize size) {
  CMDIView* view = CreateFrameAndView(doc, "large.cir");
  auto* schematic = dynamic_cast<CCirView*>(view);
  if (!schematic) return nullptr;
  schematic->Frame()->resize(size);
  schematic->resize(size);
  schematic->Area()->resize(size);
  schematic->RecalcLayout();
  return schematic;
}

// Reading the file (the circuit's own shapes and definitions included), numbering its
// nodes, making the window and drawing its first picture.
void BM_OpenLargeSchematic(benchmark::State& state) {
  Startup();
  (void)LargeSchematic();
  for (auto _ : state) {
    CCirDoc* doc = LoadLarge();
    if (!doc) {
      state.SkipWithError("the generated schematic did not load");
      return;
    }
    CCirView* view = Show(*doc, QSize(1280, 800));
    view->OnInitialUpdate();
    benchmark::DoNotOptimize(view->PaneImage(kPaneBottomRight).width());
    state.PauseTiming();
    CloseDocument(doc);
    state.ResumeTiming();
  }
  state.counters["parts"] = kColumns * kRows;
  state.counters["wires"] = 2 * kColumns * kRows;
}
BENCHMARK(BM_OpenLargeSchematic)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole drawing at the zoom step that fits it into a 1280 x 800 window (8 fine units
// a pixel: 1 000 x 400 world units in 1 000 x 400 pixels), drawn again from scratch.
void BM_RedrawZoomToFit(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  CCirView* view = Show(*doc, QSize(1280, 800));
  view->OnInitialUpdate();
  view->SetPaneZoom(kPaneBottomRight, state.range(0) / 8.0);
  view->ScrollPane(kPaneBottomRight, 0, 0);
  (void)view->PaneImage(kPaneBottomRight);
  int drawn = 0;
  for (auto _ : state) {
    view->UpdateView(kViewUpdateFull);
    benchmark::DoNotOptimize(view->PaneImage(kPaneBottomRight).width());
    ++drawn;
  }
  state.counters["zoom"] = state.range(0) / 8.0;
  CloseDocument(doc);
}
BENCHMARK(BM_RedrawZoomToFit)->Arg(64)->Arg(8)->Unit(benchmark::kMillisecond);

// The object under a point anywhere on the drawing.
void BM_HitTest(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  const TextMeasure measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  AttributeTextCache cache;
  UpdatePageExtent(doc->circuit, 0, measure, cache);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, 8 * (4 + 10 * kColumns)), y(0, 8 * (4 + 8 * kRows));
  int found = 0;
  for (auto _ : state) {
    const PointedObject object = ObjectAtPoint(*doc, 0, {x(random), y(random)}, measure);
    found += object.element || object.gridText;
  }
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  delete doc;
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "schematic_view_bench";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
