#pragma once
// The parameter header of a macro file: the list of its .PARAMETERS statement, read for
// the macro calls of older circuit files (circuit/macro_value_text.h).
#include <string>
#include <string_view>

namespace qv {

// The list of the macro's .PARAMETERS statement from its "(" on (at most 298
// characters): the text pages' statement (a later page's replaces an earlier one's), then
// the first grid text that is one. Empty when the file is not found, does not load or
// has no such statement. The file is loaded hidden and closed again.
std::string ReadMacroParameterHeader(std::string_view macroName, std::string_view folder);

// Installs the header reader and the argument splitter for the circuit files.
void InstallMacroHeaderHooks();

}  // namespace qv
