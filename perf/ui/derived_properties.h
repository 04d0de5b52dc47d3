#pragma once
// The "Properties" sheets of the derived windows, on working copies of the window's
// records (OK stores them, Cancel leaves the window as it was):
// - performance: the curve list with Add and Delete, per curve the expression ("What To
//   Plot", usually a performance function call), the X axis run variable, Show and the
//   plot group;
// - FFT: the curve list with Add and Delete, per curve the source curve (the analysis
//   window's curves plotted against time) and the display (Mag, dB, Phase, Real, Imag);
// - histogram: the expression.
// True when the sheet ended with OK.
class QWidget;

namespace qv {

class DerivedWindowDoc;

bool RunDerivedProperties(DerivedWindowDoc& document, bool newWindow, QWidget* parent);

}  // namespace qv
