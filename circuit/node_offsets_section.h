#pragma once
// The [Node Offsets] section of the circuit file: the user's offsets of node label texts.
// Read entries are matched against the labels of the next numbering by position, node and
// page, so offsets saved with a file reappear on the renumbered nodes.
#include "circuit/circuit_model.h"
#include "core/section_file.h"

namespace qv {

// Writes the section when the file is open for writing (nothing when no label has an
// offset); otherwise reads the current section's "Offset" lines into the label table.
MessageId SerializeNodeOffsetsSection(SectionFile& file, CircuitModel& document);

}  // namespace qv
