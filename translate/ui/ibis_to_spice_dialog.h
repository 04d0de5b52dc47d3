#pragma once
// File > IBIS to SPICE File... (dialog "IBIS to SPICE"): an IBIS file read and checked
// (its check log shown), its components, pins, signals and models listed, the curves of
// the chosen pin's model previewed, and the SPICE models of the listed pins written.
#include <string>

class QWidget;

namespace qv {

inline constexpr int kIbisToSpiceCommand = 18509;

// Runs the dialog; returns the path of the last model file written ("" when none), which
// the caller opens in a SPICE text window.
std::string RunIbisToSpiceCommand(QWidget* parent);

}  // namespace qv
