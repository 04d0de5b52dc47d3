#pragma once
// Numeric Output (F5) of a performance or FFT window: asks for the file name in the "Numeric
// Output" dialog (edit 115 and Browse...), writes the analysis kind's banner and the
// window's table, and gives the file back for a text window.
#include <string>

class QWidget;

namespace qv {

class DerivedWindowDoc;

inline constexpr int kControlNumericOutputFile = 115;
inline constexpr int kButtonNumericOutputBrowse = 3;

// A performance or FFT window, an analysis is on, no run is going or held and the window
// has curves.
bool DerivedNumericOutputEnabled(DerivedWindowDoc& doc);
// The file written; empty when the dialog was cancelled or the file could not be created
// (reported).
std::string RunDerivedWindowNumericOutput(DerivedWindowDoc& doc, QWidget* parent);

}  // namespace qv
