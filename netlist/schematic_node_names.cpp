/*
 * Rebuilds the compiler's node-name table from a numbered schematic: number entries first, then
 * upper-cased label texts, and last the text-node index and the node kinds, which both follow the
 * finished table.
 */
#include "netlist/schematic_node_names.h"

#include <cctype>
#include <string>
#include <vector>

#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "netlist/statements/text_node.h"

namespace qv {

void NameSchematicNodes(const CircuitModel& circuit) {
  std::vector<NodeNameEntry>& table = CompilerNodes().g_nodeNames;
  table.clear();
  table.reserve(static_cast<std::size_t>(circuit.nodeCount) + 1);
  // Pushing "0" first makes entry n stand for node n up to nodeCount; label entries come after, so
  // their index is not their node number.
  table.push_back(NodeNameEntry{"0", 0, 1, 0});
  for (int node = 1; node <= circuit.nodeCount; ++node) table.push_back(NodeNameEntry{std::to_string(node), node, 1, 0});
  for (const GridTextRecord& text : circuit.gridTexts) {
    if (!(text.flags & kGridTextNodeName) || text.nodeNumber <= 0 || text.nodeNumber > circuit.nodeCount) continue;
    std::string name = text.text;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    table.push_back(NodeNameEntry{name, text.nodeNumber, 1, static_cast<std::int16_t>(text.page)});
  }
  RebuildTextNodeIndex();
  // Every schematic node is analog until digital parts are simulated.
  std::vector<int>& kinds = TextNodes().nodeKinds;
  kinds.assign(table.size(), 0);
}

}  // namespace qv
