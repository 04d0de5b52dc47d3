/*
 * Keeps the performance, FFT, Monte Carlo and 3D windows in step with the current analysis
 * document, which they read through Source() when they compute. AddDerivedWindow creates a
 * document from a registered template, seeds its record from the analysis window's curves,
 * computes it and opens its properties. When a run ends, the installed hooks recompute the windows
 * of the current analysis kind; when the analysis ends, they close its windows. A Compute fills
 * the document's values from its record and then refreshes title and view, so the record has to be
 * filled in before the call.
 */
#include "perf/ui/derived_documents.h"

#include <QApplication>
#include <array>
#include <cfenv>

#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "perf/run_table.h"
#include "perf/ui/derived_plot_view.h"
#include "perf/ui/derived_properties.h"
#include "perf/ui/derived_window_records.h"
#include "perf/ui/histogram_view.h"
#include "perf/ui/surface_view.h"
#include "platform/doc_frames.h"
#include "platform/small_dialogs.h"
#include "platform/window_layer.h"
#include "plot/derived_color_defaults.h"
#include "plot/g2d_doc.h"
#include "plot/plot_window_hooks.h"
#include "plot/run_state.h"
#include "plot/ui/analysis_window.h"
#include "plot/ui/plot_color_defaults.h"
#include "sweep/monte_carlo.h"

namespace qv {

// A computation starts from clean floating-point fault flags: what the windows' drawing
// (their tool bars' icons, layouts) left behind is not the computation's fault, and its
// expressions report the flags they find.
static void ClearWindowFaultFlags() { std::feclearexcept(FE_ALL_EXCEPT); }
namespace {

constexpr int kAddPerformance = 14570, kAddHistogram = 17154, kAddFft = 14650, kAdd3D = 14600;
constexpr int kDeletePerformance = 14572, kDeleteHistograms = 17181, kDeleteFft = 14651, kDelete3D = 14602;
// Counted per window kind over all analysis kinds; the test is made before adding, so the tenth
// window is still allowed.
constexpr int kMostWindowsOfKind = 10;

// A paused run does not count as busy, so windows can be added or deleted while it rests.
bool RunBusy() { return PlotRun().g_runActive && !PlotRun().g_runPaused; }

int CurrentKind() {
  const int kind = CurrentAnalysis().g_analysisKind;
  return kind >= 0 && kind < kLimitsKindCount ? kind : -1;
}

// The analysis window's selected curve (the default source of a new window).
std::string SelectedCurveText(const CG2DDoc& source) {
  if (source.PanelCount() == 0) return {};
  // A selection that does not fit the panels falls back to the first one, so Panel is not asked
  // for a missing index.
  const int s = source.selectedPanel >= 0 && source.selectedPanel < source.PanelCount() ? source.selectedPanel : 0;
  return source.Panel(s).yText;
}

// The first curve plotted against time, the selected one when it is.
std::string FftSourceText(const CG2DDoc& source) {
  auto againstTime = [&](int i) { return source.Panel(i).xLetter == 'T' || source.Panel(i).xText == "T"; };
  // Has to come before the clamp, whose upper bound would be -1 without panels; clamp is undefined
  // when its bounds cross.
  if (source.PanelCount() == 0) return {};
  const int s = std::clamp(source.selectedPanel, 0, source.PanelCount() - 1);
  if (againstTime(s)) return source.Panel(s).yText;
  for (int i = 0; i < source.PanelCount(); ++i)
    if (againstTime(i)) return source.Panel(i).yText;
  return {};
}

void (*g_previousRunEnded)(CG2DDoc&, MessageId) = nullptr;
void (*g_previousAnalysisEnded)(CG2DDoc&) = nullptr;

void RunEndedThenDerived(CG2DDoc& document, MessageId result) {
  if (g_previousRunEnded) g_previousRunEnded(document, result);
  UpdateDerivedWindows();
}

// The analysis window closes first, then the derived windows (their records stay).
void AnalysisEndedThenDerived(CG2DDoc& document) {
  if (g_previousAnalysisEnded) g_previousAnalysisEnded(document);
  CloseDerivedWindowsOf(document);
}

void RegisterTemplates();

// Puts the hooks in for true and takes them out for false. The templates are registered again on
// each install, and removal leaves them registered.
void InstallDerivedHooks(bool install) {
  PlotWindowHooks& h = PlotWindowHookTable();
  if (install) {
    RegisterTemplates();
    // A second install must not save RunEndedThenDerived as its own predecessor, or it would call
    // itself without end. The same holds for the analysis hook below.
    if (h.runEnded != RunEndedThenDerived) {
      g_previousRunEnded = h.runEnded;
      h.runEnded = RunEndedThenDerived;
    }
    if (h.analysisEnded != AnalysisEndedThenDerived) {
      g_previousAnalysisEnded = h.analysisEnded;
      h.analysisEnded = AnalysisEndedThenDerived;
    }
    h.analysisOpened = ReopenDerivedWindows;
    h.storeDerivedWindows = StoreDerivedWindowRecords;
    DerivedSwitchState() = [](const CMDIView& view, int id) {
      const auto* surface = dynamic_cast<const SurfaceView*>(&view);
      return surface ? surface->SwitchState(id) : -1;
    };
    return;
  }
  DerivedSwitchState() = nullptr;
  // Put back only while the slot still holds this function. If a later handler sits on top, the
  // slot and the saved pointer stay, so a chain through this function keeps working.
  if (h.runEnded == RunEndedThenDerived) {
    h.runEnded = g_previousRunEnded;
    g_previousRunEnded = nullptr;
  }
  if (h.analysisEnded == AnalysisEndedThenDerived) {
    h.analysisEnded = g_previousAnalysisEnded;
    g_previousAnalysisEnded = nullptr;
  }
  h.analysisOpened = nullptr;
  h.storeDerivedWindows = nullptr;
}

template <class Doc, class View>
DocumentTemplate MakeTemplate(int kind) {
  DocumentTemplate t;
  t.kind = kind;
  t.newDocument = [] { return new Doc(); };
  t.newView = [](CDoc& d) -> CMDIView* {
    auto* doc = dynamic_cast<Doc*>(&d);
    if (!doc) return nullptr;
    // The discarded branches are not instantiated, so a document needs a plot member only when its
    // view is DerivedPlotView.
    if constexpr (std::is_same_v<View, HistogramView>) return new HistogramView(*doc);
    else if constexpr (std::is_same_v<View, SurfaceView>) return new SurfaceView(*doc);
    else return new DerivedPlotView(*doc, doc->plot.Store());
  };
  t.flags = kDocPlotObjects;
  return t;
}

}  // namespace

// ---- Documents

CG2DDoc* DerivedWindowDoc::Source() { return dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc); }

DerivedWindowDoc::~DerivedWindowDoc() {
  // A closing window takes its record with it unless keepRecord is set.
  if (!keepRecord) ForgetRecord(*this);
}

void DerivedWindowDoc::RefreshWindow() {
  // Compute may run on a document without a window; the values are kept and there is nothing to
  // redraw.
  if (!HasDocumentWindow(this)) return;
  CMDIView* view = DocumentWindowOf(*this).mainView;
  SetDocumentTitle(*this, Title());
  if (auto* plot = dynamic_cast<DerivedPlotView*>(view)) plot->Redraw();
  if (auto* histogram = dynamic_cast<HistogramView*>(view)) histogram->Refresh();
  if (auto* surface = dynamic_cast<SurfaceView*>(view)) surface->Redraw();
}

MessageId PerformanceDoc::Compute() {
  ClearWindowFaultFlags();
  MessageId r = kMsgOk;
  // Without an analysis document the earlier plot stays, the window is still refreshed and kMsgOk
  // is returned.
  if (CG2DDoc* source = Source()) r = plot.Compute(*source, analysisKind, record);
  RefreshWindow();
  return r;
}

std::string PerformanceDoc::Title() const {
  const KindPlotSettings& s = record.settings;
  // The conditional binds last: an empty template counts as automatic even with autoTitle off.
  return s.autoTitle || s.titleTemplate.empty() ? AutomaticTitle(record, analysisKind) : s.titleTemplate;
}

std::string PerformanceDoc::AutomaticTitle(const CurveWindow& window, int analysisKind) {
  const CG2DDoc* source = Source();
  return "Performance: " + (source ? PerformancePlot::Caption(*source, analysisKind, window) : std::string("Blank"));
}

namespace {

// The colours and fonts of new windows of the kind (their "Set Default"), when the
// application keeps such defaults; else those of new analysis windows.
void TakeKindColorDefaults(int windowKind, KindPlotSettings& s) {
  // A first choice that loaded colours replace below; when there is no loader or it returns false,
  // this is the sole change to the settings.
  s.plotColors = PlotDefaults().colors;
  WindowProperties w;
  std::array<CurveStyle, kDefaultCurveStyleCount> curves{};
  if (!PlotColorDefaults().load || !PlotColorDefaults().load(windowKind, w, curves)) return;
  s.plotColors = w.colors;
  s.textFont = w.textFont;
  s.windowBackground = w.windowBackground;
  s.selectColor = w.selectColor;
  s.selectBoxColor = w.selectBoxColor;
  s.trackerFont = w.trackerFont;
  s.trackerBackground = w.trackerBackground;
}

}  // namespace

PerformanceDoc::PerformanceDoc() {
  // Set before the defaults are looked up, because they are loaded per window kind.
  windowKind = kWindowPerformance;
  TakeKindColorDefaults(windowKind, record.settings);
}

FftDoc::FftDoc() {
  windowKind = kWindowFft;
  TakeKindColorDefaults(windowKind, record.settings);
  // The FFT windows' defaults, then the whole transient range (whatever range the page
  // that set them showed).
  TakeFftDefaults(record.settings.fft, PlotDefaults().fftWindow);
  SetDefaultFftRange(record.settings.fft, 0);
}

MessageId FftDoc::Compute() {
  ClearWindowFaultFlags();
  MessageId r = kMsgOk;
  // No analysis kind is passed, unlike in the other documents: the Add command offers an FFT
  // window in transient analysis alone.
  if (CG2DDoc* source = Source()) r = plot.Compute(*source, record);
  RefreshWindow();
  return r;
}

std::string FftDoc::Title() const {
  const KindPlotSettings& s = record.settings;
  // front() on an empty list is undefined, so a window without curves passes null and is titled
  // Blank.
  if (s.autoTitle || s.titleTemplate.empty()) return AutomaticTitle(record.curves.empty() ? nullptr : &record.curves.front());
  return s.titleTemplate;
}

std::string FftDoc::AutomaticTitle(const DerivedCurve* first) {
  return "FFT: " + (first ? FftPlot::CurveTitle(*first) : std::string("Blank"));
}

MessageId HistogramDoc::Compute() {
  ClearWindowFaultFlags();
  MessageId r = kMsgOk;
  if (CG2DDoc* source = Source()) {
    r = ComputeHistogramValues(*source, analysisKind, record.spec.expression, record.spec.cases.temperatureCase, values);
    // Summarised straight after the values, so the two belong together. With no source both stay
    // as they were.
    statistics = SummariseMonteCarloRuns(values);
  }
  RefreshWindow();
  return r;
}

std::string HistogramDoc::Title() const {
  const KindPlotSettings& s = record.settings;
  return s.autoTitle || s.titleTemplate.empty() ? AutomaticTitle() : s.titleTemplate;
}

std::string HistogramDoc::AutomaticTitle() const { return "Monte Carlo: " + record.spec.expression; }

// Besides shaping the bars, this writes the limits and spacing into the record as text. With
// autoRange the three are replaced; without it the blank ones are filled, so a low of 2 with a
// blank high keeps the 2 and gets a high that later calls read as given.
HistogramShape HistogramDoc::Bins() {
  HistogramShape b = ShapeHistogram(values, record.autoRange != 0, record.gridSpacing, record.rangeLow, record.rangeHigh);
  if (values.empty()) return b;
  char text[64];
  // The result is copied into a string, so one buffer serves the three calls.
  auto format = [&](double v) { return std::string(record.format.FormatValue(text, sizeof text, v, 0, 0)); };
  if (record.autoRange || record.rangeLow.empty()) record.rangeLow = format(b.low);
  if (record.autoRange || record.rangeHigh.empty()) record.rangeHigh = format(b.high);
  if (record.autoRange || record.gridSpacing.empty()) record.gridSpacing = format(b.spacing);
  return b;
}

Surface3DDoc::Surface3DDoc() {
  windowKind = kWindowGraph3D;
  // Built-in values; the published defaults below replace some of them and leave the patches,
  // rotations and performance alone.
  record.patchesX = record.patchesZ = 40;
  record.performance = 1;
  record.xRot = 30, record.yRot = 30, record.zRot = 0;
  record.colorScheme = 1;
  record.isolines = 1;
  record.backgroundX = record.backgroundY = record.backgroundZ = 7;
  record.gridColor = 8;
  // The colours and patch colouring of new 3D windows, once the program has set them.
  if (!PlotDefaults().published) return;
  const DerivedColorDefaults& d = DerivedColors();
  KindPlotSettings& s = record.settings;
  // Targets in the order of d.surface: index 1 sets gridColor, index 6 the window background. Slot
  // 0 is null because that colour is a byte in the text font, written separately, which is why the
  // loop starts at 1. There are nine slots, so d.surface must not be longer.
  int* targets[9] = {nullptr, &record.gridColor, &record.wireGridColor, &record.backgroundX, &record.backgroundY,
                     &record.backgroundZ, &s.windowBackground, &s.selectColor, &s.selectBoxColor};
  s.textFont.colour = static_cast<std::uint8_t>(d.surface[0]);
  for (std::size_t i = 1; i < d.surface.size(); ++i) *targets[i] = d.surface[i];
  record.colorScheme = d.surfacePatchColoring;
  if (record.colorScheme == 0) record.isolines = 1;
}

HistogramDoc::HistogramDoc() {
  windowKind = kWindowHistogram;
  if (!PlotDefaults().published) return;
  KindPlotSettings& s = record.settings;
  // The order is fixed: 0 is the text, 1 to 4 the record's own colours, 5 to 7 the window
  // background and selection colours.
  const std::array<int, 8>& c = DerivedColors().histogram;
  s.textFont.colour = static_cast<std::uint8_t>(c[0]);
  record.gridColor = c[1], record.foreColor = c[2], record.shadowColor = c[3], record.backgroundColor = c[4];
  s.windowBackground = c[5], s.selectColor = c[6], s.selectBoxColor = c[7];
}

MessageId Surface3DDoc::Compute() {
  ClearWindowFaultFlags();
  MessageId r = kMsgOk;
  // Fills grid, whose titles AutomaticTitle reads, so the refresh has to follow.
  if (CG2DDoc* source = Source()) r = ComputeSurface(*source, analysisKind, record, grid);
  RefreshWindow();
  return r;
}

std::string Surface3DDoc::Title() const {
  const KindPlotSettings& s = record.settings;
  return s.autoTitle || s.titleTemplate.empty() ? AutomaticTitle() : s.titleTemplate;
}

std::string Surface3DDoc::AutomaticTitle() const {
  // Titles "T", "" and "F" in slots 0 to 2 give "Graph3D: Unknown vs T vs F".
  auto name = [](const std::string& s) { return s.empty() ? std::string("Unknown") : s; };
  return "Graph3D: " + name(grid.titles[1]) + " vs " + name(grid.titles[0]) + " vs " + name(grid.titles[2]);
}

// ---- Windows

std::vector<DerivedWindowDoc*> DerivedWindowsOfKind(int windowKind) {
  std::vector<DerivedWindowDoc*> out;
  // The result is a snapshot: the document list can change afterwards without disturbing a loop
  // over it.
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* w = dynamic_cast<DerivedWindowDoc*>(d); w && w->windowKind == windowKind) out.push_back(w);
  return out;
}

// Windows over another analysis kind are passed over and keep the values they have.
void UpdateDerivedWindows() {
  // FFT first, then Monte Carlo, then performance.
  for (int kind : {kWindowFft, kWindowHistogram, kWindowPerformance, kWindowGraph3D})
    for (DerivedWindowDoc* w : DerivedWindowsOfKind(kind))
      if (w->analysisKind == CurrentKind()) w->Compute();
}

bool DerivedWindowCommandEnabled(int command) {
  CG2DDoc* source = DerivedWindowDoc::Source();
  const int kind = CurrentKind();
  // The conditions shared by the commands come first; they also guarantee a source before
  // RunLayoutOf uses it.
  if (!source || kind < 0 || RunBusy() || source->PanelCount() == 0 || source->BranchCount() == 0) return false;
  const RunLayout layout = RunLayoutOf(*source, kind);
  // A performance or 3D window needs a varied variable for its axis, a histogram a Monte Carlo
  // run, and an FFT a transient analysis with a curve against time.
  switch (command) {
    case kAddPerformance:
      return DerivedWindowsOfKind(kWindowPerformance).size() < kMostWindowsOfKind &&
             FirstAxisVariable(layout) != kRunVariableNone;
    case kAddHistogram:
      return DerivedWindowsOfKind(kWindowHistogram).size() < kMostWindowsOfKind && layout.monteCarloOn;
    case kAddFft:
      return DerivedWindowsOfKind(kWindowFft).size() < kMostWindowsOfKind && kind == kLimitsTransient &&
             !FftSourceText(*source).empty();
    case kAdd3D:
      return DerivedWindowsOfKind(kWindowGraph3D).size() < kMostWindowsOfKind &&
             FirstAxisVariable(layout) != kRunVariableNone;
    default: return false;
  }
}

DerivedWindowDoc* AddDerivedWindow(int command, QWidget* parent) {
  // Tested again here, so the code below can rely on a source, a valid kind and a known command.
  if (!DerivedWindowCommandEnabled(command)) return nullptr;
  CG2DDoc& source = *DerivedWindowDoc::Source();
  const int kind = CurrentKind();
  const int windowKind = command == kAddPerformance ? kWindowPerformance
                         : command == kAddFft       ? kWindowFft
                         : command == kAdd3D        ? kWindowGraph3D
                                                    : kWindowHistogram;
  auto* doc = dynamic_cast<DerivedWindowDoc*>(CreateDocumentOfKind(windowKind, ""));
  if (!doc) return nullptr;
  // Set before Compute, which passes it on for three of the four kinds; UpdateDerivedWindows later
  // selects windows by it.
  doc->analysisKind = kind;
  const std::string curve = SelectedCurveText(source);
  if (auto* p = dynamic_cast<PerformanceDoc*>(doc)) {
    p->record.curves.push_back(PerformancePlot::NewCurve(source, kind, 0, "Rise_Time(" + curve + ",1,1,0.1,0.9)"));
  } else if (auto* f = dynamic_cast<FftDoc*>(doc)) {
    f->record.curves.push_back(FftPlot::NewCurve(0, FftSourceText(source)));
  } else if (auto* g = dynamic_cast<Surface3DDoc*>(doc)) {
    const RunLayout layout = RunLayoutOf(source, kind);
    g->record.spec.expression = "High_Y(" + curve + ",1)";
    g->record.expressionText = curve;
    g->record.spec.xData = FirstAxisVariable(layout);
    g->record.spec.zData = SecondAxisVariable(layout);
    if (g->record.spec.zData == g->record.spec.xData || g->record.spec.zData == kRunVariableNone)
      g->record.performance = 0;  // one varied variable: the curve over its own X along it
  } else if (auto* h = dynamic_cast<HistogramDoc*>(doc)) {
    h->record.spec.expression = "High_Y(" + curve + ",1)";
    h->record.format = NumberFormat{};
  }
  // Fills the plot before the properties open; CurveWindowSheet, for one, adds its curve pages
  // only when the store has one panel per curve.
  doc->Compute();
  if (CMDIView* view = DocumentWindowOf(*doc).mainView) view->MaximizeAndActivate();
  // A refusal closes the document before KeepWithCircuit has seen it; doc must not be used after
  // that.
  if (!RunDerivedProperties(*doc, true, parent)) {
    CloseDocument(doc);
    return nullptr;
  }
  // The properties may have changed the record, so it is computed again before the window is kept.
  doc->Compute();
  KeepWithCircuit(*doc, source);
  return doc;
}

namespace {

// The window kind and list caption of a Delete command; kind 0 for another command.
int KindOfDeleteCommand(int command, const char** caption) {
  switch (command) {
    case kDelete3D: *caption = "Delete 3D Window"; return kWindowGraph3D;
    case kDeletePerformance: *caption = "Delete Performance Window"; return kWindowPerformance;
    case kDeleteHistograms: *caption = "Delete Monte Carlo Window"; return kWindowHistogram;
    case kDeleteFft: *caption = "Delete FFT Window"; return kWindowFft;
    default: return 0;
  }
}

// The kind's windows over the current analysis kind.
std::vector<DerivedWindowDoc*> CurrentWindowsOfKind(int windowKind) {
  std::vector<DerivedWindowDoc*> windows = DerivedWindowsOfKind(windowKind);
  // Windows over other analysis kinds stay open but are not offered for deletion.
  std::erase_if(windows, [](const DerivedWindowDoc* w) { return w->analysisKind != CurrentKind(); });
  return windows;
}

}  // namespace

bool DeleteDerivedWindowsEnabled(int command) {
  const char* caption = nullptr;
  const int windowKind = KindOfDeleteCommand(command, &caption);
  return windowKind && !RunBusy() && CurrentKind() >= 0 && !CurrentWindowsOfKind(windowKind).empty();
}

int DeleteDerivedWindows(int command) {
  if (!DeleteDerivedWindowsEnabled(command)) return 0;
  const char* caption = nullptr;
  const std::vector<DerivedWindowDoc*> windows = CurrentWindowsOfKind(KindOfDeleteCommand(command, &caption));
  std::vector<std::string> names;
  // names and windows share their order, so a chosen index leads back to its document.
  for (const DerivedWindowDoc* w : windows) names.push_back(w->Title());
  std::vector<int> chosen;
  if (!ChoosePlotDocuments(names, command, caption, chosen)) return 0;
  int deleted = 0;
  for (int index : chosen) {
    if (index < 0 || index >= static_cast<int>(windows.size())) continue;
    // windows is a copy of the list, so closing one document does not shift the indexes still to
    // come.
    CloseDocument(windows[static_cast<std::size_t>(index)]);
    ++deleted;
  }
  return deleted;
}

namespace {
void RegisterTemplates() {
  // The kinds here are those AddDerivedWindow asks for, and the document types those it casts to.
  RegisterDocumentTemplate(MakeTemplate<PerformanceDoc, DerivedPlotView>(kWindowPerformance));
  RegisterDocumentTemplate(MakeTemplate<FftDoc, DerivedPlotView>(kWindowFft));
  RegisterDocumentTemplate(MakeTemplate<HistogramDoc, HistogramView>(kWindowHistogram));
  RegisterDocumentTemplate(MakeTemplate<Surface3DDoc, SurfaceView>(kWindowGraph3D));
}
}  // namespace

// Nothing is installed yet; hooks and templates go in once the installer is called with true.
void RegisterDerivedWindows() { AddWindowServiceInstaller(InstallDerivedHooks); }

}  // namespace qv
