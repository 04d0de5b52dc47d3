#pragma once
// A schematic's nodes in the compiler's node-name table: node numbering gives every pin a
// number; the table then names each node by its number and by every node-name text on it,
// so that statements of the text pages, expressions (V(A)) and the default plot rows find
// the schematic's nodes as they find a SPICE text's.
namespace qv {

class CircuitModel;

// Replaces the node-name table by the schematic's nodes: "0", each node 1 .. nodeCount by
// its number, then each node-name text on a node (upper case, top level, its page).
void NameSchematicNodes(const CircuitModel& circuit);

}  // namespace qv
