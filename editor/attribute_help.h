#pragma once
// The help text of a macro or subcircuit parameter: a "Param:NAME" attribute of a part is
// explained by a ".HELP NAME "text"" line of the circuit's text pages.
#include <string>
#include <string_view>

namespace qv {

class CCirDoc;

// The help text of the attribute name when it is a "Param:" attribute and a .HELP line
// gives its key; empty otherwise.
std::string ParameterHelpText(CCirDoc& document, std::string_view attributeName);

}  // namespace qv
