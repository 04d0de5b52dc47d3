#pragma once
// Node aliases collected while a circuit is flattened: a macro pin that its macro ties to
// ground, two pins of one call that the macro joins, a node label of a macro that names a
// global $G_ node. Each alias says that two provisional node numbers are one node; ground
// (0) always absorbs the other. The node numbering applies them before it numbers.
#include <vector>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct NodeNameEntry;

// Records that provisional nodes a and b are one node. Nothing when they are equal;
// 15002 when memory runs out.
MessageId AddNodeAlias(int a, int b);

// Every entry whose provisional number is aliased takes the number of its alias group
// (0 when the group holds ground); chains and cycles of aliases settle to one number.
void ResolveNodeAliases(std::vector<NodeNameEntry>& table);

// The calling part's pins whose macro node is ground are aliased to ground; two pins
// mapped onto the same macro node are aliased to each other when both are analog or
// both digital. pinMap: the macro node of each pin (0 ground, -1 none). The caller's
// provisional node of each pin is its pinNodes entry.
MessageId AliasShortedPins(const CircuitElement& part, const std::vector<int>& pinMap);

}  // namespace qv
