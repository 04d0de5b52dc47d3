#pragma once
// Look-ups of node names in the compiler's node-name table.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

struct NodeNameEntry;

// The whole name of an entry (X1.X2.N): its text, or for a local entry the scope's path, a
// point and the text.
std::string NodeEntryName(const NodeNameEntry& entry);
// The length of that name, without writing it out.
std::size_t NodeEntryNameLength(const NodeNameEntry& entry);
// Whether the entry's whole name is text (without case: noCase), compared without
// writing the name out.
bool NodeEntryNameIs(const NodeNameEntry& entry, std::string_view text, bool noCase = false);

// The entry's name: with stripScope the name without its scope prefix (kept whole for
// scope 1 and ground), otherwise the part after the last point.
std::string NodeNameText(int entry, int scope, bool stripScope);
// The name of a node: the last entry with that node, scope and page, else the last with
// that node and page; "" when none.
std::string GetNodeName(int node, int scope, int page, bool stripScope);
// The key a name is looked up by in a scope: upper-cased at the top level (scope 0 or 1),
// else behind the scope's name.
std::string NodeNameKey(std::string_view name, int scope);
// The entry index of a name on a page (-1: any page), or -1; "0" is entry 0. The entry's
// name is NodeNameKey(name, scope).
int FindNodeEntry(std::string_view name, int scope, int page);
int GetNodeNumber(std::string_view name, int scope, int page);

}  // namespace qv
