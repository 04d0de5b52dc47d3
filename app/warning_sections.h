#pragma once
// The "Warning" sections of a circuit file: one per title of the circuit's run warnings,
// with where its text stands on the schematic, its style and its font, so that a warning
// text the user moved or restyled comes back the same way after the file is opened again.
#include "core/message_id.h"

namespace qv {

class CircuitFile;
class CCTDoc;

// Writes a section per placement with a title (the warning texts on the schematic give
// their present place first); reading one stores it under its title.
MessageId SerializeWarningSection(CircuitFile& file);
void InstallWarningSections();

// After a compile read the statements: the placements no warning uses are freed.
void FreeUnusedWarningSlots(CCTDoc& document);

}  // namespace qv
