#pragma once
// The node graph of the DC-path-to-ground check: a per-node array (first each node's
// count of edge ends, later each node's start index in the adjacency array) and the
// adjacency array, in which every node owns a run of neighbours closed by -1.
#include <vector>

namespace qv {

struct NodeAdjacency {
  std::vector<int> perNode;    // node count + 2 entries
  std::vector<int> adjacency;  // the runs, one after the other in node order
  // While the runs are filled: each node's next free entry (a supply node meets
  // thousands of parts: its run is never searched).
  std::vector<int> fill;
};

// Mode 0: both nodes' counts grow by one. Mode 1: b is written into a's run and a into
// b's run, each at the run's first -1 (parallel edges write a neighbour again). Node
// numbers outside the arrays, and runs without a free -1, are left alone.
void AddNodeAdjacency(NodeAdjacency& graph, int mode, int a, int b);

}  // namespace qv
