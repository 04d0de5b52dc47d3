#pragma once
// Names of the SPICE dialect ids (netlist_source.h): the texts of the ";$SpiceType="
// trailer of a SPICE file and of the dialect preference.
#include <string_view>

namespace qv {

// "SPICE2G", "PSPICE", "SPICE3", "HSPICE" or "AMBIGUOUS"; "" for any other id.
const char* SpiceDialectName(int dialect);

// The id of a name, compared without case; 19606 (not determined) for an unknown name.
int SpiceDialectFromName(std::string_view name);

}  // namespace qv
