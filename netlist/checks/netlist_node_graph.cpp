#include "netlist/checks/netlist_node_graph.h"

#include <cstddef>

namespace qv {
namespace {

bool InRange(const std::vector<int>& array, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < array.size();
}

// Writes the neighbour into the node's run at its first -1, unless the run holds it.
// The run ends where the next node's run starts; its last entry stays -1, so a node
// that meets more edges than were counted never spills into its neighbour's run.
void InsertNeighbour(NodeAdjacency& graph, int node, int neighbour) {
  if (!InRange(graph.perNode, node)) return;
  int start = graph.perNode[static_cast<std::size_t>(node)];
  int end = InRange(graph.perNode, node + 1) ? graph.perNode[static_cast<std::size_t>(node) + 1]
                                             : static_cast<int>(graph.adjacency.size());
  for (int i = start; i < end - 1 && InRange(graph.adjacency, i); ++i) {
    int& entry = graph.adjacency[static_cast<std::size_t>(i)];
    if (entry == neighbour) return;
    if (entry == -1) {
      entry = neighbour;
      return;
    }
  }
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
