#include "plot/ui/plot_properties_sheet.h"

#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"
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
  WritePlotProperties(values, *data_.doc, data_.kind);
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

bool RunPlotPropertiesSheet(CG2DView& view) {
  if (PlotRun().g_runActive || PlotRun().g_runPaused) return false;
  CG2DPropSheet sheet(view, &view);
  const int result = sheet.DoModal();
  view.setFocus();
  return result == kIdOk;
}

}  // namespace qv
