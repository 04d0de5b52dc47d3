#pragma once
// The "Properties" sheets of the derived windows (OK and Apply store the pages' values,
// Cancel leaves the window as it was):
// - performance: on the Plot page the curve list with Add and Delete, per curve the
//   expression ("What To Plot", usually a performance function call), the X axis run
//   variable, the held values of the other run variables ("All": a curve per value), Show
//   and the plot group; then Scales and Formats and Colors, Fonts, and Lines
//   (perf/ui/curve_window_sheet.h);
// - FFT: the same, the Plot page giving per curve the source curve (the analysis window's
//   curves plotted against time) and the display (Mag, dB, Phase, Real, Imag);
// - histogram and 3D: perf/ui/histogram_properties_sheet.h, perf/ui/surface_properties_sheet.h.
// newWindow: the sheet of a window just added (it opens on the Plot page). True after OK.
class QWidget;

namespace qv {

class DerivedWindowDoc;

bool RunDerivedProperties(DerivedWindowDoc& document, bool newWindow, QWidget* parent);

}  // namespace qv
