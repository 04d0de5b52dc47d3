// The schematic window on a large drawing: a generated schematic of 5 000 parts (each with
// its name and value shown) and 10 000 wires. Opening it (reading the file, numbering the
// nodes, the window and its first drawing), redrawing the whole drawing at the zoom that
// fits it into the window, hit tests under the pointer, and the edits: a drag of 500
// parts step by step, a box selection, undo and redo of a move.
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
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/editor_settings.h"
#include "editor/element_geometry.h"
#include "editor/move_selection.h"
#include "editor/pointer_description.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "bench/bench_home.h"
#include "platform/doc_frames.h"
#include "platform/program_fonts.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr int kColumns = 100;
constexpr int kRows = 50;  // 5 000 parts, two wires each

bench::BenchHome g_folder;

// Rows of resistors joined by wires, each with a branch wire down to the row below.
const fs::path& LargeSchematic() {
  static const fs::path file = [] {
    g_folder.Make("qv_schematic_bench");
    const fs::path path = g_folder.Path() / "large.cir";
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

// Dragging 500 selected parts (five full rows, with the wires between and below them) on
// the 5 000-part schematic: one mouse move of the drag, as the window handles it (the
// parts and the 500 wires that stretch move by a grid unit and the pane's picture is
// composed again), at 100 % (arg 8) and at the zoom that fits the drawing (arg 64).
void BM_DragStep500Parts(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  CCirView* view = Show(*doc, QSize(1280, 800));
  view->OnInitialUpdate();
  const int pane = kPaneBottomRight;
  view->SetPaneZoom(pane, state.range(0) / 8.0);
  view->ScrollPane(pane, 0, 0);
  (void)view->PaneImage(pane);
  EditorPrefs().rubberBanding = true;
  view->SetMode(cirview::kModeSelect);
  // The first five rows (y 4 to 36) selected by a box.
  const GridRect box{2, 2, 4 + 10 * kColumns, 37};
  SetBox(*doc, box);
  SelectInRect(*doc, 0, box, kRectSelect, false, view->Measure());
  const GridPoint start{5, 4};
  view->AreaPress(view->WorldToClient(start, pane), Qt::LeftButton, {});
  // The first move starts the drag (the undo step, the wires that follow, the picture
  // without the selection): not part of a step.
  view->AreaMove(view->WorldToClient({start.x + 1, start.y}, pane), Qt::LeftButton, {});
  if (view->Operation() != kOperationMove) {
    state.SkipWithError("the drag did not start");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    ++step;
    const GridPoint p{start.x + 1 + step % 2, start.y + step % 2};
    view->AreaMove(view->WorldToClient(p, pane), Qt::LeftButton, {});
  }
  view->AreaRelease(view->WorldToClient({start.x + 1, start.y}, pane), Qt::LeftButton, {});
  state.counters["zoom"] = state.range(0) / 8.0;
  EditorPrefs().rubberBanding = false;
  CloseDocument(doc);
}
BENCHMARK(BM_DragStep500Parts)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// The engine's part of one drag step alone: 500 parts and their stretching wires moved.
void BM_MoveStepEngine500Parts(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  const TextMeasure measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  SelectInRect(*doc, 0, GridRect{2, 2, 4 + 10 * kColumns, 37}, kRectSelect, false, measure);
  SelectionMove move;
  move.Begin(*doc, 0, {5, 4}, MoveOptions{false, true, false}, measure);
  int step = 0;
  for (auto _ : state) {
    ++step;
    benchmark::DoNotOptimize(move.Step({5 + step % 2, 4 + step % 2}, false));
  }
  move.End({5, 4}, false);
  delete doc;
}
BENCHMARK(BM_MoveStepEngine500Parts)->Unit(benchmark::kMicrosecond);

// Selecting by a box over a fifth of the drawing, and the undo of a move (the whole
// drawing exchanged with the step's).
void BM_SelectInRect(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  const TextMeasure measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
  for (auto _ : state) benchmark::DoNotOptimize(SelectInRect(*doc, 0, GridRect{2, 2, 4 + 10 * kColumns, 81}, kRectSelect, false, measure));
  delete doc;
}
BENCHMARK(BM_SelectInRect)->Unit(benchmark::kMillisecond);

void BM_UndoRedoOfAMove(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  CCirView* view = Show(*doc, QSize(1280, 800));
  view->OnInitialUpdate();
  const TextMeasure measure = view->Measure();
  SelectInRect(*doc, 0, GridRect{2, 2, 4 + 10 * kColumns, 37}, kRectSelect, false, measure);
  SelectionMove move;
  move.Begin(*doc, 0, {5, 4}, MoveOptions{true, false, false}, measure);
  move.End({6, 5}, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(UndoLastStep(*doc));
    benchmark::DoNotOptimize(RedoNextStep(*doc));
  }
  CloseDocument(doc);
}
BENCHMARK(BM_UndoRedoOfAMove)->Unit(benchmark::kMillisecond);

// The window's full picture redrawn with each grid style (No Grids 17421 to Bold Grids
// User 17425, its interval 10) at 100 %, where every grid point of the window is drawn.
void BM_RedrawGridStyle(benchmark::State& state) {
  Startup();
  CCirDoc* doc = LoadLarge();
  CCirView* view = Show(*doc, QSize(1280, 800));
  view->OnInitialUpdate();
  view->SetPaneZoom(kPaneBottomRight, 1.0);
  view->ScrollPane(kPaneBottomRight, 0, 0);
  doc->gridKind = static_cast<int>(state.range(0));
  doc->gridUser = 10;
  (void)view->PaneImage(kPaneBottomRight);
  for (auto _ : state) {
    view->UpdateView(kViewUpdateFull);
    benchmark::DoNotOptimize(view->PaneImage(kPaneBottomRight).width());
  }
  state.counters["style"] = static_cast<double>(state.range(0));
  CloseDocument(doc);
}
BENCHMARK(BM_RedrawGridStyle)->DenseRange(17421, 17425)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "schematic_view_bench";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  qv::UseProgramFonts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
