#pragma once
// The .INCLUDE (.INC) statements of a schematic's text pages and of a macro: the file's
// definitions, arrays and warnings take effect at once, and its other dot statements join
// the circuit's statement list in the including statement's scope, each with the included
// file's path and its line there.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

// Reads the file an .INCLUDE statement names (any other statement is left alone): along
// the library path first, then in each of `folders` (the including file's folder, the
// circuit's). A file that cannot be opened, or one included more than the include stack
// allows (a file that includes itself), is reported and gives 15055.
MessageId ReadScopeInclude(ExpansionCircuit& circuit, const TextStatementRecord& record,
                           const std::vector<std::string>& folders);

}  // namespace qv
