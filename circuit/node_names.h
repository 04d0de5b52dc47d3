#pragma once
// Look-ups of node names in the compiler's node-name table.
#include <string>
#include <string_view>

namespace qv {

// The entry's name: with stripScope the name without its scope prefix (kept whole for
// scope 1 and ground), otherwise the part after the last point.
std::string NodeNameText(int entry, int scope, bool stripScope);
// The name of a node: the last entry with that node, scope and page, else the last with
// that node and page; "" when none.
std::string GetNodeName(int node, int scope, int page, bool stripScope);
// As GetNodeName, searching from the first entry forward.
std::string FindNodeNameByKey(int node, int scope, int page, bool stripScope);
// The key a name is looked up by in a scope: upper-cased at the top level (scope 0 or 1),
// else behind the scope's name.
std::string NodeNameKey(std::string_view name, int scope);
// The entry index of a name on a page (-1: any page), or -1; "0" is entry 0. The entry's
// name is NodeNameKey(name, scope).
int FindNodeEntry(std::string_view name, int scope, int page);
int GetNodeNumber(std::string_view name, int scope, int page);

}  // namespace qv
