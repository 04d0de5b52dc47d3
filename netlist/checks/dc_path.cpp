#include "netlist/checks/dc_path.h"

#include <new>
#include <string>
#include <vector>

#include "circuit/circuit_model.h"
#include "core/report_message.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/checks/netlist_node_graph.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/checks/post_build.h"
#include "netlist/expansion/expand_report.h"

namespace qv {
namespace {

void ThrowIfAllocationFails() {
  int& failures = PostBuildOptions().failAllocations;
  if (failures > 0) {
    --failures;
    throw std::bad_alloc();
  }
}

// The graph in one adjacency array: every node owns a run of its edge count + 1 entries,
// the runs in node order. spare (node count + 2 entries) first holds the counts and is
// free afterwards.
void BuildGraph(NodeAdjacency& graph, std::vector<int>& spare, int nodeCount) {
  const std::size_t nodes = static_cast<std::size_t>(nodeCount) + 2;
  ThrowIfAllocationFails();
  graph.perNode.assign(nodes, 0);
  DcPathEdges counting(graph, 0, nodeCount);
  AddDcPathEdges(counting);
  spare = graph.perNode;
  int next = 0;
  for (std::size_t node = 0; node < nodes; ++node) {
    graph.perNode[node] = next;
    next += spare[node] + 1;
  }
  ThrowIfAllocationFails();
  graph.adjacency.assign(static_cast<std::size_t>(next) + 1, -1);
  DcPathEdges inserting(graph, 1, nodeCount);
  AddDcPathEdges(inserting);
}

// The last entry of a node's run: never written by an insertion, so it doubles as the
// node's mark (0) once the node is known to reach ground.
int& RunMark(NodeAdjacency& graph, int node) {
  return graph.adjacency[static_cast<std::size_t>(graph.perNode[static_cast<std::size_t>(node) + 1]) - 1];
}

// Marks every node connected to ground. A work list (kept in spare) visits each node once,
// so a long chain costs no more than a short one.
void MarkGroundedNodes(NodeAdjacency& graph, std::vector<int>& spare) {
  std::size_t top = 0;
  RunMark(graph, 0) = 0;
  spare[top++] = 0;
  while (top > 0) {
    const int node = spare[--top];
    const int end = graph.perNode[static_cast<std::size_t>(node) + 1];
    for (int i = graph.perNode[static_cast<std::size_t>(node)]; i < end; ++i) {
      const int neighbour = graph.adjacency[static_cast<std::size_t>(i)];
      if (neighbour < 0 || RunMark(graph, neighbour) == 0) continue;
      RunMark(graph, neighbour) = 0;
      spare[top++] = neighbour;
    }
  }
}

}  // namespace

MessageId CheckDcPathToGround(CompileDocument& document, int nodeCount) {
  if (!document.circuit || nodeCount <= 0) return kMsgOk;
  NodeAdjacency graph;
  std::vector<int> spare;
  try {
    BuildGraph(graph, spare, nodeCount);
  } catch (const std::bad_alloc&) {
    AbortOutOfMemory();
    return kMsgAlreadyReported;
  }
  MarkGroundedNodes(graph, spare);

  const CompileSettings& settings = ProgramCompileSettings();
  const bool dynamicRerun = document.IsSchematic() && settings.dynamicRerun;
  const bool addResistors = dynamicRerun || *settings.addDcPathToGround;
  int floating = 0;
  std::string list;
  const CircuitElement* sourcePart = nullptr;
  MessageId result = kMsgOk;
  for (int node = 1; node <= nodeCount; ++node) {
    if (RunMark(graph, node) == 0) continue;
    if (++floating <= kDcPathListedNodes) {
      sourcePart = FindPartOnNode(*document.circuit, node);
      if (!list.empty()) list += ", ";
      list += NodeNameForMessage(document, node, sourcePart);
    }
    if (!addResistors) {
      result = kMsgAlreadyReported;
      continue;
    }
    MessageId error = kMsgOk;
    NewResistor(0, node, Compile().g_gminResistance, 0, error);
    // Out of memory has been reported; no "resistor added" may follow it.
    if (error != kMsgOk) return error;
  }

  if (floating > 0 && !dynamicRerun) {
    if (*settings.addDcPathToGround) {
      if (*settings.addDcPathWarning)
        ReportMessage("NEC", sourcePart, floating == 1 ? kMsgDcPathResistor : kMsgDcPathResistors,
                      settings.addDcPathWarning, list.c_str());
    } else {
      ReportMessage("NE", sourcePart, floating == 1 ? kMsgNoDcPath : kMsgNoDcPaths, list.c_str());
      SetErrorSourcePart(document, sourcePart);
      result = kMsgAlreadyReported;
    }
  }
  return result;
}

}  // namespace qv
