#pragma once
// The global include file QVLT.INC in the program folder: read at the start of every
// compile into scope 0. Its defines, parameters and arrays become definitions of the
// scope; every other dot statement outside subcircuit definitions becomes a statement of
// the circuit for the passes that follow. The same statement loop reads the text pages of
// a schematic into scope 1.
#include <string>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/reader/netlist_source.h"

namespace qv {

struct CompileDocument;

// The path of "QVLT.INC" in the program folder.
std::string ProgramIncludePath();

// Reads QVLT.INC in scope 0 when it exists (an open editor window of the file is read
// instead of the disk copy). A missing file is no error; a file that cannot be opened or
// read is reported and gives 15055.
MessageId ReadGlobalIncludeFile(ExpansionCircuit& circuit);

// The statement loop over an open source in the scope: .DEFINE (and .PARAMETERS while the
// part attribute dialog computes values), .ARRAY and .WARNING take effect at once, at any
// subcircuit depth; every other dot statement outside .SUBCKT ... .ENDS becomes a
// statement of the circuit (a .PARAM or .FUNC of scope 0 is defined at once). Lines that
// do not begin with "." are passed over. page: the text page read, -1 for a file.
// 0 or the first failure.
MessageId ReadIncludeStatements(ExpansionCircuit& circuit, NetlistSource& source, int scope,
                                int page);

// The compile step (PrepareCircuit's global include file).
MessageId ReadGlobalIncludeStep(CompileDocument& document);

}  // namespace qv
