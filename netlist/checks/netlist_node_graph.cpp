#include "netlist/checks/netlist_node_graph.h"

#include <cstddef>

namespace qv {
namespace {

bool InRange(const std::vector<int>& array, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < array.size();
}

// Writes the neighbour into the node's run at its next free entry. The run ends where
// the next node's run starts; its last entry stays -1, so a node that meets more edges
// than were counted never spills into its neighbour's run. Parallel parts write a
// neighbour twice: the graph only answers which nodes reach ground, and a visit skips a
// node already reached, so repeats cost less than looking for them.
void InsertNeighbour(NodeAdjacency& graph, int node, int neighbour) {
  if (!InRange(graph.perNode, node) || neighbour < 0) return;
  const std::size_t n = static_cast<std::size_t>(node);
  if (graph.fill.size() != graph.perNode.size()) graph.fill = graph.perNode;  // the first insertion
  const int end = InRange(graph.perNode, node + 1) ? graph.perNode[n + 1] : static_cast<int>(graph.adjacency.size());
  int& next = graph.fill[n];
  if (next >= end - 1 || !InRange(graph.adjacency, next)) return;
  graph.adjacency[static_cast<std::size_t>(next++)] = neighbour;
}

}  // namespace

void AddNodeAdjacency(NodeAdjacency& graph, int mode, int a, int b) {
  if (mode == 0) {
    if (!InRange(graph.perNode, a) || !InRange(graph.perNode, b)) return;
    ++graph.perNode[static_cast<std::size_t>(a)];
    ++graph.perNode[static_cast<std::size_t>(b)];
    return;
  }
  InsertNeighbour(graph, a, b);
  InsertNeighbour(graph, b, a);
}

}  // namespace qv
