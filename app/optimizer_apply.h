#pragma once
// Apply: the value of each Find row's Current column goes into the circuit itself, as one
// undo step named "Optimize": a part's value, a .define (the old line commented out, a new
// one added), or a model parameter, which goes into a copy of the model named
// "<model>_OPT<n>" that the parts of the old model are switched to. Values are written
// with the optimizer's display format. Rows naming a model directly are renamed to the copy.
// A schematic takes part values, "value.NAME" items and source values into its parts'
// VALUE attributes, defines as new lines on its text page and model parameters into
// "_OPT<n>" copies of .MODEL statements on its text pages (one undo step).
#include "core/message_id.h"

namespace qv {

class CCTDoc;

// Returns how many rows were applied.
int ApplyOptimizedValues(CCTDoc& document, int kind);

}  // namespace qv
