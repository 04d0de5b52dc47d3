#pragma once
// The "Properties" sheet of a performance or FFT window: its Plot page (the curves and
// what each measures, filled in by the caller), and the analysis window's Scales and
// Formats and Colors, Fonts, and Lines pages over the window's drawn curves. The pages
// edit working copies; OK and Apply put them into the window's record and recompute it,
// Cancel puts back the record the sheet found.
#include <vector>

#include "platform/property_sheet.h"
#include "plot/derived_windows.h"
#include "plot/ui/plot_properties_sheet.h"

namespace qv {

class CG2DColorPage;
class CG2DFormatPage;
class DerivedPlotStore;
class DerivedWindowDoc;

class CurveWindowSheet : public CPropertySheet2 {
 public:
  // curves: the Plot page's working curves (a copy of the record's).
  CurveWindowSheet(DerivedWindowDoc& doc, CurveWindow& record, DerivedPlotStore& store,
                   std::vector<DerivedCurve>& curves, bool newWindow, QWidget* parent);
  // The first page; the caller lays its controls on it.
  CPropertyPage2& PlotPage() { return *plotPage_; }
  // The Plot page added a copy of curve `from` at the end, or deleted curve `index`: the
  // other pages' curves follow.
  void CurveAdded(int from);
  void CurveDeleted(int index);

  void ApplyAllPages() override;
  void OKAllPages() override;
  int CancelAllPages() override;

 private:
  void Commit();
  void RefreshCurvePages();
  DerivedWindowDoc& doc_;
  CurveWindow& record_;
  CurveWindow opening_;
  std::vector<DerivedCurve>& curves_;
  PlotSheetData data_;
  std::vector<int> origins_;  // per working panel: the curve it was when the sheet opened, -1 new
  CPropertyPage2* plotPage_ = nullptr;
  CG2DFormatPage* formatPage_ = nullptr;
  CG2DColorPage* colorPage_ = nullptr;
  bool newWindow_;
  bool applied_ = false;
};

}  // namespace qv
