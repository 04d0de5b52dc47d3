/*
 * Edits a derived curve window through working copies and writes them back in one step. Curves,
 * working panels and origins_ run in parallel by index, and CurveAdded and CurveDeleted keep them
 * so while the Plot page changes the caller's curves. Commit compares the panels with their state
 * at opening, merges the changes into the curves, stores those in the record and recomputes the
 * document. Apply and OK both commit; a Cancel after an Apply restores the record copied at
 * construction.
 */
#include "perf/ui/curve_window_sheet.h"

#include <string_view>

#include "perf/derived_plot_store.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_window_records.h"
#include "plot/g2d_doc.h"
#include "plot/plot_properties.h"
#include "plot/ui/plot_output_pages.h"
#include "plot/ui/plot_properties_pages.h"
#include "plot/ui/tool_bar_page_maker.h"

namespace qv {
namespace {

PointValue g_curveSheetPosition{-1, -1};
int g_curveStartPage = 0;

bool SameFormats(const XYFormatPair& a, const XYFormatPair& b) {
  auto same = [](const NumberFormat& x, const NumberFormat& y) { return std::string_view(x.specifier) == y.specifier; };
  return same(a.scaleX, b.scaleX) && same(a.scaleY, b.scaleY) && same(a.valueX, b.valueX) && same(a.valueY, b.valueY);
}

// What the Scales and Formats and the Colors pages changed of a drawn curve goes into its
// record; ranges the user typed become fixed ranges, the rest stays as the record has it.
void TakePanelEdits(const PanelProperties& edited, const PanelProperties* opening, DerivedCurve& curve) {
  curve.style = edited.style;
  // A curve added while the sheet was open has no opening state to compare with, so it takes the
  // style alone.
  if (!opening) return;
  if (!SameFormats(edited.formats, opening->formats)) {
    curve.formats.scaleX = edited.formats.scaleX;
    curve.formats.scaleY = edited.formats.scaleY;
    curve.formats.valueX = edited.formats.valueX;
    curve.formats.valueY = edited.formats.valueY;
  }
  for (int a = 0; a < 2; ++a) {
    // Changing one end fixes both: 0..10 edited to 0..20 turns autoscaling off and stores 0 and
    // 20.
    if (edited.low[a] != opening->low[a] || edited.high[a] != opening->high[a]) {
      curve.autoScale[a] = 0;
      curve.rangeMin[a] = edited.low[a];
      curve.rangeMax[a] = edited.high[a];
    }
    if (edited.gridStep[a] != opening->gridStep[a]) curve.grid[a] = edited.gridStep[a];
    if (edited.boldGridStep[a] != opening->boldGridStep[a]) curve.bold[a] = edited.boldGridStep[a];
    if (edited.linear[a] != opening->linear[a]) curve.linear[a] = edited.linear[a];
  }
}

void TakeWindowEdits(const WindowProperties& w, KindPlotSettings& s) {
  s.plotColors = w.colors;
  s.textFont = w.textFont;
  s.trackerFont = w.trackerFont;
  s.dataPointFont = w.dataPointFont;
  s.trackerBackground = w.trackerBackground;
  s.dataPointBackground = w.dataPointBackground;
  s.windowBackground = w.windowBackground;
  s.selectColor = w.selectColor;
  s.selectBoxColor = w.selectBoxColor;
  s.cursorColorPrimary = w.cursorColorPrimary;
  s.cursorColorSecondary = w.cursorColorSecondary;
}

}  // namespace

CurveWindowSheet::CurveWindowSheet(DerivedWindowDoc& doc, CurveWindow& record, DerivedPlotStore& store,
                                   std::vector<DerivedCurve>& curves, bool newWindow, QWidget* parent)
    : CPropertySheet2("Properties", &g_curveSheetPosition, parent, newWindow ? nullptr : &g_curveStartPage),
      doc_(doc),
      record_(record),
      opening_(record),
      curves_(curves),
      newWindow_(newWindow) {
  plotPage_ = new CPropertyPage2(15723, "Plot");
  AddPage(plotPage_);
  // The drawn curves are the record's, one panel each, once the window was computed.
  data_.doc = &store.Doc();
  data_.kind = 0;
  data_.windowKind = doc.windowKind;
  // start stays as read, and Commit measures the edits in working against it.
  data_.start = data_.working = ReadPlotProperties(store.Doc(), 0);
  data_.selected = std::max(static_cast<int>(curves.size()) - 1, 0);
  // The pages and Commit match panels to curves by index, so with unequal counts both pages are
  // left out and formatPage_ stays null, which the methods below test.
  if (data_.working.panels.size() == curves.size()) {
    for (std::size_t i = 0; i < curves.size(); ++i) origins_.push_back(static_cast<int>(i));
    formatPage_ = new CG2DFormatPage(data_);
    colorPage_ = new CG2DColorPage(data_);
    AddPage(formatPage_);
    AddPage(colorPage_);
  }
  // An FFT window's transform parameters.
  if (doc.windowKind == kWindowFft) {
    data_.fftWindow = &record_.settings.fft;
    AddPage(new CFFTPage(data_));
  }
  if (CPropertyPage2* bar = MakeToolBarPage(doc.windowKind)) AddPage(bar);
}

// The caller must have appended the new curve to curves_ first, since back() is taken to be it.
void CurveWindowSheet::CurveAdded(int from) {
  if (!formatPage_ || from < 0 || from >= static_cast<int>(data_.working.panels.size())) return;
  PanelProperties copy = data_.working.panels[static_cast<std::size_t>(from)];
  copy.yText = curves_.back().spec.expression;
  data_.working.panels.push_back(copy);
  origins_.push_back(-1);
  // The new curve starts as a copy: it keeps the style and ranges of the one it copied.
  curves_.back().style = copy.style;
  data_.selected = static_cast<int>(data_.working.panels.size()) - 1;
  RefreshCurvePages();
}

void CurveWindowSheet::CurveDeleted(int index) {
  if (!formatPage_ || index < 0 || index >= static_cast<int>(data_.working.panels.size())) return;
  data_.working.panels.erase(data_.working.panels.begin() + index);
  // Erased together with the panel, so the others keep their origins: deleting 1 from 0, 1, 2
  // leaves 0, 2, and the second curve is still compared with opening panel 2.
  origins_.erase(origins_.begin() + index);
  // The selection moves to the following curve, or to the last one; with none left it is -1.
  data_.selected = std::min(index, static_cast<int>(data_.working.panels.size()) - 1);
  RefreshCurvePages();
}

// Both pages are created together, so the callers' test of formatPage_ covers colorPage_ too.
void CurveWindowSheet::RefreshCurvePages() {
  if (formatPage_->shown) formatPage_->RefreshCurveList();
  if (colorPage_->shown) colorPage_->RefreshCurveList();
}

void CurveWindowSheet::Commit() {
  if (formatPage_) {
    for (std::size_t i = 0; i < curves_.size() && i < data_.working.panels.size(); ++i) {
      const int origin = origins_[i];
      const PanelProperties* opening =
          origin >= 0 && origin < static_cast<int>(data_.start.panels.size()) ? &data_.start.panels[static_cast<std::size_t>(origin)] : nullptr;
      TakePanelEdits(data_.working.panels[i], opening, curves_[i]);
    }
    TakeWindowEdits(data_.working.window, record_.settings);
  }
  // Compute reads the record, so the merged curves go in first.
  record_.curves = curves_;
  doc_.Compute();
}

void CurveWindowSheet::ApplyAllPages() {
  // The base class runs first so that what its pages write is in the working copies before Commit
  // reads them.
  CPropertySheet2::ApplyAllPages();
  Commit();
  applied_ = true;
}

void CurveWindowSheet::OKAllPages() {
  CPropertySheet2::OKAllPages();
  if (result() != kIdOk) return;  // a page refused
  Commit();
  NoteWindowChanged(doc_);
}

int CurveWindowSheet::CancelAllPages() {
  const int r = CPropertySheet2::CancelAllPages();
  // After an Apply the record already holds committed edits, so the copy goes back and the window
  // is computed again from it.
  if (applied_) {
    record_ = opening_;
    doc_.Compute();
  }
  return r;
}

}  // namespace qv
