#pragma once
// The 2D analysis window's Properties sheet (F10): the Plot, Scales and Formats, Colors,
// Fonts, and Lines and Save Curves pages edit working copies of the window's curves and
// settings (plot/plot_properties.h); OK and Apply write them into the document, Cancel
// puts back what the sheet found. OK also keeps them in the kind's limits rows, which the
// circuit file saves.
#include <functional>

#include "core/message_id.h"
#include "platform/property_sheet.h"
#include "expr/waveform_functions.h"
#include "plot/plot_properties.h"

namespace qv {

class CG2DDoc;
class CG2DView;

inline constexpr int kPropertiesCommand = 15678;

// What the pages share.
struct PlotSheetData {
  CG2DDoc* doc = nullptr;
  CG2DView* view = nullptr;
  int kind = 0;
  int windowKind = 5;  // whose colour defaults "Default" and "Set Default" use
  // An FFT window's own FFT parameters, which its FFT page edits (null: the document's of
  // the analysis kind).
  FftParameters* fftWindow = nullptr;
  PlotProperties start, working;
  int selected = 0;  // the curve every page shows
};

class CG2DPropSheet : public CPropertySheet2 {
 public:
  CG2DPropSheet(CG2DView& view, QWidget* parent);
  void OKAllPages() override;
  void ApplyAllPages() override;
  int CancelAllPages() override;
  PlotSheetData& Data() { return data_; }
  // -1 open, 1 OK, 2 Cancel, 12321 after an Apply.
  int endCode = -1;

 private:
  void Store(const PlotProperties& values);
  PlotSheetData data_;
};

// How probe mode's curves are plotted again after the sheet changed their expressions:
// the program's probe step around the re-plot (its wait cursor and the run's end); unset,
// the re-plot alone.
std::function<MessageId(CG2DDoc&, const std::function<MessageId()>&)>& ProbeStepRunner();

// Runs the sheet over the view (nothing while a run goes on or waits); true after OK.
bool RunPlotPropertiesSheet(CG2DView& view);

}  // namespace qv
