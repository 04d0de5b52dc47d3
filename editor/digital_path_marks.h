#pragma once
// A digital path shown on the schematic: its parts, and the wires that join each part to
// the next (from a pin of the first to a pin of the second on the same node), drawn in the
// document's path colour.
#include <vector>

#include "circuit/cir_doc.h"

namespace qv {

// Clears every mark of a path.
void ClearDigitalPathMarks(CCirDoc& document);
// Marks the parts of a path (null entries, and parts the drawing does not show, skipped)
// and the wires joining consecutive parts on the first part's page; returns that page (-1
// when the path has no drawn part).
int MarkDigitalPath(CCirDoc& document, const std::vector<const CircuitElement*>& parts);

}  // namespace qv
