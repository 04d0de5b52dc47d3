#pragma once
// What happens to a scope's definitions after all its statements are read, the .ARRAY
// tables, and the values of used definitions recorded after a compile.
#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

// Applies the LOT/DEV tolerances of the scope's entries, re-expands the values of the
// entries without parameters (so they no longer name earlier definitions) and compiles
// the scope's arrays. 0 or the first failure.
MessageId FinishScopeDefinitions(AttributeExpander& expander, int scope);

// The tolerance prefix of a definition ("LOT=5%", "DEV/2/GAUSS=1m"), stored in the entry.
MessageId ParseDefineTolerance(AttributeExpander& expander, DefinitionEntry& entry,
                               const char* prefix, const char* statement);

// Every used entry gets its evaluated value: outside a run its value is expanded and
// evaluated; during a run it is taken from the analysis document's expander.
void RecordDefineValues(ExpansionCircuit& circuit);

// .ARRAY NAME v1,...,vn: a new array of the statement's scope. 0 or 15055.
MessageId ParseArrayStatement(ExpansionCircuit& circuit, const char* statement,
                              const SourceRef& source);
// Expands and compiles the element expressions of the scope's arrays (not in netlist
// export). 0 or 15055.
MessageId CompileScopeArrays(ExpansionCircuit& circuit, int scope);

}  // namespace qv
