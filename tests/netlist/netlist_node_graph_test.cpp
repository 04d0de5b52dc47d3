#include <gtest/gtest.h>

#include <vector>

#include "netlist/checks/netlist_node_graph.h"

namespace qv {
namespace {

// Counts edge ends, lays out the runs (count + 1 entries each, all -1) and fills them.
NodeAdjacency BuildGraph(int nodeCount, const std::vector<std::pair<int, int>>& edges) {
  NodeAdjacency graph;
  graph.perNode.assign(static_cast<std::size_t>(nodeCount) + 2, 0);
  for (auto [a, b] : edges) AddNodeAdjacency(graph, 0, a, b);
  std::vector<int> counts = graph.perNode;
  int next = 0;
  for (std::size_t node = 0; node < graph.perNode.size(); ++node) {
    graph.perNode[node] = next;
    next += counts[node] + 1;
  }
  graph.adjacency.assign(static_cast<std::size_t>(next) + 1, -1);
  for (auto [a, b] : edges) AddNodeAdjacency(graph, 1, a, b);
  return graph;
}

std::vector<int> NeighboursOf(const NodeAdjacency& graph, int node) {
  std::vector<int> run;
  for (int i = graph.perNode[node]; graph.adjacency[i] != -1; ++i) run.push_back(graph.adjacency[i]);
  return run;
}

TEST(NodeAdjacencyTest, BuildsEveryEdgeEndInItsNodesRun) {
  // 1-2 twice (parallel parts), 2-0, 3 isolated: every run closed by -1 before the next.
  NodeAdjacency graph = BuildGraph(3, {{1, 2}, {1, 2}, {2, 0}});
  EXPECT_EQ(NeighboursOf(graph, 0), std::vector<int>{2});
  EXPECT_EQ(NeighboursOf(graph, 1), (std::vector<int>{2, 2}));
  EXPECT_EQ(NeighboursOf(graph, 2), (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(NeighboursOf(graph, 3).empty());
}

TEST(NodeAdjacencyTest, MoreEdgesThanCountedStayInsideTheRun) {
  NodeAdjacency graph = BuildGraph(3, {{1, 2}});
  AddNodeAdjacency(graph, 1, 1, 3);  // never counted: node 1's run is full
  EXPECT_EQ(NeighboursOf(graph, 1), std::vector<int>{2});
  EXPECT_EQ(NeighboursOf(graph, 2), std::vector<int>{1});
  AddNodeAdjacency(graph, 0, 99, 1);  // outside the arrays: ignored
  AddNodeAdjacency(graph, 1, -1, 1);
  EXPECT_EQ(NeighboursOf(graph, 1), std::vector<int>{2});
}

}  // namespace
}  // namespace qv
