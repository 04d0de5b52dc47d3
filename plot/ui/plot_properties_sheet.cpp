#include "plot/ui/plot_properties_sheet.h"

#include "circuit/cct_doc.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"
#include "plot/probe_commands.h"
#include "plot/run_state.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_output_pages.h"
#include "plot/ui/plot_properties_pages.h"
#include "plot/ui/tool_bar_page_maker.h"

namespace qv {
namespace {

// The position and the last page of the sheet, kept from one sheet to the next.
PointValue g_sheetPosition{-1, -1};
int g_startPage = 0;

int KindOf(const CG2DDoc& doc) {
  const int kind = doc.analysisKind >= 0 ? doc.analysisKind : doc.windowAnalysisKind;
  return std::clamp(kind, 0, kLimitsKindCount - 1);
}

}  // namespace

CG2DPropSheet::CG2DPropSheet(CG2DView& view, QWidget* parent)
    : CPropertySheet2("Properties", &g_sheetPosition, parent, &g_startPage) {
  data_.view = &view;
  data_.doc = &view.Doc();
  data_.kind = KindOf(view.Doc());
  data_.windowKind = view.kind;
  data_.start = data_.working = ReadPlotProperties(view.Doc(), data_.kind);
  scrollPages = true;  // the Scales and Formats page is taller than a small screen
  AddPage(new CG2DPlotPage(data_));
  if (!data_.working.panels.empty()) AddPage(new CG2DFormatPage(data_));
  AddPage(new CG2DColorPage(data_));
  // DC sweeps have no FFT; probe curves keep no FFT and write no numeric output.
  const bool probe = view.Doc().probeMode != 0;
  if (data_.kind != 2 && !probe) AddPage(new CFFTPage(data_));
  if (!probe) {
    AddPage(new CG2DNumOutPage(data_));
    AddPage(new CG2DNumericOutputPage(data_));
  }
  if (!data_.working.panels.empty()) AddPage(new CG2DWaveformPage(data_));
  if (CPropertyPage2* bar = MakeToolBarPage(view.kind)) AddPage(bar);
}

void CG2DPropSheet::Store(const PlotProperties& values) {
  if (!data_.doc->probeMode) {
    WritePlotProperties(values, *data_.doc, data_.kind);
    data_.view->Redraw();
    return;
  }
  // Probe mode: typed expressions and plot groups make new curves, plotted from the run's
  // data; the sheet's other values then go onto them, with the ranges the new curves
  // scaled themselves to wherever a curve's expressions changed.
  const PlotProperties found = ReadPlotProperties(*data_.doc, data_.kind);
  std::vector<ProbeCurveEdit> edits;
  for (const PanelProperties& c : values.panels) edits.push_back({c.xText, c.yText, c.plotGroupNumber});
  // A curve the run cannot plot is reported by the run; the curves stay as they were.
  const auto replot = [&] { return EditProbeCurves(*data_.doc, data_.kind, edits); };
  if (ProbeStepRunner()) ProbeStepRunner()(*data_.doc, replot);
  else replot();
  PlotProperties written = values;
  const PlotProperties now = ReadPlotProperties(*data_.doc, data_.kind);
  const std::size_t count = std::min({written.panels.size(), now.panels.size(), found.panels.size()});
  for (std::size_t i = 0; i < count; ++i) {
    PanelProperties& c = written.panels[i];
    const PanelProperties& before = found.panels[i];
    if (EqualNoCase(before.xText, now.panels[i].xText) && EqualNoCase(before.yText, now.panels[i].yText)) continue;
    const PanelProperties& fresh = now.panels[i];
    std::copy(std::begin(fresh.low), std::end(fresh.low), std::begin(c.low));
    std::copy(std::begin(fresh.high), std::end(fresh.high), std::begin(c.high));
    std::copy(std::begin(fresh.gridStep), std::end(fresh.gridStep), std::begin(c.gridStep));
    std::copy(std::begin(fresh.boldGridStep), std::end(fresh.boldGridStep), std::begin(c.boldGridStep));
    c.formats = fresh.formats;
  }
  written.panels.resize(now.panels.size(), PanelProperties{});
  for (std::size_t i = count; i < now.panels.size(); ++i) written.panels[i] = now.panels[i];
  for (std::size_t i = 0; i < now.panels.size(); ++i) {
    written.panels[i].xText = now.panels[i].xText;
    written.panels[i].yText = now.panels[i].yText;
  }
  WritePlotProperties(written, *data_.doc, data_.kind);
  data_.view->Redraw();
}

void CG2DPropSheet::OKAllPages() {
  endCode = 1;
  CPropertySheet2::OKAllPages();
  if (result() != kIdOk) {
    endCode = -1;  // a page refused
    return;
  }
  Store(data_.working);
  WritePlotPropertiesToLimits(*data_.doc, data_.kind);
  // The circuit keeps the window's settings: it has changed.
  if (data_.doc->circuit) data_.doc->circuit->SetDirty(1);
}

void CG2DPropSheet::ApplyAllPages() {
  endCode = kIdApply;
  CPropertySheet2::ApplyAllPages();
  Store(data_.working);
  if (data_.doc->circuit) data_.doc->circuit->SetDirty(1);
  // The pages go on from what the document holds now.
  data_.working = ReadPlotProperties(*data_.doc, data_.kind);
}

int CG2DPropSheet::CancelAllPages() {
  const bool applied = endCode == kIdApply;
  endCode = 2;
  const int result = CPropertySheet2::CancelAllPages();
  if (applied) Store(data_.start);
  return result;
}

std::function<MessageId(CG2DDoc&, const std::function<MessageId()>&)>& ProbeStepRunner() {
  static std::function<MessageId(CG2DDoc&, const std::function<MessageId()>&)> runner;
  return runner;
}

bool RunPlotPropertiesSheet(CG2DView& view) {
  if (PlotRun().g_runActive || PlotRun().g_runPaused) return false;
  CG2DPropSheet sheet(view, &view);
  const int result = sheet.DoModal();
  view.setFocus();
  return result == kIdOk;
}

}  // namespace qv
