#pragma once
// The filter designers' settings files, "Active.flt" and "Passive.flt" in the user
// folder: all the requirements, the stage list and circuit choices, and the options
// of the design record, as keyed text.
#include <string>

#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

// "Active.flt" or "Passive.flt" by the designer's variant.
const char* FilterSettingsFileName(const CFilterDesigner& designer);

// Writes the file; a file that cannot be created is no error (nothing is written).
void WriteFilterSettings(const CFilterDesigner& designer, const std::string& path);
// Reads the file into the designer; a missing file leaves the defaults. Returns the read
// failure, 0 when the file was read or is missing.
MessageId ReadFilterSettings(CFilterDesigner& designer, const std::string& path);

}  // namespace qv
