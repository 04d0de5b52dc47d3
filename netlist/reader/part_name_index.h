#pragma once
// The hashed index of the part names of a compiled circuit, so that a name is found in
// time proportional to its length. Names use the label alphabet (label characters and ".",
// upper case); a name with any other character is neither inserted nor found. An empty
// index (size 0: no name stored) makes the callers fall back to linear searches. (Node
// names have their own index: netlist/reader/node_name_index.h.)
#include <string_view>

#include "core/message_id.h"
#include "netlist/reader/scoped_name_table.h"

namespace qv {

struct CircuitElement;

// Enters a part's local name in its scope: the name is keyed by the scope and the local
// name (the whole name X1.X2.R1 is not built), and found by either form. In the top scope
// (1) and scopes without a prefix the name is the whole name (a name with a point, too).
MessageId InsertPartNameInScope(const PartScopeSource& scopes, int scope, std::string_view name, CircuitElement* part);
CircuitElement* LookUpPartNameInScope(const PartScopeSource& scopes, int scope, std::string_view name);
// Room for this many part names of this many bytes in all (a hint; nothing is stored).
void ReservePartNames(std::size_t names, std::size_t bytes);
CircuitElement* LookUpPartName(std::string_view name);
int PartNameIndexSize();  // the names stored

// Frees the tables and sets the size to 0 (when a compile's derived data are released).
void ClearNameIndexes();

}  // namespace qv
