#pragma once
// The Analysis menu's Stepping command (F11, and the limits window's Stepping button):
// the Stepping dialog on the current analysis kind's entries of the running circuit.
class QWidget;

namespace qv {

// Opens the dialog on the given tab; false when no analysis is current.
bool RunSteppingCommand(QWidget* parent, int firstTab = 0);

}  // namespace qv
