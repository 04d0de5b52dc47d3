#pragma once
// File > Touchstone Files... (18510) of a SPICE text window showing a Touchstone file:
// the conversion dialog on the window's text; the written file opens in a text window of
// its own, read as plain text rather than SPICE.
class QWidget;

namespace qv {

class CTxtView;

// True when a file was written.
bool RunTouchstoneConversion(CTxtView& view, QWidget* parent);

}  // namespace qv
