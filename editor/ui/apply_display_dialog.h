#pragma once
// The Apply Display Attributes dialog: the description of what is copied and the four
// choices (attribute show/hide and location, all rotations, colour and font, display
// options); OK copies the selected object's display properties to its kind.
class QWidget;

namespace qv {

class CCirDoc;
struct CircuitElement;

// Runs the dialog on the selected element; true when OK applied it.
bool RunApplyDisplayDialog(QWidget* parent, CCirDoc& document, CircuitElement& selected);

}  // namespace qv
