#pragma once
// The Condition Offsets section of a circuit file: where the user moved the value labels
// of parts. The file reader keeps the section's lines with the document; they are read
// into the label table before the first labels of a run are built, and the moved labels
// are written back into them after every rebuild (no section when no label is moved).
#include <vector>

#include "circuit/cir_doc.h"
#include "editor/part_value_labels.h"

namespace qv {

// Adds a record for every "Offset" line of the document's section whose part exists.
void LoadConditionOffsets(const CCirDoc& document, std::vector<PartValueLabel>& labels);
// Replaces the section's lines by those of the labels moved away (removes the section
// when there are none).
void StoreConditionOffsets(CCirDoc& document, const std::vector<PartValueLabel>& labels);

}  // namespace qv
