#pragma once
// The attributes of one part in a dialog: every attribute with its name and an editable
// value, the value of the part's main attribute focused and selected so that typing
// replaces it. OK writes the changed values back.
#include <QWidget>

#include "circuit/cir_doc.h"

namespace qv {

// Runs the dialog; true when OK changed the part.
bool RunPartAttributeDialog(QWidget* parent, CCirDoc& document, CircuitElement& part);

}  // namespace qv
