#pragma once
// Two hashed name tables that index the part names and node names of a compiled circuit,
// so that a name is found in time proportional to its length. Names use the label alphabet
// (label characters and ".", upper case); a name with any other character is neither
// inserted nor found. An empty index (size 0: no name stored) makes the callers fall back
// to linear searches.
#include <string_view>

#include "core/message_id.h"
#include "netlist/reader/scoped_name_table.h"

namespace qv {

struct CircuitElement;

// Numbers the alphabet once (start-up; also done on first use).
void BuildNameAlphabets();
// The alphabet number of a character, or -1; and the alphabet size.
int NameAlphabetIndex(char c);
int NameAlphabetSize();

MessageId InsertPartName(std::string_view name, CircuitElement* part);
// The same for a part's local name in its scope: the name is keyed by the scope and the
// local name (the whole name X1.X2.R1 is not built), and found by either form.
MessageId InsertPartNameInScope(const PartScopeSource& scopes, int scope, std::string_view name, CircuitElement* part);
CircuitElement* LookUpPartNameInScope(const PartScopeSource& scopes, int scope, std::string_view name);
// Room for this many part names of this many bytes in all (a hint; nothing is stored).
void ReservePartNames(std::size_t names, std::size_t bytes);
CircuitElement* LookUpPartName(std::string_view name);
int PartNameIndexSize();  // the names stored

// An empty name inserts nothing.
MessageId InsertNodeName(std::string_view name, int index);
int LookUpNodeName(std::string_view name);
int NodeNameIndexSize();

// Frees both tables and sets both sizes to 0 (when a compile's derived data are released).
void ClearNameIndexes();

}  // namespace qv
